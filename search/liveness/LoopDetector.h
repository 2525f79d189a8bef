#ifndef SEARCH_LIVENESS_LOOP_DETECTOR_H
#define SEARCH_LIVENESS_LOOP_DETECTOR_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "search/liveness/FrontStack.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

#include <utility>

// Reports a successor that closes a cycle with a state on the current
// path: the pair (trace id of the front state, trace id of the successor).
// A front state with the successor's discrete part whose zone the
// successor's includes closes a loop: the path leads from it to a state
// that includes it, which can take every step it took (successors of
// zones are monotone), so the path repeats for ever. When the front state
// is the one the successor was reached from (a cycle of one step), the
// zone where they meet is narrowed by the step's pre-image until it is
// stable (a loop) or empty (none).
//
// Nothing more is needed, because the passed list keeps the front rule
// (see BackFrontFilter; the bit-state list prunes only states it takes for
// equal ones, and a successor equal to a front state is reported here
// first): a successor included in a front state without including it is
// explored, not pruned, so the search goes round the cycle again itself.
// The zone graph is finite, so a path that keeps to a cycle of the model
// meets a state of its own again (closed here; a state the passed list
// widens as it goes onto the path is tested here again, see
// BackFrontFilter) or one a finished state
// covers; and a finished state leads to no cycle, since each of its
// successors was reported, explored and finished, or covered by a
// finished state, whose runs include those of the state it covers. So a
// search that reports nothing has met no cycle, and zones are narrowed
// backwards along cycles of one step only: along a longer cycle that
// would find some loops a few rounds earlier, at a cost that grows with
// the path.
//
// Setting: option::SYSTEM (kept counted). The successor is only read.
class LoopDetector : public pipeline::AbstractFilter<Succ, std::pair<int, int>> {
public:
    explicit LoopDetector(base::Handle<FrontStack> front);
    void setProperty(const char* key, void* value) override;
    // True.
    bool put(Succ* pair) override;

    // Whether the remembered successor closes a loop with the front node
    // (one on the front with the successor's discrete part); meet is the
    // intersection of their zones, not empty, which the test may change.
    bool isLoop(const FrontStack::Node& entry, region::Owned& meet);

private:
    base::Handle<System> system_;
    base::Handle<FrontStack> front_;
    GlobalState* state_ = nullptr;
    const Transition* const* edges_ = nullptr;
};

#endif
