#ifndef SEARCH_SORTING_FILTER_H
#define SEARCH_SORTING_FILTER_H

#include "model/state/GlobalState.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/pipeline/ObservableFilter.h"

#include <map>

// Reorders the successors of one state by a cost key. As a stage it
// buffers every state put into it; as the observer of the stage that
// computes those successors it flushes them, by descending key and, among
// equal keys, the most recently buffered first, when the observed put
// returns. The key function comes with the key option::PRUNING; without
// one the stage passes every state straight on.
class SortingFilter : public pipeline::AbstractFilter<GlobalState, GlobalState>,
                      public pipeline::ObservableFilter<GlobalState>::Observer {
public:
    void setProperty(const char* key, void* value) override;

    // Buffers the state (true: whether it is new is not known yet); without
    // a key function, the downstream result of passing it on.
    bool put(GlobalState* state) override;

    // Lets every state through the observed stage.
    bool before(GlobalState* state) override;
    // Flushes the buffer downstream (results ignored) and returns `result`.
    bool after(bool result) override;

private:
    std::multimap<int, GlobalState*> buffer_;
    GlobalState::CostFunction keyFunction_ = nullptr;
};

// A new sorting stage with an empty buffer and no key function.
pipeline::Connectable* createSortingFilter();

#endif
