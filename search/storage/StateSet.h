#ifndef SEARCH_STORAGE_STATE_SET_H
#define SEARCH_STORAGE_STATE_SET_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/state/GlobalState.h"
#include "search/pipeline/Connectable.h"

// A set of symbolic states that answers, for every state offered, whether
// what it stores already covers it. A caller that wants to keep a stored
// state waiting receives a key; the key stays valid, even when its entry
// is replaced by a larger state or removed, until the caller unlocks it.
template <class K>
class StateSet : public pipeline::Connectable {
public:
    // Bits of insert's answer.
    enum : int { NEW = 1, KEYED = 2 };

    // Walks the stored entries; the set must not change meanwhile.
    class Enumerator : public base::Object {
    public:
        // The next stored entry's key (not locked); false at the end.
        virtual bool next(K* key) = 0;
    };

    // Offers a state, which stays the caller's (a set may widen its zone,
    // see ConvexHullStateSet). 0: the state is covered; NEW: stored (or an
    // entry was enlarged to cover it); NEW | KEYED: besides, with wantKey,
    // *key holds a locked key to its entry. With mark the entry that
    // covers or holds the state is marked.
    virtual int insert(GlobalState* state, bool wantKey, K* key, bool mark) = 0;
    // Offers a state that goes onto a search's current path: as insert
    // with a key, except that entries still on a path neither cover nor
    // are covered by it, and the state's own entry is on the path from
    // now on. Answers NEW (with *key a locked key, or null when an entry
    // on a path was enlarged to hold the state) or 0 when an entry off the
    // path covers the state.
    virtual int insertOnPath(GlobalState* state, K* key) = 0;
    // Takes the key's entry off the path and unlocks the key.
    virtual void leavePath(K key) = 0;
    // Takes the key's entry out of the set; the key stays the caller's.
    virtual void remove(K key) = 0;
    // Unpacks the key's entry into the caller's state.
    virtual void retrieve(K key, GlobalState* state) = 0;
    // Gives the key back; it must not be used afterwards.
    virtual void unlock(K key) = 0;
    // Whether the key's entry is still in the set.
    virtual bool isStored(K key) = 0;
    // Empties the set except for the marked and the locked entries.
    virtual void clear() = 0;
    virtual base::Handle<Enumerator> enumerator() = 0;
    // A new empty set of the same kind and configuration.
    virtual StateSet* clone() const = 0;
};

#endif
