#include "search/reachability/QueryFilter.h"

#include "base/Exceptions.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"

#include <memory>

namespace {

bool cutsToPart(const Conjunction& conjunction)
{
    for (const TCTLExpressionHandle& term : conjunction)
        if (!term->evaluateCutsToPart())
            return false;
    return true;
}

const char* const failureText = "Cannot evaluate property: ";

} // namespace

void QueryFilter::setProperty(const char* key, void* value)
{
    if (key == option::PROPERTY_FAULTS)
        faults_ = static_cast<PropertyFaults*>(value);
    if (key != option::EXPRESSION)
        return;
    conjunctions_.clear();
    static_cast<TCTLExpression*>(value)->toDNF(conjunctions_);
    inPieces_.clear();
    for (const Conjunction& conjunction : conjunctions_)
        inPieces_.push_back(!cutsToPart(conjunction));
}

bool QueryFilter::holds(const Conjunction& conjunction, GlobalState& state)
{
    try {
        for (const TCTLExpressionHandle& term : conjunction)
            if (!term->evaluate(state))
                return false;
        return true;
    } catch (const CannotEvaluateExpression& failure) {
        notePropertyFault(faults_, failureText, failure);
        return false;
    }
}

void QueryFilter::emit(size_t conjunction, GlobalState* state)
{
    if (!inPieces_[conjunction]) {
        next->put(state);
        return;
    }
    StateList pieces;
    GlobalState* copy = state->clone();
    try {
        pieces.push_back(copy);
    } catch (...) {
        copy->release();
        throw;
    }
    StateListOwner owner(pieces);
    try {
        for (const TCTLExpressionHandle& term : conjunctions_[conjunction])
            term->restrict(pieces);
    } catch (const CannotEvaluateExpression& failure) {
        notePropertyFault(faults_, failureText, failure);
        return;
    }
    for (GlobalState* piece : pieces)
        next->put(piece);
}

bool QueryFilter::put(GlobalState* state)
{
    try {
        const size_t n = conjunctions_.size();
        if (n > 1) {
            region::Owned saved = region::copyOf(state->getZone());
            for (size_t k = 0; k + 1 < n; ++k) {
                if (holds(conjunctions_[k], *state))
                    emit(k, state);
                region::copyTo(saved.get(), state->getZone());
            }
        }
        if (n > 0 && holds(conjunctions_[n - 1], *state))
            emit(n - 1, state);
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
    return true;
}

pipeline::Connectable* createQueryFilter()
{
    return new QueryFilter();
}
