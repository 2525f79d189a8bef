#ifndef SEARCH_REACHABILITY_QUERY_FILTER_H
#define SEARCH_REACHABILITY_QUERY_FILTER_H

#include "model/state/GlobalState.h"
#include "model/property/TCTLExpression.h"
#include "search/PropertyFaults.h"
#include "search/pipeline/AbstractFilter.h"

#include <vector>

// Tests every state against the property, held in disjunctive normal form:
// once per conjunction that holds, the state goes downstream with its zone
// cut to that conjunction's part. Each conjunction but the last sees the
// zone as it came in (a saved copy is put back), the last one the state
// itself. Downstream only borrows the state. A conjunction that holds a
// term whose evaluation cannot cut the zone to its part (deadlock) sends
// instead each convex piece of the part, one state per piece, restricted
// by its terms: what goes downstream satisfies the conjunction at every
// valuation.
//
// Keys: option::EXPRESSION (the property's TCTLExpression) replaces the
// conjunctions; option::PROPERTY_FAULTS (a PropertyFaults, or null) is
// where failed evaluations are noted. A conjunction whose evaluation fails
// counts as false and is noted ("Cannot evaluate property: " and the
// message on standard error when verbose).
class QueryFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    void setProperty(const char* key, void* value) override;
    // Takes the state and releases it; true. Needs a property and a
    // connected downstream.
    bool put(GlobalState* state) override;

    const std::vector<Conjunction>& getConjunctions() const { return conjunctions_; }

private:
    // Whether every term holds on the state, in order; a failure is false.
    bool holds(const Conjunction& conjunction, GlobalState& state);
    // Puts the state, or the pieces of its part in a conjunction that
    // holds on it, downstream.
    void emit(size_t conjunction, GlobalState* state);

    std::vector<Conjunction> conjunctions_;
    // Per conjunction, whether it is sent in pieces.
    std::vector<bool> inPieces_;
    PropertyFaults* faults_ = nullptr;
};

// A new QueryFilter without a property.
pipeline::Connectable* createQueryFilter();

#endif
