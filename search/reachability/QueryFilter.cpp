#include "search/reachability/QueryFilter.h"

#include "base/Exceptions.h"
#include "model/state/Region.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"

#include <iostream>
#include <memory>

namespace {

bool holds(const Conjunction& conjunction, GlobalState& state)
{
    try {
        for (const TCTLExpressionHandle& term : conjunction)
            if (!term->evaluate(state))
                return false;
        return true;
    } catch (const CannotEvaluateExpression& e) {
        if (isVerbose())
            std::cerr << "Cannot evaluate property: " << e.what() << '\n';
        return false;
    }
}

bool cutsToPart(const Conjunction& conjunction)
{
    for (const TCTLExpressionHandle& term : conjunction)
        if (!term->evaluateCutsToPart())
            return false;
    return true;
}

} // namespace

void QueryFilter::setProperty(const char* key, void* value)
{
    if (key != option::EXPRESSION)
        return;
    conjunctions_.clear();
    static_cast<TCTLExpression*>(value)->toDNF(conjunctions_);
    inPieces_.clear();
    for (const Conjunction& conjunction : conjunctions_)
        inPieces_.push_back(!cutsToPart(conjunction));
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
    try {
        for (const TCTLExpressionHandle& term : conjunctions_[conjunction])
            term->restrict(pieces);
        for (GlobalState* piece : pieces)
            next->put(piece);
    } catch (const CannotEvaluateExpression& e) {
        if (isVerbose())
            std::cerr << "Cannot evaluate property: " << e.what() << '\n';
    } catch (...) {
        releaseAll(pieces);
        throw;
    }
    releaseAll(pieces);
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
