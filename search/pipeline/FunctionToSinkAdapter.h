#ifndef SEARCH_PIPELINE_FUNCTION_TO_SINK_ADAPTER_H
#define SEARCH_PIPELINE_FUNCTION_TO_SINK_ADAPTER_H

#include "search/pipeline/PureSink.h"

namespace pipeline {

// A sink that calls a member operation of an owner object, so that an
// inner chain can end in its compound stage. The owner must outlive the
// adapter.
template <class F, class T>
class FunctionToSinkAdapter : public PureSink<T> {
public:
    using Operation = bool (F::*)(T*);

    FunctionToSinkAdapter(F* owner, Operation operation) : owner_(owner), operation_(operation) {}

    // The bound operation's result; a virtual operation reaches the
    // owner's own override.
    bool put(T* element) override { return (owner_->*operation_)(element); }

private:
    F* owner_;
    Operation operation_;
};

} // namespace pipeline

#endif
