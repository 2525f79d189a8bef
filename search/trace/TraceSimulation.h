#ifndef SEARCH_TRACE_TRACE_SIMULATION_H
#define SEARCH_TRACE_TRACE_SIMULATION_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/FilterConfiguration.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/Filter.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/trace/StepTransitionFilter.h"
#include "search/trace/Trace.h"

#include <list>

// Replays a trace one step at a time from a start state, through a
// transition stage that takes only the step's edges, the configuration's
// successor stage, the store-flag decision and its delay stage (no
// extrapolation): the current states after a step are the states reached
// from the previous ones along the step's edges, each delayed and cut by
// the invariants. A step whose edges are not one of the transitions
// enabled in a state (StepTransitionFilter) leads nowhere from it.
class TraceSimulation : public base::Object {
public:
    // Moves the trace to its first step, builds the chain with the
    // configuration's "new-successor-filter" and "delay-filter" roles,
    // gives it the system and starts it, then delays a clone of the start
    // state (borrowed; a state of the system) into the first current state,
    // or none when the delay drops it. Throws Bug, nothing kept, when the
    // configuration lacks either stage.
    TraceSimulation(TraceHandle trace, base::Handle<System> system, const GlobalState* start,
                    const FilterConfiguration& configuration);
    // Releases the current states.
    ~TraceSimulation() override;

    TraceSimulation(const TraceSimulation&) = delete;
    TraceSimulation& operator=(const TraceSimulation&) = delete;

    // The first current state (borrowed, valid until the next step), null
    // when there is none.
    GlobalState* getState() const;
    // The trace is at its end or no state is current.
    bool atEnd();
    // Replays the trace's current step from every current state and moves
    // the trace on; returns the step's edges, valid until the trace is read
    // again. Only when atEnd is false. Failures of the stages pass.
    const Transition* const* step();

private:
    // Keeps a state that came out of the chain.
    bool collect(GlobalState* state);

    TraceHandle trace_;
    base::Handle<System> system_;
    pipeline::ConnectableCollection stages_;
    StepTransitionFilter* transitions_ = nullptr;
    std::list<GlobalState*> states_;
};

using TraceSimulationHandle = base::Handle<TraceSimulation>;

#endif
