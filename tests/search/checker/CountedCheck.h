#ifndef TESTS_SEARCH_CHECKER_COUNTED_CHECK_H
#define TESTS_SEARCH_CHECKER_COUNTED_CHECK_H

// Checks that count the successors they compute and give up after a
// budget of them, so that a search that explores too much fails instead
// of hanging. They also count the distinct transitions computed: pairs of
// a source state (locations, values and zone) and the edges taken, the
// edges of the zone graph without inclusion that the search walked.

#include "tests/search/checker/CheckerFixture.h"

#include "search/StageRoles.h"
#include "search/storage/StateHash.h"
#include "search/successor/NewSuccessorFilter.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace counted {

struct BudgetExhausted : std::runtime_error {
    BudgetExhausted() : std::runtime_error("successor budget exhausted") {}
};

// Successors computed since the last reset, and how many a check may take.
inline long successorsComputed = 0;
inline long successorBudget = 0;
// The transitions computed since the last reset, each as a 64-bit hash.
inline std::unordered_set<uint64_t> transitionsWalked;

// The source state's hash and the edges' addresses mixed into one word.
inline uint64_t transitionHash(const Succ* pair)
{
    uint64_t hash = hashWithZone(pair->first);
    for (const Transition* const* edge = pair->second; edge && *edge; ++edge)
        hash = (hash ^ uint64_t(reinterpret_cast<uintptr_t>(*edge))) * 0x100000001b3ULL;
    return hash;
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
        transitionsWalked.insert(transitionHash(pair));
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
