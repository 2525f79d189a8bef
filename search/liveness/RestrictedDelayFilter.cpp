/*
 * Turns each successor into the pieces of its zone, let to delay, on which the property stays
 * true. The property is split into conjunctions, those that hold and those whose evaluation fails.
 * Each holding conjunction whose discrete terms hold has its clock and deadlock terms applied; the
 * piece is then delayed, cut by invariants and restricted again before output. When a second
 * conjunction can be entered, crossAll follows delays from each output zone into another
 * conjunction's region and outputs the new zones. A fault is noted where a delay reaches a failing
 * conjunction.
 */
#include "search/liveness/RestrictedDelayFilter.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "model/property/ClockExpr.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/liveness/CanDelay.h"

#include <memory>
#include <utility>

namespace {

const char* const failureText = "Cannot evaluate expression: ";

// A conjunction's terms are of three kinds: clock terms, deadlock terms and the rest, which are
// judged on the discrete part.
bool isClockTerm(const TCTLExpressionHandle& term) { return term->getKind() == TCTLExpression::clockKind; }

bool isDeadlockTerm(const TCTLExpressionHandle& term) { return term->getKind() == TCTLExpression::deadlockKind; }

// Owns a state until it is taken; releases it otherwise, also when an
// exception passes.
class HeldState {
public:
    explicit HeldState(GlobalState* state) : state_(state) {}
    HeldState(const HeldState&) = delete;
    HeldState& operator=(const HeldState&) = delete;
    ~HeldState()
    {
        if (state_)
            state_->release();
    }
    GlobalState* get() const { return state_; }
    // After take the destructor releases nothing; the caller owns the state.
    GlobalState* take()
    {
        GlobalState* state = state_;
        state_ = nullptr;
        return state;
    }

private:
    GlobalState* state_;
};

} // namespace

// The zones of the delayed pieces output for one successor, per
// conjunction, and those still to be crossed from.
class RestrictedDelayFilter::Found {
public:
    // One list per conjunction; it is built empty when no crossing is possible, and add is then
    // never called.
    explicit Found(size_t conjunctions) : zones_(conjunctions) {}

    // Keeps a copy of the zone unless one kept for the conjunction
    // includes it; true when kept.
    bool add(size_t conjunction, const Region* zone)
    {
        // A zone included in one already kept is neither kept nor crossed from, so an equal zone
        // enters the worklist at most once.
        for (const region::Owned& kept : zones_[conjunction]) {
            if (region::includedIn(zone, kept.get()))
                return false;
        }
        zones_[conjunction].push_back(region::copyOf(zone));
        // Pending entries are indices, which stay valid as the lists grow; they are taken in the
        // order the zones were added.
        pending_.emplace_back(conjunction, zones_[conjunction].size() - 1);
        return true;
    }
    bool hasPending() const { return next_ < pending_.size(); }
    // The next zone to cross from and its conjunction.
    std::pair<size_t, const Region*> takePending()
    {
        const auto [conjunction, index] = pending_[next_++];
        return {conjunction, zones_[conjunction][index].get()};
    }

private:
    std::vector<std::vector<region::Owned>> zones_;
    std::vector<std::pair<size_t, size_t>> pending_;
    size_t next_ = 0;
};

bool RestrictedDelayFilter::evaluates(TCTLExpression& term, GlobalState* state)
{
    try {
        return term.evaluate(*state);
    } catch (const CannotEvaluateExpression& failure) {
        notePropertyFault(faults_, failureText, failure);
        return false;
    }
}

void RestrictedDelayFilter::noteFailure()
{
    notePropertyFault(faults_, failureText, property_->lastFailure());
}

void RestrictedDelayFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM) {
        system_ = static_cast<System*>(value);
    } else if (key == option::PROPERTY_FAULTS) {
        faults_ = static_cast<PropertyFaults*>(value);
    } else if (key == option::EXPRESSION) {
        active_ = nullptr;
        // A null expression leaves no property, and putPieces then outputs nothing.
        property_.reset();
        if (value) {
            property_ = std::make_unique<PropertyEvaluation>(static_cast<TCTLExpression*>(value),
                                                             PropertyEvaluation::Use::holding);
            // Until a successor is judged, the forms where nothing fails are used.
            active_ = &property_->whereNothingFails();
        }
    }
}

const Conjunction& RestrictedDelayFilter::conjunction(size_t k) const
{
    // The holding conjunctions come first: with 2 holding and 1 failing, k = 2 is failing[0].
    const size_t holding = active_->holding.size();
    return k < holding ? active_->holding[k] : active_->failing[k - holding];
}

bool RestrictedDelayFilter::holdsDiscrete(GlobalState* state, size_t k)
{
    for (const TCTLExpressionHandle& term : conjunction(k))
        if (!isClockTerm(term) && !isDeadlockTerm(term) && !evaluates(*term, state))
            return false;
    return true;
}

bool RestrictedDelayFilter::holdsClocks(GlobalState* state, size_t k)
{
    for (const TCTLExpressionHandle& term : conjunction(k))
        if (isClockTerm(term) && !evaluates(*term, state))
            return false;
    return true;
}

StateList RestrictedDelayFilter::splitByDeadlock(GlobalState* state, size_t k)
{
    StateList pieces;
    // The pieces start as the state alone, owned by the list; each deadlock term restricts them.
    appendOwned(pieces, state);
    for (const TCTLExpressionHandle& term : conjunction(k)) {
        if (pieces.empty())
            break;
        if (!isDeadlockTerm(term))
            continue;
        try {
            term->restrict(pieces);
        } catch (const CannotEvaluateExpression& failure) {
            notePropertyFault(faults_, failureText, failure);
            // An evaluation failure drops every piece, so the conjunction gives nothing; any other
            // exception releases the pieces and passes on.
            releaseAll(pieces);
        } catch (...) {
            releaseAll(pieces);
            throw;
        }
    }
    return pieces;
}

StateList RestrictedDelayFilter::restrictToZoneTerms(GlobalState* state, size_t conjunction)
{
    HeldState held(state);
    // When the clock terms fail, held releases the state; otherwise the state is handed on.
    if (!holdsClocks(state, conjunction))
        return {};
    return splitByDeadlock(held.take(), conjunction);
}

void RestrictedDelayFilter::emit(GlobalState* state, const Transition* const* edges)
{
    Succ piece{state, edges};
    next->put(&piece);
}

bool RestrictedDelayFilter::put(Succ* pair)
{
    // The successor's state is released once its pieces are put; each piece comes from a clone of
    // it.
    HeldState s(pair->first);
    putPieces(s.get(), pair->second);
    return true;
}

void RestrictedDelayFilter::putPieces(GlobalState* s, const Transition* const* edges)
{
    if (!property_)
        return;
    // The forms of this successor last as long as its pieces are put.
    struct Forgets {
        RestrictedDelayFilter& filter;
        ~Forgets()
        {
            // Also runs on early return or exception, restoring the default forms for the next
            // successor.
            filter.active_ = &filter.property_->whereNothingFails();
            filter.property_->forget();
        }
    } forgets{*this};
    // When evaluation can fail, the forms are chosen for this successor; a successor that its
    // invariants leave empty gives no pieces.
    if (property_->mayFail() && !judgeOnModelStates(s))
        return;
    const size_t holding = holdingCount();
    const size_t all = conjunctionCount();
    std::vector<bool> excluded(all, false);
    size_t candidates = 0;
    bool failingCandidate = false;
    for (size_t i = 0; i < all; ++i) {
        // A conjunction whose discrete terms fail is skipped both in the output pass and in
        // crossing.
        excluded[i] = !holdsDiscrete(s, i);
        if (excluded[i])
            continue;
        if (i < holding)
            ++candidates;
        else
            failingCandidate = true;
    }
    // Crossing needs a second conjunction to cross into.
    const bool crossing = candidates > 1 || (candidates > 0 && failingCandidate);
    // For example, two holding candidates, or one holding and one failing, make crossing true; a
    // single holding candidate does not.
    Found found(crossing ? all : 0);
    for (size_t i = 0; i < holding; ++i) {
        if (excluded[i])
            continue;
        StateList pieces = restrictToZoneTerms(s->clone(), i);
        // Releases any pieces still in the list if an exception leaves the loop.
        StateListOwner pendingPieces(pieces);
        while (!pieces.empty()) {
            HeldState c(pieces.front());
            pieces.pop_front();
            // A piece that cannot delay is output as it is, if its invariants leave it non-empty.
            if (!canDelay(*system_, c.get())) {
                if (system_->applyInvariants(c.get()))
                    emit(c.take(), edges);
                continue;
            }
            c.get()->delay();
            if (!system_->applyInvariants(c.get()))
                continue;
            // The delay may leave the conjunction's clock or deadlock terms, so the delayed zone
            // is restricted again.
            StateList delayed = restrictToZoneTerms(c.take(), i);
            StateListOwner pendingDelayed(delayed);
            while (!delayed.empty()) {
                HeldState d(delayed.front());
                delayed.pop_front();
                if (crossing)
                    found.add(i, d.get()->getZone());
                emit(d.take(), edges);
            }
        }
    }
    if (crossing)
        crossAll(s, edges, excluded, found);
}

bool RestrictedDelayFilter::judgeOnModelStates(const GlobalState* s)
{
    // The model state is the successor under its invariants; reach is that state delayed, and the
    // forms are chosen on its valuations.
    HeldState model(s->clone());
    if (!system_->applyInvariants(model.get()))
        return false;
    HeldState reach(model.get()->clone());
    if (canDelay(*system_, reach.get())) {
        reach.get()->delay();
        system_->applyInvariants(reach.get());
    }
    active_ = &property_->on(*reach.get());
    // A fault is noted only when faults are wanted and some form fails on the undelayed model
    // state.
    if (!active_->failing.empty() && propertyFaultsWanted(faults_) && PropertyEvaluation::failsOn(*active_, *model.get()))
        noteFailure();
    return true;
}

void RestrictedDelayFilter::crossAll(GlobalState* s, const Transition* const* edges,
                                     const std::vector<bool>& excluded, Found& found)
{
    const size_t holding = holdingCount();
    while (found.hasPending()) {
        const auto [current, zone] = found.takePending();
        for (size_t j = 0; j < excluded.size(); ++j) {
            if (j == current || excluded[j])
                continue;
            // Failing conjunctions come after the holding ones, so when faults are not wanted the
            // rest of the row is skipped.
            if (j >= holding && !propertyFaultsWanted(faults_))
                break;
            StateList entered = enterConjunction(s, zone, current, j);
            // Releases whatever entered holds that is not output.
            StateListOwner pendingEntered(entered);
            if (j >= holding) {
                // A delay reaches a valuation where the evaluation fails.
                if (!entered.empty())
                    noteFailure();
                continue;
            }
            while (!entered.empty()) {
                HeldState piece(entered.front());
                entered.pop_front();
                // Only zones not included in a kept one are output; add also makes them pending,
                // so crossing goes on from them.
                if (found.add(j, piece.get()->getZone()))
                    emit(piece.take(), edges);
            }
        }
    }
}

StateList RestrictedDelayFilter::enterConjunction(const GlobalState* like, const Region* zone, size_t current,
                                                  size_t j)
{
    // The zone and the points where a delay leaves it.
    HeldState reach(like->cloneDiscrete());
    {
        region::Owned relaxed(region::cloneRelaxedUp(zone));
        // reach now has like's discrete part and the relaxed copy of the zone.
        region::copyTo(relaxed.get(), reach.get()->getZone());
    }
    // The pieces of j's region within its delay.
    HeldState delayed(reach.get()->clone());
    delayed.get()->delay();
    if (!system_->applyInvariants(delayed.get()))
        return {};
    // j's regions that a delay from reach can get to, within the invariants.
    StateList regions = restrictToZoneTerms(delayed.take(), j);
    StateListOwner pendingRegions(regions);

    StateList entered;
    StateListOwner pendingEntered(entered);
    while (!regions.empty()) {
        HeldState target(regions.front());
        regions.pop_front();
        // The border points: from them a delay enters the piece at once
        // (its lower bounds made non-strict).
        Region* lower = target.get()->getZone();
        dbm_weaken_lower_bounds(lower->bounds(), lower->dimension());
        HeldState border(reach.get()->clone());
        // A target piece with no border point in reach is skipped.
        if (!region::intersect(border.get()->getZone(), lower))
            continue;
        // A run passes a border point only where the property holds.
        StateList passable = restrictToZoneTerms(border.get()->clone(), current);
        StateListOwner pendingPassable(passable);
        // Border points where either the current or the target conjunction holds are both delayed.
        passable.splice(passable.end(), restrictToZoneTerms(border.take(), j));
        while (!passable.empty()) {
            HeldState from(passable.front());
            passable.pop_front();
            from.get()->delay();
            if (!system_->applyInvariants(from.get()))
                continue;
            // Only the delayed points that land within j's terms count as entered.
            entered.splice(entered.end(), restrictToZoneTerms(from.take(), j));
        }
    }
    // Dismissed so the returned pieces go to the caller instead of being released.
    pendingEntered.dismiss();
    return entered;
}

pipeline::Connectable* createRestrictedDelayFilter() { return new RestrictedDelayFilter; }
