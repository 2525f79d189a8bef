#ifndef SEARCH_REACHABILITY_STOP_SINK_H
#define SEARCH_REACHABILITY_STOP_SINK_H

#include "model/state/GlobalState.h"
#include "search/pipeline/PureSink.h"

#include <utility>

// The end of a search chain that keeps a copy of what it receives and
// stops the search it belongs to. Both sinks only borrow the states put
// into them.
class StopSink : public pipeline::PureSink<GlobalState> {
public:
    // The cost of no state yet: the largest bound value.
    static constexpr int noCost = 1073741823;

    // Announces the cost field to `owner` (option::MINCOST, a pointer to
    // the field). `owner` must outlive the sink; `costFunction` may be null.
    StopSink(pipeline::Connectable* owner, GlobalState::CostFunction costFunction);
    ~StopSink() override;
    StopSink(const StopSink&) = delete;
    StopSink& operator=(const StopSink&) = delete;

    // Keeps a copy of the state in place of the one kept before, takes its
    // cost when there is a cost function, and sets option::STOP on the
    // owner. True.
    bool put(GlobalState* state) override;

    // The copy of the last state kept, null before any; it stays the sink's.
    GlobalState* getState() const { return kept_; }
    int getCost() const { return cost_; }

protected:
    // Keeps a copy of state, releasing the copy kept before.
    void keep(const GlobalState* state);

    GlobalState* kept_ = nullptr;
    int cost_ = noCost;
    pipeline::Connectable* owner_;
    GlobalState::CostFunction costFunction_;
};

// Keeps the cheapest state found and never stops the search: a state
// cheaper than the one kept replaces it and its cost is announced again
// (option::MINCOST) so that the owner's stages can prune. Needs a cost
// function.
class MinCostSink : public StopSink {
public:
    using StopSink::StopSink;
    bool put(GlobalState* state) override;
};

// Receives the trace ids of a path found by a liveness search and stops
// that search.
class TraceStopSink : public pipeline::PureSink<std::pair<int, int>> {
public:
    // `owner` must outlive the sink.
    explicit TraceStopSink(pipeline::Connectable* owner) : owner_(owner) {}

    // Stores both ids, marks the path found and sets option::STOP on the
    // owner. True.
    bool put(std::pair<int, int>* ids) override;

    int getFirst() const { return first_; }
    int getSecond() const { return second_; }
    bool isFound() const { return found_; }

private:
    int first_ = -1;
    int second_ = -1;
    pipeline::Connectable* owner_;
    bool found_ = false;
};

#endif
