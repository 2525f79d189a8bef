/*
 * Decides which valuations of a state's zone are deadlocked. It runs its own transition and
 * successor stages on the state and subtracts each successor's pre-image from the zone. The
 * constructor wires the chain transitions, then successors, then collectEnabled. setProperty must
 * supply SYSTEM, and start must run before any analysis. Each public query first chooses a
 * horizon: the state itself, or a copy that is delayed or has the time clock freed. It then calls
 * collectPreImages, which resets current_, mayDelay_, dimension_ and preImages_ and feeds a clone
 * into entry_. Finally it answers from preImages_, either by a direct zone test or by subtraction
 * in a diagram.
 */
#include "search/checker/DeadlockHelper.h"

#include "base/Exceptions.h"
#include "cdd/apply.h"
#include "cdd/reduce.h"
#include "dbm/dbm.h"
#include "model/state/Region.h"
#include "model/tables/ClockInfo.h"
#include "search/OptionKeys.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/pipeline/Generator.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/TransitionFilter.h"

#include <cstring>

namespace {

// The diagram of the state's zone within the horizon's zone.
CDD zoneWithin(const GlobalState* state, const GlobalState* horizon)
{
    CDD zone = region::toCDD(state->getZone());
    // When the state is its own horizon or lies within it, the plain zone is the answer and no
    // intersection is needed.
    if (horizon == state || region::includedIn(state->getZone(), horizon->getZone()))
        return zone;
    CDD limit = region::toCDD(horizon->getZone());
    return CDD(cdd_reduce(cdd_apply(zone.ref(), limit.ref(), CDD_AND)));
}

// Releases a horizon that is a copy of its state.
class HorizonOwner {
public:
    HorizonOwner(GlobalState* state, GlobalState* horizon) : state_(state), horizon_(horizon) {}
    ~HorizonOwner()
    {
        // A horizon equal to the state belongs to the caller; only a copy is released.
        if (horizon_ && horizon_ != state_)
            horizon_->release();
    }
    HorizonOwner(const HorizonOwner&) = delete;
    HorizonOwner& operator=(const HorizonOwner&) = delete;

private:
    GlobalState* state_;
    GlobalState* horizon_;
};

// Whether the time clock is bounded above against some clock. It never is
// in the search's states; a state the client sends may bound it.
bool boundsTimeClock(const Region* zone)
{
    const int tau = ClockInfo::timeClock();
    // The index is checked against the zone's dimension before any bound is read.
    return tau > 0 && uint32_t(tau) < zone->dimension()
        && dbm_has_upper_bound(zone->bounds(), zone->dimension(), uint32_t(tau));
}

} // namespace

DeadlockHelper::DeadlockHelper(DeadlockScope scope) : scope_(scope)
{
    pipeline::Connectable* transitions = createNewTransitionFilter();
    chain_.add(transitions);
    pipeline::Connectable* successors = createNewSuccessorFilter();
    chain_.add(successors);
    auto* collector = new pipeline::FunctionToSinkAdapter<DeadlockHelper, Succ>(this, &DeadlockHelper::collectEnabled);
    chain_.add(collector);

    // Successors from the transition stage flow into the successor stage, and from there into the
    // collector. The analysed state enters through the transition stage.
    dynamic_cast<pipeline::Generator<Succ>&>(*transitions).connect(dynamic_cast<pipeline::Sink<Succ>*>(successors));
    dynamic_cast<pipeline::Generator<Succ>&>(*successors).connect(collector);
    entry_ = dynamic_cast<pipeline::Sink<GlobalState>*>(transitions);
}

DeadlockHelper::~DeadlockHelper()
{
    // The stages are finished first and the counted system is dropped before the stages are
    // cleared.
    chain_.finish();
    system_ = nullptr;
    chain_.clear();
}

void DeadlockHelper::setProperty(const char* key, void* value)
{
    chain_.setProperty(key, value);
    // Keys are compared by pointer, so only the option::SYSTEM constant itself matches, not an
    // equal string.
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
}

void DeadlockHelper::start() { chain_.start(); }

bool DeadlockHelper::mayDelay(GlobalState* state) const
{
    // An urgent location, a committed process or an enabled urgent synchronisation each forbids
    // delay.
    return !(system_->isUrgent(state) || system_->countCommitted(state) > 0 || system_->hasEnabledUrgentSync(state));
}

GlobalState* DeadlockHelper::horizonOf(GlobalState* state) const
{
    const bool delays = scope_ == DeadlockScope::valuation && mayDelay(state);
    const bool timeBounded = boundsTimeClock(state->getZone());
    // With nothing to delay and nothing to free, the state itself serves as the horizon and no
    // copy is made.
    if (!delays && !timeBounded)
        return state;
    GlobalState* horizon = state->clone();
    bool holds = true;
    try {
        // The time clock is no invariant: no bound on it limits a delay.
        if (timeBounded)
            dbm_free_upper_bounds(horizon->getZone()->bounds(), horizon->getZone()->dimension(),
                                  uint32_t(ClockInfo::timeClock()));
        if (delays) {
            horizon->delay();
            // If the invariants leave nothing after the delay, the function returns null, and
            // callers read that as no deadlocked valuation.
            holds = system_->applyInvariants(horizon);
        }
    } catch (...) {
        horizon->release();
        throw;
    }
    if (holds)
        return horizon;
    horizon->release();
    return nullptr;
}

void DeadlockHelper::collectPreImages(GlobalState* state)
{
    current_ = state;
    // Whether the state may delay is reset to unknown and worked out lazily, at the first
    // successor that survives.
    mayDelay_ = -1;
    dimension_ = state->getZone()->dimension();
    preImages_.clear();
    // A clone is fed to the stages, so the state itself is not changed by the successor
    // computation.
    entry_->put(state->clone());
    // current_ is valid only while the stages process the put.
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
    // A successor whose target invariants fail adds no pre-image.
    if (system_->applyInvariants(successor)) {
        Region* zone = successor->getZone();
        bool computed = true;
        try {
            system_->computeRegion(current_, edges, zone);
        } catch (const CannotEvaluateExpression&) {
            computed = false;
        }
        // computeRegion marks an empty result in bound (0, 0).
        if (computed && zone->bounds()[0] >= DBM_ZERO_WEAK) {
            if (mayDelay_ < 0)
                mayDelay_ = mayDelay(current_);
            // The analysed zone is a horizon: it lies within the invariants
            // and, when it may delay, is delayed within them.
            if (mayDelay_ && !dbm_past_within(zone->bounds(), current_->getZone()->bounds(), zone->dimension()))
                return;
            // Pre-images are stored flat, dimension_ squared bounds each; with dimension 3, each
            // one adds 9 bounds.
            preImages_.insert(preImages_.end(), zone->bounds(), zone->bounds() + dimension_ * dimension_);
        }
    }
}

CDD DeadlockHelper::subtractPreImages(CDD diagram) const
{
    const size_t size = size_t(dimension_) * dimension_;
    for (size_t offset = 0; offset < preImages_.size(); offset += size) {
        CDD preImage(&preImages_[offset], dimension_);
        // ref() ^ 1 is the complement of the pre-image's diagram, so each step removes that
        // pre-image.
        diagram = cdd_apply(diagram.ref(), preImage.ref() ^ 1, CDD_AND);
    }
    // The diagram is reduced once, after all pre-images have been removed.
    diagram = cdd_reduce(diagram.ref());
    return diagram;
}

bool DeadlockHelper::onePreImageHolds(const Region* zone) const
{
    const size_t size = size_t(dimension_) * dimension_;
    for (size_t offset = 0; offset < preImages_.size(); offset += size) {
        const int relation = dbm_relation(&preImages_[offset], zone->bounds(), dimension_);
        // A pre-image covering the whole zone means every valuation can take that edge, so nothing
        // is deadlocked.
        if (relation == DBM_SUPERSET || relation == DBM_EQUAL)
            return true;
    }
    return false;
}

CDD DeadlockHelper::deadlockedZone(GlobalState* state)
{
    collectPreImages(state);
    // Zone scope: the state itself is analysed, with no horizon.
    return subtractPreImages(region::toCDD(state->getZone()));
}

CDD DeadlockHelper::deadlockedPart(GlobalState* state)
{
    GlobalState* horizon = horizonOf(state);
    HorizonOwner owner(state, horizon);
    // A horizon of null means the invariants leave nothing, so the deadlocked part is empty.
    if (!horizon)
        return CDD(cdd_false);
    collectPreImages(horizon);
    return subtractPreImages(zoneWithin(state, horizon));
}

CDD DeadlockHelper::livePart(GlobalState* state)
{
    CDD deadlocked = deadlockedPart(state);
    CDD zone = region::toCDD(state->getZone());
    // The live part is the zone with the complement of the deadlocked part removed.
    CDD live(cdd_apply(zone.ref(), deadlocked.ref() ^ 1, CDD_AND));
    live = cdd_reduce(live.ref());
    return live;
}

bool DeadlockHelper::hasLivePart(GlobalState* state)
{
    GlobalState* horizon = horizonOf(state);
    HorizonOwner owner(state, horizon);
    // Valuations beyond the invariants are not deadlocked.
    if (!horizon || (horizon != state && !region::includedIn(state->getZone(), horizon->getZone())))
        return true;
    // Every pre-image lies in the delay of the zone, so its past meets the
    // zone.
    collectPreImages(horizon);
    return !preImages_.empty();
}

bool DeadlockHelper::hasDeadlock(GlobalState* state)
{
    GlobalState* horizon = horizonOf(state);
    HorizonOwner owner(state, horizon);
    if (!horizon)
        return false;
    collectPreImages(horizon);
    // This shortcut decides the case without building any diagram.
    if (onePreImageHolds(horizon->getZone()))
        return false;
    // With no successor at all and the zone inside the horizon, the whole zone is deadlocked.
    if (preImages_.empty() && (horizon == state || region::includedIn(state->getZone(), horizon->getZone())))
        return true;
    // Otherwise the answer needs the diagram of the zone within the horizon, minus every
    // pre-image.
    return subtractPreImages(zoneWithin(state, horizon)).ref() != cdd_false;
}
