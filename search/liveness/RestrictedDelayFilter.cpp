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
    if (!holdsClocks(state, conjunction)) {
        state->release();
        return {};
    }
    return splitByDeadlock(state, conjunction);
}

void RestrictedDelayFilter::emit(GlobalState* state, const Transition* const* edges)
{
    Succ piece{state, edges};
    next->put(&piece);
}

bool RestrictedDelayFilter::put(Succ* pair)
{
    GlobalState* s = pair->first;
    const Transition* const* edges = pair->second;
    std::vector<bool> used(conjunctions_.size(), false);
    for (size_t i = 0; i < conjunctions_.size(); ++i)
        used[i] = !holdsDiscrete(s, i);
    for (size_t i = 0; i < conjunctions_.size(); ++i) {
        if (used[i])
            continue;
        StateList pieces = restrictToZoneTerms(s->clone(), i);
        while (!pieces.empty()) {
            GlobalState* c = pieces.front();
            pieces.pop_front();
            if (!canDelay(*system_, c)) {
                if (system_->applyInvariants(c))
                    emit(c, edges);
                else
                    c->release();
                continue;
            }
            c->delay();
            if (!system_->applyInvariants(c)) {
                c->release();
                continue;
            }
            StateList delayed = restrictToZoneTerms(c, i);
            while (!delayed.empty()) {
                GlobalState* d = delayed.front();
                delayed.pop_front();
                used[i] = true;
                delayAcross(edges, d, i, used);
                used[i] = false;
                emit(d, edges);
            }
        }
    }
    s->release();
    return true;
}

void RestrictedDelayFilter::delayAcross(const Transition* const* edges, GlobalState* state, size_t current,
                                        std::vector<bool>& used)
{
    for (size_t j = 0; j < conjunctions_.size(); ++j) {
        if (used[j])
            continue;
        StateList entered = enterConjunction(state, current, j);
        while (!entered.empty()) {
            GlobalState* piece = entered.front();
            entered.pop_front();
            used[j] = true;
            delayAcross(edges, piece, j, used);
            used[j] = false;
            emit(piece, edges);
        }
    }
}

StateList RestrictedDelayFilter::enterConjunction(GlobalState* state, size_t current, size_t j)
{
    std::unique_ptr<Region, void (*)(Region*)> relaxed(region::cloneRelaxedUp(state->getZone()), region::destroy);
    if (!constrainClocks(state, relaxed.get(), j))
        return {};
    GlobalState* entry = state->cloneDiscrete();
    region::copyTo(relaxed.get(), entry->getZone());
    if (!holdsClocks(entry, current)) {
        region::copyTo(relaxed.get(), entry->getZone());
        if (!holdsClocks(entry, j)) {
            entry->release();
            return {};
        }
    }
    StateList entered;
    StateList pieces = splitByDeadlock(entry, j);
    while (!pieces.empty()) {
        GlobalState* piece = pieces.front();
        pieces.pop_front();
        piece->delay();
        if (!system_->applyInvariants(piece)) {
            piece->release();
            continue;
        }
        entered.splice(entered.end(), restrictToZoneTerms(piece, j));
    }
    return entered;
}

pipeline::Connectable* createRestrictedDelayFilter() { return new RestrictedDelayFilter; }
