#ifndef SEARCH_SUCCESSOR_TRACE_STORE_FILTER_H
#define SEARCH_SUCCESSOR_TRACE_STORE_FILTER_H

#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"
#include "search/trace/TraceStore.h"

// Records every successor in the trace store (option::TRACESTORE, kept
// counted): its parent is the trace id the successor still carries from
// its source state, its step the pair's edges, and the new record's id
// becomes the successor's trace id. Without a store the pair passes
// unchanged.
class TraceStoreFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    void setProperty(const char* key, void* value) override;
    // The downstream result.
    bool put(Succ* pair) override;

private:
    TraceStoreHandle traceStore_;
};

// A new stage without a store.
pipeline::Connectable* createTraceStoreFilter();

#endif
