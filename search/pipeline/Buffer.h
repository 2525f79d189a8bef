#ifndef SEARCH_PIPELINE_BUFFER_H
#define SEARCH_PIPELINE_BUFFER_H

#include "search/pipeline/Connectable.h"
#include "search/pipeline/Sink.h"
#include "search/pipeline/Source.h"

namespace pipeline {

// A stage that receives elements of type A and hands out elements of type
// B later; the order in which they come out is the subclass's.
template <class A, class B>
class Buffer : public Connectable, public Sink<A>, public Source<B> {
public:
    bool put(A* element) override = 0;
    bool get(B* out) override = 0;
};

} // namespace pipeline

#endif
