#ifndef SEARCH_SUCCESSOR_PRIORITY_TRANSITION_FILTER_H
#define SEARCH_SUCCESSOR_PRIORITY_TRANSITION_FILTER_H

#include "search/successor/TransitionFilter.h"

#include <vector>

// Whether every clock guard of the transition's edges holds on the state,
// applied in order (each cuts the zone); false at the first that fails or
// cannot be evaluated.
bool isEnabled(const PrioritisedTransition& transition, GlobalState* state);

// Takes a transition only from the part of the zone where no transition of
// higher priority is enabled. The collected transitions are taken by
// descending priority (equal priorities in enumeration order); for each run
// of equal priority the state's zone minus the zones already covered is
// split into zones, and every transition of the run is tried on a copy of
// the state's discrete part with each of them: where it is enabled the copy
// (its zone cut by the guards) is emitted and its zone covered, otherwise
// the copy is released. Transitions of equal priority do not block each
// other. The source state is released at the end. Not registered under any
// role.
class PriorityTransitionFilter : public CollectingTransitionFilter {
protected:
    void select(GlobalState* state) override;
    // Puts the pair downstream.
    virtual void emit(GlobalState* state, const Transition* const* edges);
};

// The priority selection, with the emitted pairs put downstream in the
// shuffled order of RandomTransitionFilter once the selection is complete.
class RandomPriorityTransitionFilter : public PriorityTransitionFilter {
protected:
    void select(GlobalState* state) override;
    // Keeps the pair for the shuffle.
    void emit(GlobalState* state, const Transition* const* edges) override;

private:
    // The pairs of the select call in progress.
    std::vector<Succ>* gathered_ = nullptr;
};

#endif
