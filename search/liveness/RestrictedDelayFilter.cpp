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

bool RestrictedDelayFilter::holdsAll(GlobalState* state, size_t conjunction)
{
    for (const TCTLExpressionHandle& term : conjunctions_[conjunction])
        if (!evaluates(*term, state))
            return false;
    return true;
}

bool RestrictedDelayFilter::holdsDiscrete(GlobalState* state, size_t conjunction)
{
    for (const TCTLExpressionHandle& term : conjunctions_[conjunction])
        if (!isClockTerm(term) && !evaluates(*term, state))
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

void RestrictedDelayFilter::emit(GlobalState* state, const Transition* const* edges)
{
    Succ piece{state, edges};
    next->put(&piece);
}

bool RestrictedDelayFilter::put(Succ* pair)
{
    GlobalState* s = pair->first;
    try {
        putPieces(s, pair->second);
    } catch (...) {
        s->release();
        throw;
    }
    s->release();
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
        GlobalState* c = s->clone();
        try {
            bool delayed = false;
            if (!restrictPiece(c, i, delayed)) {
                c->release();
                continue;
            }
            if (delayed) {
                used[i] = true;
                delayAcross(edges, c, i, used);
                used[i] = false;
            }
        } catch (...) {
            c->release();
            throw;
        }
        emit(c, edges);
    }
}

bool RestrictedDelayFilter::restrictPiece(GlobalState* piece, size_t conjunction, bool& delayed)
{
    if (!holdsClocks(piece, conjunction))
        return false;
    if (!canDelay(*system_, piece))
        return system_->applyInvariants(piece);
    piece->delay();
    delayed = true;
    return system_->applyInvariants(piece) && holdsClocks(piece, conjunction);
}

void RestrictedDelayFilter::delayAcross(const Transition* const* edges, GlobalState* state, size_t current,
                                        std::vector<bool>& used)
{
    for (size_t j = 0; j < conjunctions_.size(); ++j) {
        if (used[j])
            continue;
        GlobalState* entered = enterConjunction(state, current, j);
        if (!entered)
            continue;
        used[j] = true;
        try {
            delayAcross(edges, entered, j, used);
        } catch (...) {
            entered->release();
            throw;
        }
        used[j] = false;
        emit(entered, edges);
    }
}

GlobalState* RestrictedDelayFilter::enterConjunction(GlobalState* state, size_t current, size_t j)
{
    std::unique_ptr<Region, void (*)(Region*)> relaxed(region::cloneRelaxedUp(state->getZone()), region::destroy);
    if (!constrainClocks(state, relaxed.get(), j))
        return nullptr;
    GlobalState* entered = state->cloneDiscrete();
    try {
        region::copyTo(relaxed.get(), entered->getZone());
        if (!holdsClocks(entered, current)) {
            region::copyTo(relaxed.get(), entered->getZone());
            if (!holdsClocks(entered, j)) {
                entered->release();
                return nullptr;
            }
        }
        entered->delay();
        if (system_->applyInvariants(entered) && holdsClocks(entered, j))
            return entered;
    } catch (...) {
        entered->release();
        throw;
    }
    entered->release();
    return nullptr;
}

pipeline::Connectable* createRestrictedDelayFilter() { return new RestrictedDelayFilter; }
