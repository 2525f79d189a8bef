/*
 * Sets each successor's store flag from the reduction mode and the edges taken, then passes the
 * bare state on.
 */
#include "search/successor/SuccessorToGlobalStateFilter.h"

#include "model/System.h"
#include "search/successor/ReductionMode.h"

bool SuccessorToGlobalStateFilter::put(Succ* pair)
{
    GlobalState* state = pair->first;
    const System* system = state->getOwner();
    int mode = getReductionMode();
    // isTransient is asked only in a nonzero mode; mode 1 also requires a process at a committed
    // location.
    bool transient = mode != 0 && system->isTransient(pair->second, state)
        && (mode != 1 || system->countCommitted(state) > 0);
    state->setStoreFlag(transient ? 0 : 1);
    return next->put(state);
}

pipeline::Connectable* createSuccessorToGlobalStateFilter() { return new SuccessorToGlobalStateFilter; }
