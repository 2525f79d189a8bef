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
    // As put, for a state that goes onto the search's current path: a state
    // that only states still on the path cover is new (they may yet lead
    // elsewhere), and the state itself covers nothing until
    // leavePath(*entry). *entry is null when there is nothing to leave.
    virtual bool putOnPath(GlobalState* state, const void** entry)
    {
        *entry = nullptr;
        return put(state);
    }
    // The state of putOnPath's entry has left the path: from now on it
    // covers like any other. entry is not null.
    virtual void leavePath(const void*) {}
};

#endif
