#include "search/liveness/LoopDetector.h"

#include "dbm/dbm.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/liveness/CanDelay.h"

LoopDetector::LoopDetector(base::Handle<FrontStack> front) : front_(std::move(front)) {}

void LoopDetector::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
}

bool LoopDetector::put(Succ* pair)
{
    state_ = pair->first;
    edges_ = pair->second;
    Step found = front_->findLoop(
        state_, [this](const FrontStack::Node& entry, region::Owned& meet) { return isLoop(entry, meet); });
    if (found.getState()) {
        std::pair<int, int> witness(found.getState()->getTraceId(), state_->getTraceId());
        next->put(&witness);
    }
    return true;
}

bool LoopDetector::isLoop(const FrontStack::Node& entry, region::Owned& meet)
{
    GlobalState* f = entry.getStep().getState();
    if (region::includedIn(f->getZone(), state_->getZone()))
        return true;
    if (&entry != front_->top())
        return false;
    // A cycle of one step, from f to the successor: the part of the meet
    // that the step leads back into the meet, until it is stable (a loop)
    // or empty (none).
    const bool delays = canDelay(*system_, state_);
    for (;;) {
        region::Owned z = region::copyOf(meet.get());
        if (delays)
            dbm_down(z->bounds(), z->dimension());
        system_->computeRegion(state_, edges_, z.get());
        // computeRegion marks an empty result in bound (0, 0).
        if (z->bounds()[0] < DBM_ZERO_WEAK)
            return false;
        if (region::includedIn(meet.get(), z.get()))
            return true;
        if (!region::intersect(meet.get(), z.get()))
            return false;
    }
}
