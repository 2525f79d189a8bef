/*
 * Each sink ends a search by keeping what it receives. StopSink and TraceStopSink stop their
 * owner, and MinCostSink announces each lower cost.
 */
#include "search/reachability/StopSink.h"

#include "search/OptionKeys.h"

namespace {

// Static, so the pointer passed as the STOP value stays valid after put returns.
bool stopValue = true;

} // namespace

StopSink::StopSink(pipeline::Connectable* owner, GlobalState::CostFunction costFunction)
    : owner_(owner), costFunction_(costFunction)
{
    owner_->setProperty(option::MINCOST, &cost_);
}

StopSink::~StopSink()
{
    if (kept_)
        kept_->release();
}

void StopSink::keep(const GlobalState* state)
{
    // Cloning before releasing means the old copy is kept if the clone throws.
    GlobalState* copy = state->clone();
    if (kept_)
        kept_->release();
    kept_ = copy;
}

bool StopSink::put(GlobalState* state)
{
    keep(state);
    if (costFunction_)
        cost_ = costFunction_(state);
    owner_->setProperty(option::STOP, &stopValue);
    return true;
}

bool MinCostSink::put(GlobalState* state)
{
    const int cost = costFunction_(state);
    // Only a strictly lower cost replaces the kept state, so among equal costs the first one found
    // stays.
    if (cost < cost_) {
        cost_ = cost;
        owner_->setProperty(option::MINCOST, &cost_);
        keep(state);
    }
    return true;
}

bool TraceStopSink::put(std::pair<int, int>* ids)
{
    found_ = true;
    first_ = ids->first;
    second_ = ids->second;
    owner_->setProperty(option::STOP, &stopValue);
    return true;
}
