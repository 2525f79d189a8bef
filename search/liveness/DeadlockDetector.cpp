/*
 * Reports a state as deadlocked when part of its zone can neither take an enabled edge, after
 * delaying where time may pass, nor delay into where the property's failing expression holds.
 * isDeadlocked clones the state, examine delays the clone within the invariants and feeds another
 * clone through an inner transition and successor chain whose output comes back to collectEnabled.
 * Each enabled successor's region is subtracted from a diagram of the state's zone, or marks the
 * zone wholly covered. examined_, horizon_, examinedCanDelay_, covered_, diagramMade_ and diagram_
 * carry this between the calls and are reset before isDeadlocked returns.
 */
#include "search/liveness/DeadlockDetector.h"

#include "cdd/apply.h"
#include "cdd/reduce.h"
#include "dbm/dbm.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/liveness/CanDelay.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/TransitionFilter.h"

#include <memory>

namespace {

// diagram and not zone.
cdd_ref_t withoutZone(const CDD& diagram, const Region* zone)
{
    // Flipping the low bit of the reference gives the complement, so the AND keeps the diagram
    // minus the zone.
    CDD removed = region::toCDD(zone);
    return cdd_apply(diagram.ref(), removed.ref() ^ 1, CDD_AND);
}

} // namespace

DeadlockDetector::DeadlockDetector()
{
    // Owned here until the collection takes them.
    std::unique_ptr<pipeline::Connectable> transitionStage(createNewTransitionFilter());
    // Held by unique_ptr until the collection takes them, so a throw before then does not leak
    // them.
    std::unique_ptr<pipeline::Connectable> successorStage(createNewSuccessorFilter());
    auto* transitions = dynamic_cast<pipeline::Filter<GlobalState, Succ>*>(transitionStage.get());
    auto* successors = dynamic_cast<pipeline::Filter<Succ, Succ>*>(successorStage.get());
    // The chain's end calls back into collectEnabled for every successor it produces.
    auto* collector = new pipeline::FunctionToSinkAdapter<DeadlockDetector, Succ>(this, &DeadlockDetector::collectEnabled);
    collection.add(collector);
    collection.add(successorStage.release());
    collection.add(transitionStage.release());
    // transitions_ is the chain's entry, which examine puts into.
    transitions->connect(successors);
    successors->connect(collector);
    transitions_ = transitions;
}

void DeadlockDetector::setProperty(const char* key, void* value)
{
    // Every key reaches the inner stages before this filter reads its own.
    collection.setProperty(key, value);
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    else if (key == option::EXPRESSION)
        property_ = value ? std::make_unique<PropertyEvaluation>(static_cast<TCTLExpression*>(value),
                                                                 PropertyEvaluation::Use::fails)
                          : nullptr;
    else if (key == option::PROPERTY_FAULTS)
        faults_ = static_cast<PropertyFaults*>(value);
}

bool DeadlockDetector::put(Succ* pair)
{
    GlobalState* s = pair->first;
    // The witness names the state's trace id as both its start and its end.
    if (isDeadlocked(s)) {
        std::pair<int, int> witness(s->getTraceId(), s->getTraceId());
        next->put(&witness);
    }
    return true;
}

bool DeadlockDetector::isDeadlocked(GlobalState* state)
{
    // The clone is delayed; the original keeps the undelayed zone that computeRegion and the
    // diagram start from.
    GlobalState* delayed = state->clone();
    try {
        examine(state, delayed);
    } catch (...) {
        // Cleared on failure, as examine leaves them set when the chain throws.
        examined_ = nullptr;
        horizon_ = nullptr;
        diagram_ = CDD();
        delayed->release();
        throw;
    }
    // From here on the pieces hold the states to release.
    StateList pieces;
    try {
        // pieces does not own the clone until push_back succeeds, so a failed push releases it
        // here.
        pieces.push_back(delayed);
    } catch (...) {
        delayed->release();
        diagram_ = CDD();
        throw;
    }
    try {
        // With no successor subtracted, the diagram starts from the whole zone.
        if (!covered_ && !diagramMade_)
            diagram_ = region::toCDD(state->getZone());
        // A covered zone or an empty diagram leaves nothing that could be deadlocked.
        if (covered_ || cdd_reduce(diagram_.ref()) == cdd_false) {
            releaseAll(pieces);
            diagram_ = CDD();
            return false;
        }
        PropertyEvaluation::StateScope scope(property_.get());
        // Without a property, or where it has no failing expression, nothing is subtracted for it.
        TCTLExpression* negation = property_ ? property_->on(*delayed).fails.get() : nullptr;
        if (!negation) {
            releaseAll(pieces);
        } else {
            try {
                negation->restrict(pieces);
            } catch (const CannotEvaluateExpression& failure) {
                // Where a delay leaves the property is unknown: no witness.
                notePropertyFault(faults_, "Cannot evaluate expression: ", failure);
                releaseAll(pieces);
                diagram_ = CDD();
                return false;
            }
        }
        while (!pieces.empty()) {
            GlobalState* piece = pieces.front();
            // Taking the past of each piece removes every point that can delay into it.
            dbm_down(piece->getZone()->bounds(), piece->getZone()->dimension());
            diagram_ = withoutZone(diagram_, piece->getZone());
            pieces.pop_front();
            piece->release();
            // Once the diagram is empty the remaining pieces cannot change the result; releasing
            // them also ends the loop.
            if (diagram_.ref() == cdd_false)
                releaseAll(pieces);
        }
        const bool deadlocked = cdd_reduce(diagram_.ref()) != cdd_false;
        diagram_ = CDD();
        return deadlocked;
    } catch (...) {
        releaseAll(pieces);
        diagram_ = CDD();
        throw;
    }
}

void DeadlockDetector::examine(GlobalState* state, GlobalState* delayed)
{
    const bool delays = canDelay(*system_, delayed);
    if (delays) {
        // The delayed zone is cut back to the invariants and becomes the horizon that enabled
        // regions must lie in.
        delayed->delay();
        system_->applyInvariants(delayed);
    }
    examined_ = state;
    horizon_ = delayed->getZone();
    examinedCanDelay_ = delays;
    covered_ = false;
    diagramMade_ = false;
    // collectEnabled reads examined_ and horizon_, so they hold values only around this call.
    transitions_->put(delayed->clone());
    examined_ = nullptr;
    horizon_ = nullptr;
}

bool DeadlockDetector::collectEnabled(Succ* pair)
{
    GlobalState* enabled = pair->first;
    try {
        subtractEnabled(enabled, pair->second);
    } catch (...) {
        enabled->release();
        throw;
    }
    // Each successor is released once its region is subtracted, whether or not that succeeds.
    enabled->release();
    return true;
}

void DeadlockDetector::subtractEnabled(GlobalState* enabled, const Transition* const* edges)
{
    // A successor outside its invariants adds nothing, and once the zone is covered nothing more
    // is needed.
    if (covered_ || !system_->applyInvariants(enabled))
        return;
    Region* zone = enabled->getZone();
    // The successor's zone is overwritten with the region computeRegion derives from the examined
    // state and the edges.
    system_->computeRegion(examined_, edges, zone);
    // computeRegion marks an empty result in bound (0, 0).
    if (zone->bounds()[0] < DBM_ZERO_WEAK)
        return;
    // The horizon is the successor delayed within the invariants it lies in.
    if (examinedCanDelay_ && !dbm_past_within(zone->bounds(), horizon_->bounds(), zone->dimension()))
        return;
    if (region::relation(examined_->getZone(), zone) >= 2) {
        // Nothing of the zone is left: no diagram is needed.
        covered_ = true;
        diagram_ = CDD();
        return;
    }
    // The diagram is made only when the first region is subtracted.
    if (!diagramMade_) {
        diagram_ = region::toCDD(examined_->getZone());
        diagramMade_ = true;
    }
    diagram_ = withoutZone(diagram_, zone);
}
