/*
 * Holds a state pointer with its own null-terminated copy of an edge array: zero or one edge sit
 * in the two-slot inline array, whose second slot always stays null, and longer arrays are copied
 * to the heap with a trailing null. Copies rebuild through assign; moves take the heap copy over.
 */
#include "search/liveness/Step.h"

#include <cstddef>
#include <utility>

Step::Step(GlobalState* state, const Transition* const* edges) { assign(state, edges); }

Step::Step(const Step& other) { assign(other.state_, other.getTransitions()); }

Step& Step::operator=(const Step& other)
{
    if (this != &other) {
        // The old heap copy is detached before assign and freed only once the new copy is built.
        const Transition** old = heap_;
        heap_ = nullptr;
        assign(other.state_, other.getTransitions());
        delete[] old;
    }
    return *this;
}

Step::Step(Step&& other) noexcept
    : state_(other.state_), inline_{other.inline_[0], other.inline_[1]}, heap_(std::exchange(other.heap_, nullptr))
{
}

Step& Step::operator=(Step&& other) noexcept
{
    if (this != &other) {
        delete[] heap_;
        state_ = other.state_;
        inline_[0] = other.inline_[0];
        inline_[1] = other.inline_[1];
        heap_ = std::exchange(other.heap_, nullptr);
    }
    return *this;
}

Step::~Step() { delete[] heap_; }

void Step::assign(GlobalState* state, const Transition* const* edges)
{
    state_ = state;
    size_t count = 0;
    while (edges && edges[count])
        ++count;
    inline_[0] = inline_[1] = nullptr;
    if (count <= 1) {
        inline_[0] = count ? edges[0] : nullptr;
        return;
    }
    heap_ = new const Transition*[count + 1];
    for (size_t i = 0; i < count; ++i)
        heap_[i] = edges[i];
    heap_[count] = nullptr;
}
