#ifndef SEARCH_REACHABILITY_EVALUATE_CLOCK_GUARD_FILTER_H
#define SEARCH_REACHABILITY_EVALUATE_CLOCK_GUARD_FILTER_H

#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

// Cuts the zone of a pair's state by the clock guards of its edges, in
// edge order.
class EvaluateClockGuardFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    // Releases the state and answers false at the first guard that leaves
    // the zone empty; otherwise the downstream result. Must be connected.
    bool put(Succ* pair) override;
};

#endif
