#ifndef SEARCH_PIPELINE_PURE_SINK_H
#define SEARCH_PIPELINE_PURE_SINK_H

#include "search/pipeline/Connectable.h"
#include "search/pipeline/Sink.h"

namespace pipeline {

// A stage that only receives: the end of a chain.
template <class T>
class PureSink : public Connectable, public Sink<T> {
public:
    bool put(T* element) override = 0;
};

} // namespace pipeline

#endif
