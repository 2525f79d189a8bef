#include "search/checker/DeadlockHelper.h"

#include "base/Exceptions.h"
#include "cdd/apply.h"
#include "cdd/reduce.h"
#include "dbm/dbm.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/pipeline/Generator.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/TransitionFilter.h"

#include <cstring>

namespace {

bool isEmptyZone(const dbm_bound_t* bounds) { return bounds[0] < DBM_ZERO_WEAK; }

} // namespace

DeadlockHelper::DeadlockHelper()
{
    pipeline::Connectable* transitions = createNewTransitionFilter();
    chain_.add(transitions);
    pipeline::Connectable* successors = createNewSuccessorFilter();
    chain_.add(successors);
    auto* collector = new pipeline::FunctionToSinkAdapter<DeadlockHelper, Succ>(this, &DeadlockHelper::collectEnabled);
    chain_.add(collector);

    dynamic_cast<pipeline::Generator<Succ>&>(*transitions).connect(dynamic_cast<pipeline::Sink<Succ>*>(successors));
    dynamic_cast<pipeline::Generator<Succ>&>(*successors).connect(collector);
    entry_ = dynamic_cast<pipeline::Sink<GlobalState>*>(transitions);
}

DeadlockHelper::~DeadlockHelper()
{
    chain_.finish();
    system_ = nullptr;
    chain_.clear();
}

void DeadlockHelper::setProperty(const char* key, void* value)
{
    chain_.setProperty(key, value);
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
}

void DeadlockHelper::start() { chain_.start(); }

void DeadlockHelper::collectPreImages(GlobalState* state)
{
    current_ = state;
    mayDelay_ = -1;
    dimension_ = state->getZone()->dimension();
    preImages_.clear();
    entry_->put(state->clone());
    current_ = nullptr;
}

bool DeadlockHelper::collectEnabled(Succ* pair)
{
    GlobalState* successor = pair->first;
    try {
        collectPreImage(successor, pair->second);
    } catch (...) {
        successor->release();
        throw;
    }
    successor->release();
    return true;
}

void DeadlockHelper::collectPreImage(GlobalState* successor, const Transition* const* edges)
{
    if (system_->applyInvariants(successor)) {
        Region* zone = successor->getZone();
        bool computed = true;
        try {
            system_->computeRegion(current_, edges, zone);
        } catch (const CannotEvaluateExpression&) {
            computed = false;
        }
        if (computed && !isEmptyZone(zone->bounds())) {
            if (mayDelay_ < 0)
                mayDelay_ = !(system_->isUrgent(current_) || system_->countCommitted(current_) > 0 ||
                              system_->hasEnabledUrgentSync(current_));
            if (mayDelay_)
                dbm_down(zone->bounds(), zone->dimension());
            preImages_.insert(preImages_.end(), zone->bounds(), zone->bounds() + dimension_ * dimension_);
        }
    }
}

CDD DeadlockHelper::subtractPreImages(const GlobalState* state) const
{
    CDD diagram = region::toCDD(state->getZone());
    const size_t size = size_t(dimension_) * dimension_;
    for (size_t offset = 0; offset < preImages_.size(); offset += size) {
        CDD preImage(&preImages_[offset], dimension_);
        diagram = cdd_apply(diagram.ref(), preImage.ref() ^ 1, CDD_AND);
    }
    diagram = cdd_reduce(diagram.ref());
    return diagram;
}

CDD DeadlockHelper::deadlockedZone(GlobalState* state)
{
    collectPreImages(state);
    return subtractPreImages(state);
}

CDD DeadlockHelper::liveZone(GlobalState* state)
{
    CDD deadlocked = deadlockedZone(state);
    CDD zone = region::toCDD(state->getZone());
    CDD live(cdd_apply(zone.ref(), deadlocked.ref() ^ 1, CDD_AND));
    live = cdd_reduce(live.ref());
    return live;
}

bool DeadlockHelper::hasDeadlock(GlobalState* state)
{
    collectPreImages(state);
    if (preImages_.empty())
        return true;
    const Region* zone = state->getZone();
    const size_t size = size_t(dimension_) * dimension_;
    for (size_t offset = 0; offset < preImages_.size(); offset += size) {
        const int relation = dbm_relation(&preImages_[offset], zone->bounds(), dimension_);
        if (relation == DBM_SUPERSET || relation == DBM_EQUAL)
            return false;
    }
    return subtractPreImages(state).ref() != cdd_false;
}
