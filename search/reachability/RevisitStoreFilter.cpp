#include "search/reachability/RevisitStoreFilter.h"

bool RevisitStoreFilter::put(GlobalState* state)
{
    try {
        if (state->getStoreFlag() == 0 && arrivals_.arrivedBefore(state))
            state->setStoreFlag(1);
    } catch (...) {
        state->release();
        throw;
    }
    return next->put(state);
}
