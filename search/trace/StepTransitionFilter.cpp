#include "search/trace/StepTransitionFilter.h"

void StepTransitionFilter::setStep(const Transition* const* step)
{
    step_ = step;
    stepLength_ = 0;
    while (step_[stepLength_])
        ++stepLength_;
}

bool StepTransitionFilter::put(GlobalState* state)
{
    if (stepLength_ == 0) {
        static const Transition* const noEdges[] = {nullptr};
        Succ pair{state, noEdges};
        return next->put(&pair);
    }
    found_.clear();
    try {
        generateTransitions(state);
    } catch (...) {
        state->release();
        throw;
    }
    if (found_.empty()) {
        state->release();
        return false;
    }
    Succ pair{state, found_.data()};
    return next->put(&pair);
}

bool StepTransitionFilter::inStep(const Transition* edge) const
{
    for (size_t k = 0; k < stepLength_; ++k) {
        if (step_[k] == edge)
            return true;
    }
    return false;
}

// The edges of an enumerated transition belong to distinct processes, so
// one of the step's length whose every edge is in the step is the step
// reordered.
void StepTransitionFilter::handle(GlobalState*, const Transition* const* edges)
{
    if (!found_.empty())
        return;
    size_t length = 0;
    for (; edges[length]; ++length) {
        if (length == stepLength_ || !inStep(edges[length]))
            return;
    }
    if (length == stepLength_)
        found_.assign(edges, edges + length + 1);
}
