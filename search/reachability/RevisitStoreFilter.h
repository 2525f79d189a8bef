#ifndef SEARCH_REACHABILITY_REVISIT_STORE_FILTER_H
#define SEARCH_REACHABILITY_REVISIT_STORE_FILTER_H

#include "model/state/GlobalState.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/RevisitDetector.h"

// The last stage before the passed-waiting list: a state the reduction
// left unstored (store flag 0) that arrived here before gets store flag 1,
// so the list keeps it from its second arrival on (see RevisitDetector for
// why that bounds the work). States with store flag 1 pass unchanged.
class RevisitStoreFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // The downstream result. When memory is exhausted the state goes back
    // to its pool and std::bad_alloc passes.
    bool put(GlobalState* state) override;
    // Forgets every arrival, for a search that starts afresh.
    void forget() { arrivals_.clear(); }

private:
    RevisitDetector arrivals_;
};

#endif
