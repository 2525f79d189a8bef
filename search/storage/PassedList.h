#ifndef SEARCH_STORAGE_PASSED_LIST_H
#define SEARCH_STORAGE_PASSED_LIST_H

#include "model/state/GlobalState.h"
#include "search/pipeline/PureSink.h"

// The explored states of a search. put borrows the state (it neither
// keeps nor releases it) and answers whether it was not yet in the list.
// start comes before the first put.
class PassedList : public pipeline::PureSink<GlobalState> {
public:
    // Forgets every state.
    virtual void clear() = 0;
    bool put(GlobalState* state) override = 0;
};

#endif
