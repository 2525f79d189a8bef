#ifndef SERVER_POOLED_STATE_H
#define SERVER_POOLED_STATE_H

#include "model/state/GlobalState.h"

#include <memory>

// A state that goes back to its pool when the holder lets it go, unless it
// was handed on with release().
struct ReleaseToPool {
    void operator()(GlobalState* state) const { state->release(); }
};
using PooledState = std::unique_ptr<GlobalState, ReleaseToPool>;

#endif
