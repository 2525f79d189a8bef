#ifndef SEARCH_SUCCESSOR_DEALLOCATION_SINK_H
#define SEARCH_SUCCESSOR_DEALLOCATION_SINK_H

#include "model/GlobalState.h"
#include "search/pipeline/PureSink.h"

// The end of a chain whose results nobody keeps: every state goes back to
// its pool.
class DeallocationSink : public pipeline::PureSink<GlobalState> {
public:
    // Releases the state; true.
    bool put(GlobalState* state) override
    {
        state->release();
        return true;
    }
};

pipeline::Connectable* createDeallocationSink();

#endif
