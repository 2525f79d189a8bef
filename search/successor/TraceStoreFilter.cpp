/*
 * Appends each successor's step to the trace store when one is set, chaining it to the trace id
 * the state carries.
 */
#include "search/successor/TraceStoreFilter.h"

#include "model/state/GlobalState.h"
#include "search/OptionKeys.h"

void TraceStoreFilter::setProperty(const char* key, void* value)
{
    if (key == option::TRACESTORE)
        traceStore_ = static_cast<TraceStore*>(value);
}

bool TraceStoreFilter::put(Succ* pair)
{
    if (traceStore_) {
        GlobalState* state = pair->first;
        try {
            // When the store throws, the state is released first, since this stage owns it.
            state->setTraceId(traceStore_->store(pair->second, state->getTraceId()));
        } catch (...) {
            state->release();
            throw;
        }
    }
    return next->put(pair);
}

pipeline::Connectable* createTraceStoreFilter() { return new TraceStoreFilter; }
