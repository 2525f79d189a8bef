/*
 * Runs the whole trace through a stage chain built inside replay, appending each state the chain
 * delivers to records_ with the index of the record being expanded and a copy of the current step.
 * Each trace step expands only the records the step before added, and the chain is gone once
 * replay returns, so the accessors read records_ alone.
 */
#include "search/trace/TraversableTraceSimulation.h"

#include "base/Exceptions.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/Filter.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/successor/Succ.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"
#include "search/trace/StepTransitionFilter.h"

#include <memory>

TraversableTraceSimulation::TraversableTraceSimulation(TraceHandle trace, const GlobalState* start,
                                                       const FilterConfiguration& configuration)
    : trace_(std::move(trace))
{
    // A throwing constructor leaves the destructor unrun, so the states recorded so far are
    // released here before the failure passes on.
    try {
        replay(configuration, start);
    } catch (...) {
        releaseStates();
        throw;
    }
}

TraversableTraceSimulation::~TraversableTraceSimulation() { releaseStates(); }

void TraversableTraceSimulation::replay(const FilterConfiguration& configuration, const GlobalState* start)
{
    std::unique_ptr<pipeline::Filter<Succ, Succ>> successorOwned(
        configuration.createAs<pipeline::Filter<Succ, Succ>>(role::NEW_SUCCESSOR_FILTER));
    std::unique_ptr<pipeline::Filter<GlobalState, GlobalState>> delayOwned(
        configuration.createAs<pipeline::Filter<GlobalState, GlobalState>>(role::DELAY_FILTER));
    if (!successorOwned || !delayOwned)
        throw Bug("A trace needs a successor and a delay stage");

    pipeline::ConnectableCollection stages;
    auto* adapter = new pipeline::FunctionToSinkAdapter<TraversableTraceSimulation, GlobalState>(
        this, &TraversableTraceSimulation::collect);
    stages.add(adapter);
    auto* toState = new SuccessorToGlobalStateFilter;
    stages.add(toState);
    pipeline::Filter<GlobalState, GlobalState>* delay = delayOwned.release();
    stages.add(delay);
    pipeline::Filter<Succ, Succ>* successor = successorOwned.release();
    stages.add(successor);
    auto* transitions = new StepTransitionFilter;
    stages.add(transitions);
    transitions->connect(successor);
    successor->connect(toState);
    toState->connect(delay);
    delay->connect(adapter);
    stages.setProperty(option::SYSTEM, start->getOwner());
    stages.start();

    // Put while expanding_ is still -1 and currentStep_ the empty step, so a start state the delay
    // keeps becomes record 0 with source -1.
    delay->put(start->clone());
    trace_->first();
    int expanded = 0;
    while (!trace_->atEnd()) {
        const Transition* const* edges = trace_->current();
        // The step is copied with its null, so each record that collect makes keeps edges of its
        // own after the trace moves on.
        currentStep_.clear();
        for (; *edges; ++edges)
            currentStep_.push_back(*edges);
        currentStep_.push_back(nullptr);
        transitions->setStep(currentStep_.data());
        // The first step expands records [0, 1) and may yield records 1 and 2; the second then
        // runs with expanded 1 and count 3 and expands records 1 and 2.
        const int count = size();
        for (expanding_ = expanded; expanding_ < count; ++expanding_)
            transitions->put(records_[size_t(expanding_)].state->clone());
        expanded = count;
        trace_->next();
    }
}

bool TraversableTraceSimulation::collect(GlobalState* state)
{
    records_.push_back(Record{expanding_, currentStep_, state});
    return true;
}

void TraversableTraceSimulation::releaseStates()
{
    for (Record& record : records_)
        record.state->release();
    records_.clear();
}
