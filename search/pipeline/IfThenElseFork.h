#ifndef SEARCH_PIPELINE_IF_THEN_ELSE_FORK_H
#define SEARCH_PIPELINE_IF_THEN_ELSE_FORK_H

#include "search/pipeline/IfThenFork.h"

namespace pipeline {

// Sends each element to `then` when the predicate answers true, otherwise
// to `otherwise`. The predicate and both branches must be set before the
// first put.
template <class T>
class IfThenElseFork : public IfThenFork<T> {
public:
    // The branch's result is the fork's; the chosen branch owns the element.
    // When the predicate fails, `otherwise` gets the element and the
    // exception passes.
    bool put(T* element) override
    {
        bool chosen;
        try {
            chosen = this->predicate->put(element);
        } catch (...) {
            otherwise->put(element);
            throw;
        }
        return (chosen ? then : otherwise)->put(element);
    }

    void setThen(Sink<T>* sink) { then = sink; }
    void setOtherwise(Sink<T>* sink) { otherwise = sink; }

protected:
    Sink<T>* then = nullptr;
    Sink<T>* otherwise = nullptr;
};

} // namespace pipeline

#endif
