#ifndef TESTS_SEARCH_CHECKER_COUNTED_CHECK_H
#define TESTS_SEARCH_CHECKER_COUNTED_CHECK_H

// Checks that count the successors they compute and give up after a
// budget of them, so that a search that explores too much fails instead
// of hanging.

#include "tests/search/checker/CheckerFixture.h"

#include "search/StageRoles.h"
#include "search/successor/NewSuccessorFilter.h"

#include <stdexcept>
#include <string>

namespace counted {

struct BudgetExhausted : std::runtime_error {
    BudgetExhausted() : std::runtime_error("successor budget exhausted") {}
};

// Successors computed since the last reset, and how many a check may take.
inline long successorsComputed = 0;
inline long successorBudget = 0;

// The successor stage of every search, counting what it computes.
class CountedSuccessorFilter : public NewSuccessorFilter {
public:
    bool put(Succ* pair) override
    {
        if (++successorsComputed > successorBudget)
            throw BudgetExhausted();
        return NewSuccessorFilter::put(pair);
    }
};

inline pipeline::Connectable* createCountedSuccessorFilter() { return new CountedSuccessorFilter; }

struct Search {
    int order;
    int representation;
    int reduction;

    std::string text() const
    {
        return " order " + std::to_string(order) + " representation " + std::to_string(representation) +
               " reduction " + std::to_string(reduction);
    }
};

struct Outcome {
    std::string answer; // the status, or what the check threw
    long successors;
};

inline bool answered(const Outcome& outcome) { return outcome.answer.rfind("no answer", 0) != 0; }

// The property checked by a fresh checker under the search's settings.
inline Outcome check(ParsedModel& model, const std::string& property, const Search& search, long budget)
{
    Options options = makeOptions(search.representation, 0, search.order);
    options.reduction = search.reduction;
    options.passedSize = 1 << 16;
    successorsComputed = 0;
    successorBudget = budget;
    try {
        ModelChecker checker(&model.parsed, &options);
        checker.getConfiguration().set(role::NEW_SUCCESSOR_FILTER, createCountedSuccessorFilter);
        return {std::to_string(checkProperty(checker, property)), successorsComputed};
    } catch (const BudgetExhausted&) {
        return {"no answer within " + std::to_string(budget) + " successors", successorsComputed};
    } catch (const std::exception& e) {
        return {std::string("error: ") + e.what(), successorsComputed};
    }
}

} // namespace counted

#endif
