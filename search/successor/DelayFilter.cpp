/*
 * Both delay stages follow one order: test whether time may pass, delay in place if it may, then
 * apply the invariants. On any exception the state is released before the rethrow, so only a state
 * that keeps its invariants reaches the next stage.
 */
#include "search/successor/DelayFilter.h"

#include "model/system/System.h"

namespace {

bool timeMayPass(System* system, GlobalState* state)
{
    // Short-circuit order means the committed count and the urgent-sync test run only when no
    // process is urgent.
    return !system->isUrgent(state) && system->countCommitted(state) == 0 && !system->hasEnabledUrgentSync(state);
}

// Whether the state's invariants hold; the state goes back to its pool
// when they do not, or when they throw.
bool keepsInvariants(System* system, GlobalState* state)
{
    try {
        if (system->applyInvariants(state))
            return true;
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
    return false;
}

} // namespace

bool DelayFilter::put(GlobalState* state)
{
    System* system = state->getOwner();
    try {
        if (timeMayPass(system, state))
            state->delay();
    } catch (...) {
        state->release();
        throw;
    }
    // keepsInvariants has already released the state when it answers false, so this path must not
    // touch the state again.
    if (!keepsInvariants(system, state))
        return false;
    return next->put(state);
}

bool PricedDelayFilter::put(GlobalState* state)
{
    System* system = state->getOwner();
    try {
        if (timeMayPass(system, state))
            state->delayPriced();
    } catch (...) {
        state->release();
        throw;
    }
    if (!keepsInvariants(system, state))
        return false;
    return next->put(state);
}

pipeline::Connectable* createDelayFilter() { return new DelayFilter; }

pipeline::Connectable* createPricedDelayFilter() { return new PricedDelayFilter; }
