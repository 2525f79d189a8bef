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
    bool put(T* element) override
    {
        Sink<T>* branch = this->predicate->put(element) ? then : otherwise;
        return branch->put(element);
    }

    void setThen(Sink<T>* sink) { then = sink; }
    void setOtherwise(Sink<T>* sink) { otherwise = sink; }

protected:
    Sink<T>* then = nullptr;
    Sink<T>* otherwise = nullptr;
};

} // namespace pipeline

#endif
