#include "search/successor/SuccessorWrapperFilter.h"

#include "search/pipeline/FunctionToSinkAdapter.h"

SUCCESSORWrapperFilter::SUCCESSORWrapperFilter(pipeline::Filter<GlobalState, GlobalState>* wrapped)
    : wrapped_(wrapped)
{
    collection.add(wrapped);
    auto* adapter =
        new pipeline::FunctionToSinkAdapter<SUCCESSORWrapperFilter, GlobalState>(this, &SUCCESSORWrapperFilter::rewrap);
    collection.add(adapter);
    wrapped->connect(adapter);
}

bool SUCCESSORWrapperFilter::put(Succ* pair)
{
    // Kept per call, so that a pair put back into the wrapper from
    // downstream does not take the place of this one.
    Succ* outer = current_;
    current_ = pair;
    bool result;
    try {
        result = wrapped_->put(pair->first);
    } catch (...) {
        current_ = outer;
        throw;
    }
    current_ = outer;
    return result;
}

bool SUCCESSORWrapperFilter::rewrap(GlobalState* state)
{
    current_->first = state;
    return next->put(current_);
}

pipeline::Connectable* createSUCCESSORWrapperFilter(pipeline::Filter<GlobalState, GlobalState>* wrapped)
{
    return new SUCCESSORWrapperFilter(wrapped);
}
