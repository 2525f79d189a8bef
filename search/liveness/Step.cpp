#include "search/liveness/Step.h"

#include <cstddef>

Step::Step(GlobalState* state, const Transition* const* edges) { assign(state, edges); }

Step::Step(const Step& other) { assign(other.state_, other.getTransitions()); }

Step& Step::operator=(const Step& other)
{
    if (this != &other) {
        const Transition** old = heap_;
        heap_ = nullptr;
        assign(other.state_, other.getTransitions());
        delete[] old;
    }
    return *this;
}

Step::Step(Step&& other) noexcept { take(other); }

Step& Step::operator=(Step&& other) noexcept
{
    if (this != &other) {
        delete[] heap_;
        take(other);
    }
    return *this;
}

Step::~Step() { delete[] heap_; }

void Step::take(Step& other)
{
    state_ = other.state_;
    inline_[0] = other.inline_[0];
    inline_[1] = other.inline_[1];
    heap_ = other.heap_;
    other.state_ = nullptr;
    other.inline_[0] = other.inline_[1] = nullptr;
    other.heap_ = nullptr;
}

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
