#include "search/liveness/LivenessChecker.h"

#include "base/Exceptions.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/storage/PassedList.h"
#include "search/successor/SuccessorWrapperFilter.h"

namespace {

const Transition* const noEdges[] = {nullptr};

} // namespace

LivenessChecker::LivenessChecker(const FilterConfiguration& configuration)
    : front_(new FrontStack)
{
    transitions_ = configuration.createAs<pipeline::Filter<GlobalState, Succ>>(role::NEW_TRANSITION_FILTER);
    if (!transitions_)
        throw Bug("The configuration has no transition stage.");
    collection.add(transitions_);
    auto* successors = configuration.createAs<pipeline::Filter<Succ, Succ>>(role::NEW_SUCCESSOR_FILTER);
    auto* traces = configuration.createAs<pipeline::Filter<Succ, Succ>>(role::TRACESTORE_FILTER);
    auto* normalisation = configuration.createAs<pipeline::Filter<GlobalState, GlobalState>>(role::NORMALISATION_FILTER);
    backFront_ = new BackFrontFilter(front_);
    restrictedDelay_ = new RestrictedDelayFilter;
    loopDetector_ = new LoopDetector(front_);
    deadlockDetector_ = new DeadlockDetector;
    unboundednessDetector_ = new UnboundednessDetector;
    repeater_ = new pipeline::Repeater<Succ>;

    pipeline::Generator<Succ>* tail = transitions_;
    for (pipeline::Filter<Succ, Succ>* stage : {successors, traces}) {
        if (!stage)
            continue;
        collection.add(stage);
        tail->connect(stage);
        tail = stage;
    }
    collection.add(restrictedDelay_);
    tail->connect(restrictedDelay_);
    if (normalisation) {
        auto* wrapper = new SUCCESSORWrapperFilter(normalisation);
        collection.add(wrapper);
        restrictedDelay_->connect(wrapper);
        wrapper->connect(repeater_);
    } else {
        restrictedDelay_->connect(repeater_);
    }
    collection.add(repeater_);
    collection.add(loopDetector_);
    collection.add(deadlockDetector_);
    collection.add(unboundednessDetector_);
    collection.add(backFront_);
    repeater_->connect(unboundednessDetector_);
    repeater_->connect(deadlockDetector_);
    repeater_->connect(loopDetector_);
    repeater_->connect(backFront_);
    backFront_->connectLoopTest(loopDetector_);
}

void LivenessChecker::start()
{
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
        backFront_->clearPassed();
    } else if (key == option::PASSEDLISTFACTORY) {
        auto factory = reinterpret_cast<PassedList* (*)()>(value);
        if (PassedList* passed = factory ? factory() : nullptr) {
            collection.add(passed);
            setProperty(option::PASSEDLIST, passed);
        }
    }
}

bool LivenessChecker::put(GlobalState* state)
{
    stopped_ = false;
    backFront_->discardPending();
    Succ first{state->clone(), noEdges};
    restrictedDelay_->put(&first);
    Step step;
    while (!stopped_ && backFront_->get(&step))
        transitions_->put(step.getState()->clone());
    return true;
}

LivenessChecker* createLivenessChecker(const FilterConfiguration& configuration)
{
    return new LivenessChecker(configuration);
}
