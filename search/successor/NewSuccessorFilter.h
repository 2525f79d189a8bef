#ifndef SEARCH_SUCCESSOR_NEW_SUCCESSOR_FILTER_H
#define SEARCH_SUCCESSOR_NEW_SUCCESSOR_FILTER_H

#include "base/Handle.h"
#include "model/Expression.h"
#include "model/GlobalState.h"
#include "model/System.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

// Turns the copy of a source state in a Succ into the successor along its
// edges, in place: every clock guard is applied first (all on the source
// state), then the processes move to the edges' targets, the system's
// before-update expression runs, the edges' assignments run in array order
// (the sender's before the receivers'), then the after-update expression.
//
// Settings: option::SYSTEM (kept counted, with its before- and after-update
// expressions), option::MINCOST (pointer to an int, copied),
// option::PRUNING (a CostFunction or null). The bounding cost functions
// (option::INFCOST, option::SUPCOST) play no part here.
class NewSuccessorFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    void setProperty(const char* key, void* value) override;

    // Takes the pair's state. Releases it and answers false when a clock
    // guard leaves the zone empty, when an update fails to evaluate ("State
    // discarded: " and the message on standard error when verbose), or when
    // its cost is at least the bound; otherwise the downstream result.
    // Failures of the cost function or downstream pass.
    bool put(Succ* pair) override;

private:
    base::Handle<System> system_;
    ExpressionHandle beforeUpdate_;
    ExpressionHandle afterUpdate_;
    GlobalState::CostFunction costFunction_ = nullptr;
    int costBound_ = 0x3fffffff;
};

// A new stage without system, updates or cost function.
pipeline::Connectable* createNewSuccessorFilter();

#endif
