#ifndef SEARCH_TRACE_STEP_TRANSITION_FILTER_H
#define SEARCH_TRACE_STEP_TRANSITION_FILTER_H

#include "search/successor/TransitionFilter.h"

#include <vector>

// The transition stage of a replay: of the transitions enabled in a state
// (the enumeration of AbstractTransitionFilter), only the one made of the
// edges of the wanted step goes downstream, whatever their order in the
// step; it goes on with its edges in the enumeration's order (sender
// first, receivers by process). A state in which the step's edges are no
// enabled transition (a false data guard, an edge leaving another
// location, an uncommitted process while another is committed, a missing
// partner or broadcast receiver) is released and put answers false;
// otherwise put answers the downstream result. The empty step takes no
// edge: the state goes on as it is.
//
// Settings and start as for AbstractTransitionFilter. Not re-entrant.
class StepTransitionFilter : public AbstractTransitionFilter {
public:
    // The null-terminated step that put looks for; borrowed until the step
    // is set again.
    void setStep(const Transition* const* step);
    bool put(GlobalState* state) override;

protected:
    void handle(GlobalState* state, const Transition* const* edges) override;

private:
    bool inStep(const Transition* edge) const;

    const Transition* const* step_ = nullptr;
    size_t stepLength_ = 0;
    // The matching transition of the put in progress; empty while none.
    std::vector<const Transition*> found_;
};

#endif
