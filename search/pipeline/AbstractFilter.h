#ifndef SEARCH_PIPELINE_ABSTRACT_FILTER_H
#define SEARCH_PIPELINE_ABSTRACT_FILTER_H

#include "search/pipeline/Filter.h"

namespace pipeline {

// A filter with one downstream sink, `next`, null until connected.
template <class A, class B>
class AbstractFilter : public Filter<A, B> {
public:
    // Stores `sink` as next, replacing the previous one.
    void connect(Sink<B>* sink) override { next = sink; }
    bool put(A* element) override = 0;

protected:
    Sink<B>* next = nullptr;
};

} // namespace pipeline

#endif
