/*
 * Builds the stage chain from the configuration and drives the depth-first search. The start state
 * goes straight to the restricted-delay stage; each later expansion is a state taken from the
 * depth-first buffer and put into the transition stage. The repeater hands every piece to the
 * detectors and the buffer.
 */
#include "search/liveness/LivenessChecker.h"

#include "base/Exceptions.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/storage/PassedList.h"
#include "search/successor/SuccessorWrapperFilter.h"

#include <memory>

namespace {

// The edge list of the start state, which no edge reached: only the terminating null.
const Transition* const noEdges[] = {nullptr};

} // namespace

LivenessChecker::LivenessChecker(const FilterConfiguration& configuration)
    : front_(new FrontStack)
{
    transitions_ = configuration.createAs<pipeline::Filter<GlobalState, Succ>>(role::NEW_TRANSITION_FILTER);
    if (!transitions_)
        throw Bug("The configuration has no transition stage.");
    collection.add(transitions_);
    // Each stage is owned here until the collection takes it, so that a
    // failed allocation on the way deletes the ones made.
    std::unique_ptr<pipeline::Filter<Succ, Succ>> successors(
        configuration.createAs<pipeline::Filter<Succ, Succ>>(role::NEW_SUCCESSOR_FILTER));
    std::unique_ptr<pipeline::Filter<Succ, Succ>> traces(
        configuration.createAs<pipeline::Filter<Succ, Succ>>(role::TRACESTORE_FILTER));
    std::unique_ptr<pipeline::Filter<GlobalState, GlobalState>> normalisation(
        configuration.createAs<pipeline::Filter<GlobalState, GlobalState>>(role::NORMALISATION_FILTER));
    std::unique_ptr<BackFrontFilter> backFront(new BackFrontFilter(front_));
    std::unique_ptr<RestrictedDelayFilter> restrictedDelay(new RestrictedDelayFilter);
    std::unique_ptr<LoopDetector> loopDetector(new LoopDetector(front_));
    std::unique_ptr<DeadlockDetector> deadlockDetector(new DeadlockDetector);
    std::unique_ptr<UnboundednessDetector> unboundednessDetector(new UnboundednessDetector);
    std::unique_ptr<pipeline::Repeater<Succ>> repeater(new pipeline::Repeater<Succ>);
    backFront_ = backFront.get();
    restrictedDelay_ = restrictedDelay.get();
    loopDetector_ = loopDetector.get();
    deadlockDetector_ = deadlockDetector.get();
    unboundednessDetector_ = unboundednessDetector.get();
    repeater_ = repeater.get();

    pipeline::Generator<Succ>* tail = transitions_;
    // The optional successor and trace stages follow the transition stage in that order; tail is
    // the last stage connected.
    for (std::unique_ptr<pipeline::Filter<Succ, Succ>>* stage : {&successors, &traces}) {
        if (!*stage)
            continue;
        pipeline::Filter<Succ, Succ>* owned = stage->release();
        collection.add(owned);
        tail->connect(owned);
        tail = owned;
    }
    collection.add(restrictedDelay.release());
    tail->connect(restrictedDelay_);
    if (normalisation) {
        // Normalisation works on plain states, so a wrapper lets it take successor pairs.
        auto* wrapper = new SUCCESSORWrapperFilter(normalisation.release());
        collection.add(wrapper);
        restrictedDelay_->connect(wrapper);
        wrapper->connect(repeater_);
    } else {
        restrictedDelay_->connect(repeater_);
    }
    collection.add(repeater.release());
    collection.add(loopDetector.release());
    collection.add(deadlockDetector.release());
    collection.add(unboundednessDetector.release());
    collection.add(backFront.release());
    repeater_->connect(unboundednessDetector_);
    repeater_->connect(deadlockDetector_);
    repeater_->connect(loopDetector_);
    repeater_->connect(backFront_);
    // The depth-first buffer is linked to the loop detector as its loop test.
    backFront_->connectLoopTest(loopDetector_);
}

void LivenessChecker::start()
{
    // Only the detectors write to the output, which is set by the time start runs.
    unboundednessDetector_->connect(next);
    deadlockDetector_->connect(next);
    loopDetector_->connect(next);
    collection.start();
}

void LivenessChecker::setProperty(const char* key, void* value)
{
    collection.setProperty(key, value);
    if (key == option::STOP) {
        stopped_ = true;
    } else if (key == option::EXPRESSION) {
        // Passed states found under the previous property are dropped.
        backFront_->clearPassed();
    } else if (key == option::PASSEDLISTFACTORY) {
        auto factory = reinterpret_cast<PassedList* (*)()>(value);
        if (PassedList* passed = factory ? factory() : nullptr) {
            collection.add(passed);
            // Recurses so that every stage gets the new list through the collection, which owns
            // it.
            setProperty(option::PASSEDLIST, passed);
        }
    }
}

bool LivenessChecker::put(GlobalState* state)
{
    // A stop left over from the previous search must not end this one.
    stopped_ = false;
    backFront_->discardPending();
    // The clone goes to the restricted-delay stage, which releases it after putting its pieces;
    // the transition stage is skipped because no edge reached the start state.
    Succ first{state->clone(), noEdges};
    restrictedDelay_->put(&first);
    Step step;
    // Each expansion puts a clone of the buffered state; the loop ends when the buffer is empty or
    // the output has set option::STOP.
    while (!stopped_ && backFront_->get(&step))
        transitions_->put(step.getState()->clone());
    return true;
}

LivenessChecker* createLivenessChecker(const FilterConfiguration& configuration)
{
    return new LivenessChecker(configuration);
}
