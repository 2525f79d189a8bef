#ifndef SEARCH_SUCCESSOR_DELAY_FILTER_H
#define SEARCH_SUCCESSOR_DELAY_FILTER_H

#include "model/GlobalState.h"
#include "search/pipeline/AbstractFilter.h"

// Lets time pass in a state, in place, unless some process is at an urgent
// location, some process is at a committed location, or an urgent
// synchronisation is enabled (tested in this order); then cuts the zone by
// the invariants of the current locations. The state's own System is
// asked. option::SYSTEM is accepted and not needed.
class DelayFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // Releases the state and answers false when an invariant fails or
    // cannot be evaluated; otherwise the downstream result.
    bool put(GlobalState* state) override;
};

// Delay with cost rates. No location has a cost rate and priced delay does
// not exist, so the stage only handles states where time may not pass (as
// DelayFilter does); any other state is released and Bug "Not implemented"
// thrown.
class PricedDelayFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    bool put(GlobalState* state) override;
};

pipeline::Connectable* createDelayFilter();
pipeline::Connectable* createPricedDelayFilter();

#endif
