#ifndef TESTS_SEARCH_CHECKER_COUNTED_CHECK_H
#define TESTS_SEARCH_CHECKER_COUNTED_CHECK_H

// Checks that count the successors they compute and give up after a
// budget of them, so that a search that explores too much fails instead
// of hanging. They also count the distinct transitions computed: pairs of
// a source state (locations, values and zone) and the edges taken, the
// edges of the zone graph without inclusion that the search walked.

#include "tests/search/checker/CheckerFixture.h"

#include "search/StageRoles.h"
#include "search/successor/NewSuccessorFilter.h"

#include <cstdint>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

namespace counted {

struct BudgetExhausted : std::runtime_error {
    BudgetExhausted() : std::runtime_error("successor budget exhausted") {}
};

// Successors computed since the last reset, and how many a check may take.
inline long successorsComputed = 0;
inline long successorBudget = 0;
// The transitions computed since the last reset, each by its source
// state's discrete words and zone bounds and its edges' addresses: exact
// keys, as hashes of them can collide and count two transitions as one.
inline std::set<std::vector<uintptr_t>> transitionsWalked;

inline std::vector<uintptr_t> transitionKey(const Succ* pair)
{
    const GlobalState* state = pair->first;
    const uint32_t* words = state->discreteWords();
    std::vector<uintptr_t> key(words, words + state->discreteWordCount());
    const Region* zone = state->getZone();
    const size_t bounds = size_t(zone->dimension()) * zone->dimension();
    key.insert(key.end(), zone->bounds(), zone->bounds() + bounds);
    for (const Transition* const* edge = pair->second; edge && *edge; ++edge)
        key.push_back(reinterpret_cast<uintptr_t>(*edge));
    return key;
}

// The successor stage of every search, giving up after the budget.
class BudgetedSuccessorFilter : public NewSuccessorFilter {
public:
    bool put(Succ* pair) override
    {
        if (++successorsComputed > successorBudget)
            throw BudgetExhausted();
        return NewSuccessorFilter::put(pair);
    }
};

// The same, also recording each transition computed.
class CountedSuccessorFilter : public BudgetedSuccessorFilter {
public:
    bool put(Succ* pair) override
    {
        transitionsWalked.insert(transitionKey(pair));
        return BudgetedSuccessorFilter::put(pair);
    }
};

inline pipeline::Connectable* createBudgetedSuccessorFilter() { return new BudgetedSuccessorFilter; }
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
    long distinct; // distinct transitions among the successors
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
    transitionsWalked.clear();
    try {
        ModelChecker checker(&model.parsed, &options);
        checker.getConfiguration().set(role::NEW_SUCCESSOR_FILTER, createCountedSuccessorFilter);
        const int status = checkProperty(checker, property);
        return {std::to_string(status), successorsComputed, long(transitionsWalked.size())};
    } catch (const BudgetExhausted&) {
        return {"no answer within " + std::to_string(budget) + " successors", successorsComputed,
                long(transitionsWalked.size())};
    } catch (const std::exception& e) {
        return {std::string("error: ") + e.what(), successorsComputed, long(transitionsWalked.size())};
    }
}

} // namespace counted

#endif
