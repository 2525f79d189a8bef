#ifndef SEARCH_PIPELINE_IF_THEN_FORK_H
#define SEARCH_PIPELINE_IF_THEN_FORK_H

#include "search/pipeline/Filter.h"

namespace pipeline {

// A stage that asks a predicate where each element goes. The predicate is
// the sink given to connect; it only borrows the element it is asked about.
template <class T>
class IfThenFork : public Filter<T, T> {
public:
    bool put(T* element) override = 0;
    // Stores `sink` as the predicate, replacing the previous one.
    void connect(Sink<T>* sink) override { predicate = sink; }

protected:
    Sink<T>* predicate = nullptr;
};

} // namespace pipeline

#endif
