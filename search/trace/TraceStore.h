#ifndef SEARCH_TRACE_TRACE_STORE_H
#define SEARCH_TRACE_TRACE_STORE_H

#include "base/Handle.h"
#include "base/Object.h"
#include "search/trace/Trace.h"

class Transition;

// Where a search records, for every stored successor, the trace id of the
// state it came from and the edges taken, so that the path to a state can
// be rebuilt. Trace ids are ints; -1 stands for no record.
class TraceStore : public base::Object {
public:
    // Records a state reached from `parent` (-1 for a root) by `step`, a
    // null-terminated edge array or null for none; the new trace id.
    virtual int store(const Transition* const* step, int parent) = 0;
    // The path from the root to the state with id `to`.
    virtual TraceHandle createTrace(int to) = 0;
    // The path from the state with id `from` to the state with id `to`.
    virtual TraceHandle createTrace(int from, int to) = 0;
};

using TraceStoreHandle = base::Handle<TraceStore>;

// The store of a search that wants no trace: keeps nothing, every id is -1
// and every trace a NullTrace.
class NullTraceStore : public TraceStore {
public:
    int store(const Transition* const*, int) override { return -1; }
    TraceHandle createTrace(int) override { return new NullTrace; }
    TraceHandle createTrace(int, int) override { return new NullTrace; }
};

#endif
