#ifndef SEARCH_PIPELINE_PURE_SOURCE_H
#define SEARCH_PIPELINE_PURE_SOURCE_H

#include "search/pipeline/Connectable.h"
#include "search/pipeline/Source.h"

namespace pipeline {

// A stage that only hands out elements on request.
template <class T>
class PureSource : public Connectable, public Source<T> {
public:
    bool get(T* out) override = 0;
};

} // namespace pipeline

#endif
