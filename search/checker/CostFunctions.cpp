/*
 * Computes search costs for a state: its depth from a meta slot, or the earliest value of its time
 * clock.
 */
#include "search/checker/CostFunctions.h"

#include "dbm/bound.h"
#include "model/tables/ClockInfo.h"

namespace {

int depthIndex = -1;

} // namespace

void setDepthIndex(int index) { depthIndex = index; }

int depthCost(const GlobalState* state) { return state->getMetas()->values()[depthIndex]; }

int timeCost(const GlobalState* state)
{
    // Bound (0, tau) limits minus tau, so negating its constant gives the least tau.
    return -dbm_bound_constant(state->getZone()->bound(0, uint32_t(ClockInfo::timeClock())));
}
