#ifndef SEARCH_REACHABILITY_QUERY_FILTER_H
#define SEARCH_REACHABILITY_QUERY_FILTER_H

#include "model/state/GlobalState.h"
#include "model/property/PropertyEvaluation.h"
#include "model/property/TCTLExpression.h"
#include "search/PropertyFaults.h"
#include "search/pipeline/AbstractFilter.h"

#include <memory>
#include <vector>

// Tests every state against the property, evaluated as written (see
// PropertyEvaluation): once per conjunction of the normal form of where it
// holds on the state, the state goes downstream with its zone cut to that
// conjunction's part. Each conjunction but the last sees the zone as it
// came in (a saved copy is put back), the last one the state itself.
// Downstream only borrows the state. A conjunction that holds a term whose
// evaluation cannot cut the zone to its part (deadlock) sends instead each
// convex piece of the part, one state per piece, restricted by its terms:
// what goes downstream satisfies the property at every valuation.
//
// Keys: option::EXPRESSION (the property's TCTLExpression) replaces the
// property; option::PROPERTY_FAULTS (a PropertyFaults, or null) is where
// failed evaluations are noted: a state with a part where the evaluation
// fails is noted ("Cannot evaluate property: " and the message on standard
// error when verbose).
class QueryFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    void setProperty(const char* key, void* value) override;
    // Takes the state and releases it; true. Needs a property and a
    // connected downstream.
    bool put(GlobalState* state) override;

    // The normal form where no term of the property fails; empty without
    // a property.
    const std::vector<Conjunction>& getConjunctions() const;

private:
    // Whether every term holds on the state, in order; a failure is false.
    bool holds(const Conjunction& conjunction, GlobalState& state);
    // Puts the state, or the pieces of its part in the conjunction when
    // that holds on it, downstream.
    void emit(const Conjunction& conjunction, bool inPieces, GlobalState* state);
    // Tests and sends the state, which stays the caller's.
    void query(GlobalState* state);

    std::unique_ptr<PropertyEvaluation> property_;
    PropertyFaults* faults_ = nullptr;
};

// A new QueryFilter without a property.
pipeline::Connectable* createQueryFilter();

#endif
