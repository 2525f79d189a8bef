#ifndef SEARCH_PIPELINE_GENERATOR_H
#define SEARCH_PIPELINE_GENERATOR_H

#include "search/pipeline/Sink.h"

namespace pipeline {

// Pushes elements on into the sink connected to it.
template <class T>
class Generator {
public:
    virtual ~Generator() = default;
    // Makes `next` the sink of this generator, replacing the previous one
    // unless the stage says otherwise.
    virtual void connect(Sink<T>* next) = 0;
};

} // namespace pipeline

#endif
