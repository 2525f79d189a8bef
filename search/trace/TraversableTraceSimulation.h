#ifndef SEARCH_TRACE_TRAVERSABLE_TRACE_SIMULATION_H
#define SEARCH_TRACE_TRAVERSABLE_TRACE_SIMULATION_H

#include "base/Object.h"
#include "model/state/GlobalState.h"
#include "search/FilterConfiguration.h"
#include "search/trace/Trace.h"

#include <vector>

// Replays a whole trace at once, through the same stages as
// TraceSimulation, and keeps every state reached with the record it came
// from and the step that reached it. Record 0 is the delayed start state
// (source -1, the empty step); when the delay drops it there is no record.
class TraversableTraceSimulation : public base::Object {
public:
    // Runs the replay from a clone of the start state (borrowed), with the
    // start state's System. Throws Bug when the configuration lacks the
    // "new-successor-filter" or the "delay-filter" stage; failures of the
    // stages pass. Either way the states recorded so far are released.
    // The start state's System must outlive the simulation.
    TraversableTraceSimulation(TraceHandle trace, const GlobalState* start,
                               const FilterConfiguration& configuration);
    // Releases the recorded states.
    ~TraversableTraceSimulation() override;

    TraversableTraceSimulation(const TraversableTraceSimulation&) = delete;
    TraversableTraceSimulation& operator=(const TraversableTraceSimulation&) = delete;

    int size() const { return int(records_.size()); }
    // Of record i (0 <= i < size()): the state (borrowed), the index of the
    // record it was reached from (-1 for the start), and a copy of the
    // step's null-terminated edges.
    const GlobalState* getState(int i) const { return records_[size_t(i)].state; }
    int getSource(int i) const { return records_[size_t(i)].source; }
    const Transition* const* getStep(int i) const { return records_[size_t(i)].step.data(); }

private:
    struct Record {
        int source;
        std::vector<const Transition*> step;
        GlobalState* state;
    };

    void replay(const FilterConfiguration& configuration, const GlobalState* start);
    // Records a state reached from the record being expanded.
    bool collect(GlobalState* state);
    void releaseStates();

    TraceHandle trace_;
    std::vector<Record> records_;
    // The record being expanded, -1 for the start, and the current step.
    int expanding_ = -1;
    std::vector<const Transition*> currentStep_{nullptr};
};

#endif
