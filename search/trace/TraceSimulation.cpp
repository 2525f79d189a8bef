/*
 * Keeps the states a stage chain delivers in a list and, on each step, feeds every kept state back
 * into the chain's head under the trace's current edges, so the list holds the states reached by
 * the steps replayed so far; collect is the chain's sink.
 */
#include "search/trace/TraceSimulation.h"

#include "base/Exceptions.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"

#include <memory>

TraceSimulation::TraceSimulation(TraceHandle trace, base::Handle<System> system, const GlobalState* start,
                                 const FilterConfiguration& configuration)
    : trace_(std::move(trace)), system_(std::move(system))
{
    trace_->first();
    std::unique_ptr<pipeline::Filter<Succ, Succ>> successor(
        configuration.createAs<pipeline::Filter<Succ, Succ>>(role::NEW_SUCCESSOR_FILTER));
    std::unique_ptr<pipeline::Filter<GlobalState, GlobalState>> delay(
        configuration.createAs<pipeline::Filter<GlobalState, GlobalState>>(role::DELAY_FILTER));
    if (!successor || !delay)
        throw Bug("A trace needs a successor and a delay stage");
    auto* adapter = new pipeline::FunctionToSinkAdapter<TraceSimulation, GlobalState>(this, &TraceSimulation::collect);
    stages_.add(adapter);
    auto* toState = new SuccessorToGlobalStateFilter;
    stages_.add(toState);
    pipeline::Filter<Succ, Succ>* successorStage = successor.release();
    stages_.add(successorStage);
    pipeline::Filter<GlobalState, GlobalState>* delayStage = delay.release();
    stages_.add(delayStage);
    transitions_ = new StepTransitionFilter;
    stages_.add(transitions_);
    // Each stage passes on to the next one connected here: edge filter, successor stage,
    // conversion to states, delay, then collect.
    transitions_->connect(successorStage);
    successorStage->connect(toState);
    toState->connect(delayStage);
    delayStage->connect(adapter);
    stages_.setProperty(option::SYSTEM, system_.get());
    stages_.start();
    // The start state enters at the delay stage, not at the head, so the first current state is
    // the delayed start with no edge taken.
    delayStage->put(start->clone());
}

TraceSimulation::~TraceSimulation()
{
    for (GlobalState* state : states_)
        state->release();
}

GlobalState* TraceSimulation::getState() const { return states_.empty() ? nullptr : states_.front(); }

bool TraceSimulation::atEnd() { return trace_->atEnd() || states_.empty(); }

const Transition* const* TraceSimulation::step()
{
    const Transition* const* edges = trace_->current();
    transitions_->setStep(edges);
    // The count is read once, so states are expanded from the front and any that collect appends
    // at the back meanwhile wait for the next step; with A and B kept, both are put and the list
    // then holds only what they reached.
    for (size_t remembered = states_.size(); remembered > 0; --remembered) {
        GlobalState* state = states_.front();
        states_.pop_front();
        transitions_->put(state);
    }
    trace_->next();
    return edges;
}

bool TraceSimulation::collect(GlobalState* state)
{
    try {
        states_.push_back(state);
    } catch (...) {
        state->release();
        throw;
    }
    return true;
}
