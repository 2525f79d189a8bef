#ifndef SEARCH_LIVENESS_RESTRICTED_DELAY_FILTER_H
#define SEARCH_LIVENESS_RESTRICTED_DELAY_FILTER_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "model/property/PropertyEvaluation.h"
#include "model/property/TCTLExpression.h"
#include "model/state/Region.h"
#include "search/PropertyFaults.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

#include <memory>
#include <vector>

// Restricts every successor to the region where the property, evaluated as
// written (see PropertyEvaluation), holds and lets time pass inside it. On
// each successor that region is kept in disjunctive normal form; every
// conjunction whose discrete terms hold yields the successor
// restricted to its clock and deadlock terms, delayed when the state can
// delay and restricted again. Clock terms cut a zone; deadlock terms,
// judged per valuation, split it into the convex pieces of their part, so
// one conjunction may yield several pieces.
//
// With more than one conjunction, the pieces reached by crossing from one
// conjunction's region into another's while time passes are output too,
// from a worklist: every delayed piece is crossed from into every other
// conjunction, and an entered piece included in one already found for its
// conjunction is dropped. Along a delay each conjunction's region is one
// interval (its clock terms are convex, the deadlocked valuations are
// closed under delay and the others under going back in time), so a
// crossing happens at one border point, which must satisfy the conjunction
// left or the one entered; from there on, the delay stays in the region
// entered.
//
// A run that meets a valuation where the evaluation fails goes no further
// there, and the failure is noted: where the successor holds such a
// valuation within the invariants, or where a delay reaches one from the
// region without leaving it first (found by crossing into the conjunctions
// of the failing part as into another conjunction's region). Where a term
// may fail, the forms are those on the successor's delay within the
// invariants, so valuations that are no states of the model never count.
//
// Settings: option::EXPRESSION (a TCTLExpression*, replaces the property),
// option::SYSTEM (kept counted) and option::PROPERTY_FAULTS (a
// PropertyFaults, or null), where failures are noted ("Cannot evaluate
// expression: " and the message on standard error when verbose).
class RestrictedDelayFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    void setProperty(const char* key, void* value) override;
    // Takes the pair's state, releases it once its pieces are out, also
    // when an exception passes. True.
    bool put(Succ* pair) override;

    // Term tests on a state, for the conjunctions of the forms of the
    // successor being put (the property's where nothing fails outside a
    // put): the conjunctions where the property holds, then those where it
    // fails. Clock terms constrain the zone. Deadlock terms are neither
    // discrete nor clock terms.
    bool holdsDiscrete(GlobalState* state, size_t conjunction);
    bool holdsClocks(GlobalState* state, size_t conjunction);

    // Takes the state: the pieces of it within the conjunction's deadlock
    // terms (the state itself when it has none), none when nothing is left.
    StateList splitByDeadlock(GlobalState* state, size_t conjunction);
    // Takes the state: its pieces within the conjunction's clock terms,
    // then its deadlock terms. The state and its pieces are released when
    // an exception passes.
    StateList restrictToZoneTerms(GlobalState* state, size_t conjunction);

    // The pieces of conjunction j's region reached by delay from the zone,
    // a piece of conjunction current's region, through a border point
    // that satisfies one of the two; `like` gives locations and values.
    StateList enterConjunction(const GlobalState* like, const Region* zone, size_t current, size_t j);

private:
    class Found;

    void putPieces(GlobalState* state, const Transition* const* edges);
    // For a property that may fail: makes the active forms those on the
    // valuations of the successor and its delay that are states of the
    // model (within the invariants) and notes a failure on the successor's
    // own. False when the successor holds no state of the model.
    bool judgeOnModelStates(const GlobalState* s);
    void crossAll(GlobalState* state, const Transition* const* edges, const std::vector<bool>& excluded,
                  Found& found);
    void emit(GlobalState* state, const Transition* const* edges);
    // Whether the term holds on the state; a failure is false.
    bool evaluates(TCTLExpression& term, GlobalState* state);
    // Conjunction k of the active forms.
    const Conjunction& conjunction(size_t k) const;
    size_t holdingCount() const { return active_ ? active_->holding.size() : 0; }
    size_t conjunctionCount() const { return active_ ? active_->holding.size() + active_->failing.size() : 0; }
    void noteFailure();

    base::Handle<System> system_;
    std::unique_ptr<PropertyEvaluation> property_;
    const PropertyEvaluation::Forms* active_ = nullptr;
    PropertyFaults* faults_ = nullptr;
};

pipeline::Connectable* createRestrictedDelayFilter();

#endif
