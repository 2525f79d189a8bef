#ifndef SEARCH_STORAGE_STATE_ORDER_H
#define SEARCH_STORAGE_STATE_ORDER_H

#include "model/state/GlobalState.h"
#include "search/pipeline/Connectable.h"

// The order in which a passed-waiting list hands out its waiting keys.
template <class K>
class StateOrder : public pipeline::Connectable {
public:
    // Adds a key; the state is only read, and only by orders that rank by
    // state.
    virtual void push(const GlobalState* state, K key) = 0;
    // Takes the next key out; false when the order is empty.
    virtual bool pop(K* key) = 0;
    virtual int size() const = 0;
    // Whether keys come out in the order they went in (breadth first).
    virtual bool firstInFirstOut() const { return false; }
    // A new empty order of the same kind.
    virtual StateOrder* clone() const = 0;
};

#endif
