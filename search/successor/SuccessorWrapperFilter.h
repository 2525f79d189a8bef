#ifndef SEARCH_SUCCESSOR_SUCCESSOR_WRAPPER_FILTER_H
#define SEARCH_SUCCESSOR_SUCCESSOR_WRAPPER_FILTER_H

#include "model/GlobalState.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/pipeline/Filter.h"
#include "search/successor/Succ.h"

// Lets a stage on plain states sit in a chain of Succ pairs: the pair's
// state goes through the wrapped stage, and every state it emits leaves
// with the pair's edges, one pair after the other. The wrapper owns the
// wrapped stage; start, finish and setProperty reach it.
class SUCCESSORWrapperFilter : public pipeline::CompoundFilter<Succ, Succ> {
public:
    // `wrapped` must not be null; it is connected to the wrapper.
    explicit SUCCESSORWrapperFilter(pipeline::Filter<GlobalState, GlobalState>* wrapped);

    // The wrapped stage's result for the pair's state.
    bool put(Succ* pair) override;

private:
    // Puts the pair in progress downstream with `state` as its state.
    bool rewrap(GlobalState* state);

    pipeline::Filter<GlobalState, GlobalState>* wrapped_;
    Succ* current_ = nullptr;
};

// A new wrapper around `wrapped` (see the constructor).
pipeline::Connectable* createSUCCESSORWrapperFilter(pipeline::Filter<GlobalState, GlobalState>* wrapped);

#endif
