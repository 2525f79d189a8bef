#ifndef SEARCH_SUCCESSOR_SUCCESSOR_TO_GLOBAL_STATE_FILTER_H
#define SEARCH_SUCCESSOR_SUCCESSOR_TO_GLOBAL_STATE_FILTER_H

#include "model/state/GlobalState.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

// Decides whether the passed-waiting list must keep the successor and
// passes the bare state on. The store flag is 1, or 0 when the successor is
// transient (System::isTransient of the edges: no moved process stands at
// a marked location) and the reduction mode (ReductionMode.h) allows it:
// mode 0 never, mode 1 only when some process is at a committed location,
// any other mode always. The state's own System is asked. The reachability
// search stores a state left unstored here when it arrives after it was
// explored (RevisitStoreFilter), the liveness search likewise
// (BackFrontFilter).
class SuccessorToGlobalStateFilter : public pipeline::AbstractFilter<Succ, GlobalState> {
public:
    // The downstream result; the edges are not passed on.
    bool put(Succ* pair) override;
};

// A new stage.
pipeline::Connectable* createSuccessorToGlobalStateFilter();

#endif
