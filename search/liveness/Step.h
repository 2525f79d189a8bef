#ifndef SEARCH_LIVENESS_STEP_H
#define SEARCH_LIVENESS_STEP_H

class GlobalState;
class Transition;

// A state of the liveness search with the edges that led to it, copied by
// value. An edge array of at most one edge is kept inline; a longer one in
// a heap copy the step owns. The state is not owned: whoever holds the
// step decides when it goes back to its pool.
class Step {
public:
    // No state, no edges.
    Step() = default;
    // Copies the null-terminated edge array (null counts as empty).
    Step(GlobalState* state, const Transition* const* edges);
    Step(const Step& other);
    Step& operator=(const Step& other);
    // Take the other's edges over without allocating; it keeps its state
    // and is left with no edges.
    Step(Step&& other) noexcept;
    Step& operator=(Step&& other) noexcept;
    ~Step();

    GlobalState* getState() const { return state_; }
    // Null-terminated; never null.
    const Transition* const* getTransitions() const { return heap_ ? heap_ : inline_; }

private:
    void assign(GlobalState* state, const Transition* const* edges);

    GlobalState* state_ = nullptr;
    const Transition* inline_[2] = {nullptr, nullptr};
    const Transition** heap_ = nullptr;
};

#endif
