#ifndef SEARCH_REACHABILITY_REVISIT_STORE_FILTER_H
#define SEARCH_REACHABILITY_REVISIT_STORE_FILTER_H

#include "model/state/GlobalState.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/RevisitDetector.h"

// The last stage before the passed-waiting list: a state the reduction
// left unstored (store flag 0) gets store flag 1 once the search explored
// it, breadth first once it explored it twice, so the list keeps it from
// that arrival on (see RevisitDetector for what that bounds and what not).
// States with store flag 1 pass unchanged.
class RevisitStoreFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // The downstream result.
    bool put(GlobalState* state) override;
    // Records a state with store flag 0 that the search takes from the
    // waiting list to explore; nothing for one with store flag 1. Throws
    // std::bad_alloc when memory is exhausted (the state stays the
    // caller's).
    void explore(const GlobalState* state);
    // Whether the list hands out states breadth first; false at first. Set
    // before the first explore.
    void setBreadthFirst(bool breadthFirst) { breadthFirst_ = breadthFirst; }
    // Forgets every state explored, for a search that starts afresh.
    void forget()
    {
        explored_.clear();
        exploredTwice_.clear();
    }

private:
    RevisitDetector explored_;
    RevisitDetector exploredTwice_;
    bool breadthFirst_ = false;
};

#endif
