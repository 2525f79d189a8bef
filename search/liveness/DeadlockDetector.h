#ifndef SEARCH_LIVENESS_DEADLOCK_DETECTOR_H
#define SEARCH_LIVENESS_DEADLOCK_DETECTOR_H

#include "base/Handle.h"
#include "cdd/CDD.h"
#include "model/system/System.h"
#include "model/property/PropertyEvaluation.h"
#include "model/property/TCTLExpression.h"
#include "search/PropertyFaults.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/pipeline/Filter.h"
#include "search/successor/Succ.h"

#include <memory>
#include <utility>

// Reports a successor part of whose zone can take no edge, now or after
// any delay, and cannot leave the property by delay: the pair (trace id,
// trace id) of the successor. The enabled edges are found by an inner
// chain of a transition and a successor stage; the zones are combined as
// clock difference diagrams, so the diagram library must be started (with
// clock levels for the model) before the first put.
//
// Leaving the property is reaching, by delay, a valuation where it does not
// hold as written (see PropertyEvaluation): false there or failing.
//
// Settings: every key goes to the inner chain first; option::SYSTEM (kept
// counted), option::EXPRESSION (the property) and option::PROPERTY_FAULTS
// (a PropertyFaults, or null). A successor on whose deadlocked part the
// property's negation cannot be evaluated is not reported, and the failure
// is noted there. The successor is only read.
class DeadlockDetector : public pipeline::CompoundFilter<Succ, std::pair<int, int>> {
public:
    DeadlockDetector();
    void setProperty(const char* key, void* value) override;
    // True.
    bool put(Succ* pair) override;

    // Whether the successor is deadlocked as described above.
    bool isDeadlocked(GlobalState* state);
    // The end of the inner chain: removes the zone from which the pair's
    // edges can be taken from the diagram; releases the pair's state. True.
    bool collectEnabled(Succ* pair);

private:
    // Delays `delayed` (a clone of the state) when time may pass and runs
    // a clone of it through the inner chain.
    void examine(GlobalState* state, GlobalState* delayed);
    void subtractEnabled(GlobalState* enabled, const Transition* const* edges);

    pipeline::Filter<GlobalState, Succ>* transitions_;
    base::Handle<System> system_;
    std::unique_ptr<PropertyEvaluation> property_;
    PropertyFaults* faults_ = nullptr;
    // During isDeadlocked: the part of the successor's zone not yet shown
    // to leave, made when the first enabling region leaves some of it;
    // covered_ once one region holds the whole zone.
    CDD diagram_;
    bool diagramMade_ = false;
    bool covered_ = false;
    GlobalState* examined_ = nullptr;
    // The examined state's zone after its delay: pre-images are cut to its
    // upper bounds.
    const Region* horizon_ = nullptr;
    bool examinedCanDelay_ = false;
};

#endif
