#include "search/liveness/LoopDetector.h"

#include "dbm/dbm.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/liveness/CanDelay.h"

#include <memory>
#include <vector>

namespace {

using OwnedRegion = std::unique_ptr<Region, void (*)(Region*)>;

OwnedRegion copyOf(const Region* zone) { return OwnedRegion(region::clone(zone), region::destroy); }

bool isEmpty(const Region* zone) { return dbm_is_empty(zone->bounds(), zone->dimension()); }

// a is included in or equal to b.
bool includedIn(const Region* a, const Region* b)
{
    const int relation = region::relation(a, b);
    return relation == 2 || relation == 3;
}

// One state of the cycle walked backwards: the edges into it, the state
// and the part of its zone still on the cycle.
struct PathEntry {
    const Transition* const* edges;
    GlobalState* state;
    OwnedRegion zone;
};

} // namespace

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
    Step found = front_->findLoop(state_, [this](const FrontStack::Node& entry) { return isLoop(entry); });
    if (found.getState()) {
        std::pair<int, int> witness(found.getState()->getTraceId(), state_->getTraceId());
        next->put(&witness);
    }
    return true;
}

bool LoopDetector::isLoop(const FrontStack::Node& entry)
{
    GlobalState* f = entry.getStep().getState();
    if (includedIn(f->getZone(), state_->getZone()))
        return true;

    // The zone of a predecessor from which the edges lead into `from`.
    auto predecessor = [this](const PathEntry& from, GlobalState* into) {
        OwnedRegion z = copyOf(from.zone.get());
        if (canDelay(*system_, from.state))
            dbm_down(z->bounds(), z->dimension());
        system_->computeRegion(into, from.edges, z.get());
        return z;
    };

    std::vector<PathEntry> path;
    OwnedRegion first = copyOf(state_->getZone());
    if (!region::intersect(first.get(), f->getZone()))
        return false;
    path.push_back({edges_, state_, std::move(first)});
    for (const FrontStack::Node* g = front_->top(); g && g != &entry; g = g->getBelow()) {
        GlobalState* x = g->getStep().getState();
        OwnedRegion z = predecessor(path.back(), x);
        if (isEmpty(z.get()) || !region::intersect(z.get(), x->getZone()))
            return false;
        path.push_back({g->getStep().getTransitions(), x, std::move(z)});
    }

    for (;;) {
        OwnedRegion z = predecessor(path.back(), path.front().state);
        if (isEmpty(z.get()))
            return false;
        if (includedIn(path.front().zone.get(), z.get()))
            return true;
        if (!region::intersect(path.front().zone.get(), z.get()))
            return false;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            OwnedRegion w = predecessor(path[i], path[i + 1].state);
            if (isEmpty(w.get()))
                return false;
            if (includedIn(path[i + 1].zone.get(), w.get()))
                return true;
            if (!region::intersect(path[i + 1].zone.get(), w.get()))
                return false;
        }
    }
}
