/*
 * Tests each incoming state against the property and sends on the parts where it holds. query gets
 * the state's normal form and tests each conjunction with holds, restoring the zone between
 * conjunctions. emit then forwards either the state or its restricted convex pieces. A failed
 * evaluation is noted and counts as not holding, and put releases the state in every case.
 */
#include "search/reachability/QueryFilter.h"

#include "base/Exceptions.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"

#include <memory>

namespace {

const char* const failureText = "Cannot evaluate property: ";

const std::vector<Conjunction> noConjunctions;

} // namespace

void QueryFilter::setProperty(const char* key, void* value)
{
    if (key == option::PROPERTY_FAULTS)
        faults_ = static_cast<PropertyFaults*>(value);
    if (key != option::EXPRESSION)
        return;
    property_.reset();
    property_ =
        std::make_unique<PropertyEvaluation>(static_cast<TCTLExpression*>(value), PropertyEvaluation::Use::holding);
}

const std::vector<Conjunction>& QueryFilter::getConjunctions() const
{
    // A static empty vector stands in without a property, so the returned reference stays valid.
    return property_ ? property_->whereNothingFails().holding : noConjunctions;
}

bool QueryFilter::holds(const Conjunction& conjunction, GlobalState& state)
{
    try {
        for (const TCTLExpressionHandle& term : conjunction)
            if (!term->evaluate(state))
                return false;
        return true;
    } catch (const CannotEvaluateExpression& failure) {
        // A failing term means nothing goes downstream for this conjunction.
        notePropertyFault(faults_, failureText, failure);
        return false;
    }
}

void QueryFilter::emit(const Conjunction& conjunction, bool inPieces, GlobalState* state)
{
    if (!inPieces) {
        next->put(state);
        return;
    }
    StateList pieces;
    // Restriction works on a clone, so the caller's state keeps its zone for the conjunctions that
    // follow; each term restricts the pieces in turn.
    appendOwned(pieces, state->clone());
    StateListOwner owner(pieces);
    try {
        for (const TCTLExpressionHandle& term : conjunction)
            term->restrict(pieces);
    } catch (const CannotEvaluateExpression& failure) {
        notePropertyFault(faults_, failureText, failure);
        // After a failure no piece is sent, not even ones already restricted.
        return;
    }
    for (GlobalState* piece : pieces)
        next->put(piece);
}

void QueryFilter::query(GlobalState* state)
{
    PropertyEvaluation::StateScope scope(property_.get());
    const PropertyEvaluation::Forms& forms = property_->on(*state);
    // The failing forms are checked only when faults are wanted, and at most one fault is noted
    // per state.
    if (!forms.failing.empty() && propertyFaultsWanted(faults_) && PropertyEvaluation::failsOn(forms, *state))
        notePropertyFault(faults_, failureText, property_->lastFailure());
    const std::vector<Conjunction>& conjunctions = forms.holding;
    const size_t n = conjunctions.size();
    // Testing may cut the zone, so it is saved and put back after every conjunction but the last.
    // With three conjunctions, the first two each see the zone as it came in, and the third is
    // tested on the state itself, keeping its cut.
    if (n > 1) {
        region::Owned saved = region::copyOf(state->getZone());
        for (size_t k = 0; k + 1 < n; ++k) {
            if (holds(conjunctions[k], *state))
                emit(conjunctions[k], !forms.holdingCutsToPart[k], state);
            region::copyTo(saved.get(), state->getZone());
        }
    }
    if (n > 0 && holds(conjunctions[n - 1], *state))
        emit(conjunctions[n - 1], !forms.holdingCutsToPart[n - 1], state);
}

bool QueryFilter::put(GlobalState* state)
{
    try {
        if (property_)
            query(state);
    } catch (...) {
        // Any exception still releases the state before it passes on, so put always disposes of
        // the state.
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
