/*
 * explore records each unstored state the search expands, and put marks such a state for storage
 * when it arrives again.
 */
#include "search/reachability/RevisitStoreFilter.h"

bool RevisitStoreFilter::put(GlobalState* state)
{
    if (state->getStoreFlag() == 0 && (breadthFirst_ ? exploredTwice_ : explored_).recorded(state))
        state->setStoreFlag(1);
    return next->put(state);
}

void RevisitStoreFilter::explore(const GlobalState* state)
{
    if (state->getStoreFlag() == 0 && explored_.record(state) && breadthFirst_)
        exploredTwice_.record(state);
}
