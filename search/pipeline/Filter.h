#ifndef SEARCH_PIPELINE_FILTER_H
#define SEARCH_PIPELINE_FILTER_H

#include "search/pipeline/Connectable.h"
#include "search/pipeline/Generator.h"
#include "search/pipeline/Sink.h"

namespace pipeline {

// A stage in the middle of a chain: receives elements of type A and pushes
// elements of type B on.
template <class A, class B>
class Filter : public Connectable, public Sink<A>, public Generator<B> {};

} // namespace pipeline

#endif
