#ifndef SEARCH_EXTRAPOLATION_SPLIT_FILTER_H
#define SEARCH_EXTRAPOLATION_SPLIT_FILTER_H

#include "dbm/bound.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "search/pipeline/AbstractFilter.h"

#include <cstddef>
#include <vector>

// Whether the zone holds a point satisfying x_i - x_j bounded by raw.
bool zoneMeets(const Region* zone, const dbm_constraint_t& constraint);

// The complement of a constraint: x_j - x_i bounded by 1 - raw.
dbm_constraint_t negation(const dbm_constraint_t& constraint);

// Cuts states along a list of difference constraints, so that every state
// leaving it lies wholly on one side of each. A state whose zone meets
// both a constraint and its negation becomes two: first the part within
// the constraint, then (a clone) the part within the negation. Constraints
// are taken in list order and each part is cut by the rest of the list
// before the next part is, depth first. The pending parts wait on an
// explicit stack, so a long list costs no call depth.
class SplitFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // Cuts by the constraints in this order, then puts into downstream.
    SplitFilter(std::vector<dbm_constraint_t> constraints, pipeline::Sink<GlobalState>* downstream);

    // Takes the state; the logical or of the downstream results of all its
    // parts. When downstream throws, the parts not yet put are released.
    bool put(GlobalState* state) override;

private:
    struct Pending {
        GlobalState* state;
        size_t next;  // the first constraint still to cut by
    };

    std::vector<dbm_constraint_t> constraints_;
    std::vector<dbm_constraint_t> negations_;
    // Shared by nested puts: each works above the depth it found.
    std::vector<Pending> pending_;
};

#endif
