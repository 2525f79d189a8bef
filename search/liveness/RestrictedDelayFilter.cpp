#include "search/liveness/RestrictedDelayFilter.h"

#include "base/Exceptions.h"
#include "model/property/ClockExpr.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"
#include "search/liveness/CanDelay.h"

#include <iostream>
#include <memory>

namespace {

bool evaluates(TCTLExpression& term, GlobalState* state)
{
    try {
        return term.evaluate(*state);
    } catch (const CannotEvaluateExpression& error) {
        if (isVerbose())
            std::cerr << "Cannot evaluate expression: " << error.what() << "\n";
        return false;
    }
}

bool isClockTerm(const TCTLExpressionHandle& term) { return term->getKind() == TCTLExpression::clockKind; }

bool isDeadlockTerm(const TCTLExpressionHandle& term) { return term->getKind() == TCTLExpression::deadlockKind; }

void releaseAll(StateList& states)
{
    for (GlobalState* state : states)
        state->release();
    states.clear();
}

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
    GlobalState* take()
    {
        GlobalState* state = state_;
        state_ = nullptr;
        return state;
    }

private:
    GlobalState* state_;
};

// Releases the states still in a list when it goes out of scope, unless
// dismissed.
class PendingStates {
public:
    explicit PendingStates(StateList& states) : states_(&states) {}
    PendingStates(const PendingStates&) = delete;
    PendingStates& operator=(const PendingStates&) = delete;
    ~PendingStates()
    {
        if (states_)
            releaseAll(*states_);
    }
    void dismiss() { states_ = nullptr; }

private:
    StateList* states_;
};

} // namespace

void RestrictedDelayFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM) {
        system_ = static_cast<System*>(value);
    } else if (key == option::EXPRESSION) {
        conjunctions_.clear();
        if (value)
            static_cast<TCTLExpression*>(value)->toDNF(conjunctions_);
    }
}

bool RestrictedDelayFilter::holdsDiscrete(GlobalState* state, size_t conjunction)
{
    for (const TCTLExpressionHandle& term : conjunctions_[conjunction])
        if (!isClockTerm(term) && !isDeadlockTerm(term) && !evaluates(*term, state))
            return false;
    return true;
}

bool RestrictedDelayFilter::holdsClocks(GlobalState* state, size_t conjunction)
{
    for (const TCTLExpressionHandle& term : conjunctions_[conjunction])
        if (isClockTerm(term) && !evaluates(*term, state))
            return false;
    return true;
}

bool RestrictedDelayFilter::constrainClocks(GlobalState* state, Region* zone, size_t conjunction)
{
    for (const TCTLExpressionHandle& term : conjunctions_[conjunction]) {
        if (!isClockTerm(term))
            continue;
        try {
            if (!static_cast<ClockExpr&>(*term).constrain(*state, zone))
                return false;
        } catch (const CannotEvaluateExpression& error) {
            if (isVerbose())
                std::cerr << "Cannot evaluate expression: " << error.what() << "\n";
            return false;
        }
    }
    return true;
}

StateList RestrictedDelayFilter::splitByDeadlock(GlobalState* state, size_t conjunction)
{
    StateList pieces{state};
    for (const TCTLExpressionHandle& term : conjunctions_[conjunction]) {
        if (pieces.empty())
            break;
        if (!isDeadlockTerm(term))
            continue;
        try {
            term->restrict(pieces);
        } catch (const CannotEvaluateExpression& error) {
            if (isVerbose())
                std::cerr << "Cannot evaluate expression: " << error.what() << "\n";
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
    HeldState s(pair->first);
    putPieces(s.get(), pair->second);
    return true;
}

void RestrictedDelayFilter::putPieces(GlobalState* s, const Transition* const* edges)
{
    std::vector<bool> used(conjunctions_.size(), false);
    for (size_t i = 0; i < conjunctions_.size(); ++i)
        used[i] = !holdsDiscrete(s, i);
    for (size_t i = 0; i < conjunctions_.size(); ++i) {
        if (used[i])
            continue;
        StateList pieces = restrictToZoneTerms(s->clone(), i);
        PendingStates pendingPieces(pieces);
        while (!pieces.empty()) {
            HeldState c(pieces.front());
            pieces.pop_front();
            if (!canDelay(*system_, c.get())) {
                if (system_->applyInvariants(c.get()))
                    emit(c.take(), edges);
                continue;
            }
            c.get()->delay();
            if (!system_->applyInvariants(c.get()))
                continue;
            StateList delayed = restrictToZoneTerms(c.take(), i);
            PendingStates pendingDelayed(delayed);
            while (!delayed.empty()) {
                HeldState d(delayed.front());
                delayed.pop_front();
                used[i] = true;
                delayAcross(edges, d.get(), i, used);
                used[i] = false;
                emit(d.take(), edges);
            }
        }
    }
}

void RestrictedDelayFilter::delayAcross(const Transition* const* edges, GlobalState* state, size_t current,
                                        std::vector<bool>& used)
{
    for (size_t j = 0; j < conjunctions_.size(); ++j) {
        if (used[j])
            continue;
        StateList entered = enterConjunction(state, current, j);
        PendingStates pendingEntered(entered);
        while (!entered.empty()) {
            HeldState piece(entered.front());
            entered.pop_front();
            used[j] = true;
            delayAcross(edges, piece.get(), j, used);
            used[j] = false;
            emit(piece.take(), edges);
        }
    }
}

StateList RestrictedDelayFilter::enterConjunction(GlobalState* state, size_t current, size_t j)
{
    std::unique_ptr<Region, void (*)(Region*)> relaxed(region::cloneRelaxedUp(state->getZone()), region::destroy);
    if (!constrainClocks(state, relaxed.get(), j))
        return {};
    HeldState entry(state->cloneDiscrete());
    region::copyTo(relaxed.get(), entry.get()->getZone());
    if (!holdsClocks(entry.get(), current)) {
        region::copyTo(relaxed.get(), entry.get()->getZone());
        if (!holdsClocks(entry.get(), j))
            return {};
    }
    StateList entered;
    PendingStates pendingEntered(entered);
    StateList pieces = splitByDeadlock(entry.take(), j);
    PendingStates pendingPieces(pieces);
    while (!pieces.empty()) {
        HeldState piece(pieces.front());
        pieces.pop_front();
        piece.get()->delay();
        if (!system_->applyInvariants(piece.get()))
            continue;
        entered.splice(entered.end(), restrictToZoneTerms(piece.take(), j));
    }
    pendingEntered.dismiss();
    return entered;
}

pipeline::Connectable* createRestrictedDelayFilter() { return new RestrictedDelayFilter; }
