#include "search/successor/DelayFilter.h"

#include "model/System.h"

namespace {

bool timeMayPass(System* system, GlobalState* state)
{
    return !system->isUrgent(state) && system->countCommitted(state) == 0 && !system->hasEnabledUrgentSync(state);
}

} // namespace

bool DelayFilter::put(GlobalState* state)
{
    System* system = state->getOwner();
    if (timeMayPass(system, state))
        state->delay();
    if (!system->applyInvariants(state)) {
        state->release();
        return false;
    }
    return next->put(state);
}

bool PricedDelayFilter::put(GlobalState* state)
{
    System* system = state->getOwner();
    if (timeMayPass(system, state)) {
        try {
            state->delayPriced();
        } catch (...) {
            state->release();
            throw;
        }
    }
    if (!system->applyInvariants(state)) {
        state->release();
        return false;
    }
    return next->put(state);
}

pipeline::Connectable* createDelayFilter() { return new DelayFilter; }

pipeline::Connectable* createPricedDelayFilter() { return new PricedDelayFilter; }
