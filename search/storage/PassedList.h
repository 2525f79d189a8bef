#ifndef SEARCH_STORAGE_PASSED_LIST_H
#define SEARCH_STORAGE_PASSED_LIST_H

#include "model/state/GlobalState.h"
#include "search/pipeline/PureSink.h"

// The explored states of a search. put borrows the state (it neither
// keeps nor releases it) and answers whether it was not yet in the list.
// start comes before the first put.
//
// The liveness search puts the states of its current path through
// putOnPath. A list over a state set (SimplePassedList) keeps the front
// rule there: a state that only states still on the path cover is new
// (they may yet lead elsewhere), and the state covers nothing until it
// leaves the path. The bit-state list does not: putOnPath is put, and a
// state covers at once; as it only recognises a state it takes for the
// same one, and the loop test closes every path that meets a state of
// its own again, nothing is lost but what hash collisions lose anyway.
class PassedList : public pipeline::PureSink<GlobalState> {
public:
    // Forgets every state.
    virtual void clear() = 0;
    bool put(GlobalState* state) override = 0;
    // As put, for a state that goes onto the search's current path; *entry
    // is what to pass to leavePath when it leaves the path, null when
    // there is nothing to leave (always so here and where the state is
    // not new). *widened tells whether the list widened the new state's
    // zone beyond the one offered (a convex hull). Lists that keep the
    // front rule override both.
    virtual bool putOnPath(GlobalState* state, const void** entry, bool* widened)
    {
        *entry = nullptr;
        *widened = false;
        return put(state);
    }
    // The state of putOnPath's entry (not null) has left the path: from
    // now on it covers like any other. state is the one put.
    virtual void leavePath(const void*, GlobalState*) {}
};

#endif
