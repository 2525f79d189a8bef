#ifndef SEARCH_LIVENESS_LIVENESS_CHECKER_H
#define SEARCH_LIVENESS_LIVENESS_CHECKER_H

#include "base/Handle.h"
#include "search/FilterConfiguration.h"
#include "search/liveness/BackFrontFilter.h"
#include "search/liveness/DeadlockDetector.h"
#include "search/liveness/FrontStack.h"
#include "search/liveness/LoopDetector.h"
#include "search/liveness/RestrictedDelayFilter.h"
#include "search/liveness/UnboundednessDetector.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/pipeline/Repeater.h"
#include "search/successor/Succ.h"

#include <utility>

// Searches depth-first from a state for a path on which the property
// (option::EXPRESSION) holds forever: a loop back to the current path, a
// deadlock or an unbounded delay, all inside the property. The first
// witness goes to the output as the pair (trace id where it starts, trace
// id where it ends); the output is expected to set option::STOP on the
// checker, which ends the search after the current expansion.
//
// Successors run: transition stage -> successor stage -> trace stage ->
// restricted delay -> normalisation -> every detector and the depth-first
// buffer. The stages come from the configuration's roles
// "new-transition-filter" (required), "new-successor-filter",
// "tracestore-filter" and "normalisation-filter" (each left out when the
// configuration has none).
//
// Settings reach every stage first. Then option::STOP sets the stop flag;
// option::EXPRESSION forgets the passed states; option::PASSEDLISTFACTORY
// (a PassedList* (*)()) makes the passed list, which the checker owns and
// hands to its stages as option::PASSEDLIST. The diagram library must be
// started before the first put (see DeadlockDetector).
class LivenessChecker : public pipeline::CompoundFilter<GlobalState, std::pair<int, int>> {
public:
    // Throws Bug when the configuration makes no transition stage.
    explicit LivenessChecker(const FilterConfiguration& configuration);

    // Connects the detectors to the output, then starts every stage.
    void start() override;
    void setProperty(const char* key, void* value) override;
    // Searches from a clone of the state (borrowed); states left over by a
    // stopped earlier search are released first. True.
    bool put(GlobalState* state) override;

private:
    base::Handle<FrontStack> front_;
    bool stopped_ = false;
    BackFrontFilter* backFront_;
    pipeline::Filter<GlobalState, Succ>* transitions_;
    RestrictedDelayFilter* restrictedDelay_;
    LoopDetector* loopDetector_;
    DeadlockDetector* deadlockDetector_;
    UnboundednessDetector* unboundednessDetector_;
    pipeline::Repeater<Succ>* repeater_;
};

// A new LivenessChecker over the configuration.
LivenessChecker* createLivenessChecker(const FilterConfiguration& configuration);

#endif
