#ifndef SEARCH_LIVENESS_RESTRICTED_DELAY_FILTER_H
#define SEARCH_LIVENESS_RESTRICTED_DELAY_FILTER_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "model/property/TCTLExpression.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

#include <vector>

// Restricts every successor to the region where the property holds and
// lets time pass inside it. The property is kept in disjunctive normal
// form; every conjunction whose discrete terms hold yields the successor
// restricted to its clock terms, delayed when the state can delay, and
// further the pieces reached by crossing into other conjunctions while time
// passes (deepest first, no conjunction twice on one crossing path).
//
// Settings: option::EXPRESSION (a TCTLExpression*, replaces the normal
// form) and option::SYSTEM (kept counted). A term that cannot be evaluated
// counts as false ("Cannot evaluate expression: " and the message on
// standard error when verbose).
class RestrictedDelayFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    void setProperty(const char* key, void* value) override;
    // Takes the pair's state, releases it once its pieces are out, also
    // when an exception passes. True.
    bool put(Succ* pair) override;

    // Term tests on a state; clock terms constrain its zone.
    bool holdsAll(GlobalState* state, size_t conjunction);
    bool holdsDiscrete(GlobalState* state, size_t conjunction);
    bool holdsClocks(GlobalState* state, size_t conjunction);
    // Constrains `zone` (not the state's) by the conjunction's clock terms
    // evaluated on the state; true when it stays non-empty.
    bool constrainClocks(GlobalState* state, Region* zone, size_t conjunction);

private:
    void putPieces(GlobalState* state, const Transition* const* edges);
    // Cuts a clone of the successor by the conjunction's clock terms and,
    // when time may pass, delays it (`delayed` becomes true) and cuts it
    // again; false when nothing is left. The piece stays the caller's.
    bool restrictPiece(GlobalState* piece, size_t conjunction, bool& delayed);
    void delayAcross(const Transition* const* edges, GlobalState* state, size_t current,
                     std::vector<bool>& used);
    // The piece of conjunction j reached from the state by delay, or null.
    GlobalState* enterConjunction(GlobalState* state, size_t current, size_t j);
    void emit(GlobalState* state, const Transition* const* edges);

    base::Handle<System> system_;
    std::vector<Conjunction> conjunctions_;
};

pipeline::Connectable* createRestrictedDelayFilter();

#endif
