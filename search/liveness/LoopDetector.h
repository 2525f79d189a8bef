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
// successor's includes is a loop at once; otherwise the zones along the
// path are narrowed by backward propagation until one of them is stable
// (a loop) or one becomes empty (none). Setting: option::SYSTEM (kept
// counted). The successor is only read.
class LoopDetector : public pipeline::AbstractFilter<Succ, std::pair<int, int>> {
public:
    explicit LoopDetector(base::Handle<FrontStack> front);
    void setProperty(const char* key, void* value) override;
    // True.
    bool put(Succ* pair) override;

    // Whether the remembered successor closes a real cycle through the
    // front node (which must be on the front, below or at its top).
    bool isLoop(const FrontStack::Node& entry);

private:
    base::Handle<System> system_;
    base::Handle<FrontStack> front_;
    GlobalState* state_ = nullptr;
    const Transition* const* edges_ = nullptr;
};

#endif
