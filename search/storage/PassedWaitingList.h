#ifndef SEARCH_STORAGE_PASSED_WAITING_LIST_H
#define SEARCH_STORAGE_PASSED_WAITING_LIST_H

#include "model/state/GlobalState.h"
#include "search/pipeline/Buffer.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/Source.h"
#include "search/storage/GlobalStateReference.h"

// The explored and the waiting states of a reachability search. put
// borrows the state, stores a copy and answers true exactly when it is
// new; get hands out the next waiting state in the list's order, valid
// until the next get. Expected use: setProperty (option::SYSTEM at
// least), start, clear, then puts and cycles of get, retrieve into a fresh
// state and release (discard = not the retrieved store flag); finish.
class PassedWaitingList : public pipeline::Buffer<GlobalState, GlobalStateReference*> {
public:
    // Waiting keys, stale ones included.
    virtual int size() = 0;
    // A new source over every stored state (the caller deletes it; the
    // list must not change while it is used), or null where the list
    // cannot enumerate.
    virtual pipeline::Source<GlobalStateReference*>* enumerate() = 0;
    // Forgets every state.
    virtual void clear() = 0;
    // Whether get hands out the waiting states in the order they came
    // (breadth first); false unless a list says so.
    virtual bool firstInFirstOut() const { return false; }
};

// A list made of parts it owns, which receive start, finish and
// setProperty; the part added last hears them first.
class CompoundPassedWaitingList : public PassedWaitingList {
public:
    void start() override { parts_.start(); }
    void finish() override { parts_.finish(); }
    void setProperty(const char* key, void* value) override { parts_.setProperty(key, value); }

protected:
    void addPart(pipeline::Connectable* part) { parts_.add(part); }

private:
    pipeline::ConnectableCollection parts_;
};

#endif
