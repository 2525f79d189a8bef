#ifndef SEARCH_REACHABILITY_COLLECT_SUCCESSOR_SINK_H
#define SEARCH_REACHABILITY_COLLECT_SUCCESSOR_SINK_H

#include "model/state/GlobalState.h"
#include "search/pipeline/Sink.h"
#include "search/successor/Succ.h"

#include <list>
#include <utility>
#include <vector>

class Transition;

// A state with the edges of the transition enabled in it.
using CollectedSuccessor = std::pair<GlobalState*, std::vector<const Transition*>>;

// Collects the enabled transitions of a state, each with the part of the
// state in which it is enabled, into the caller's list.
class CollectSuccessorSink : public pipeline::Sink<Succ> {
public:
    // `out` must outlive the sink.
    explicit CollectSuccessorSink(std::list<CollectedSuccessor>& out) : out_(out) {}

    // Appends the pair's state and a copy of its edges; the state passes to
    // the owner of the list. True. When memory is exhausted the state goes
    // back to its pool and std::bad_alloc passes.
    bool put(Succ* pair) override
    {
        try {
            std::vector<const Transition*> edges;
            for (const Transition* const* edge = pair->second; *edge; ++edge)
                edges.push_back(*edge);
            out_.emplace_back(pair->first, std::move(edges));
        } catch (...) {
            pair->first->release();
            throw;
        }
        return true;
    }

private:
    std::list<CollectedSuccessor>& out_;
};

#endif
