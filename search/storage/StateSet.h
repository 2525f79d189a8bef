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
    // Bits of the answers of insert and insertOnPath.
    enum : int { NEW = 1, KEYED = 2, WIDENED = 4 };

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
    // Offers a state that goes onto a search's current path (the front
    // rule): as insert with a key, except that entries on a path neither
    // cover the state nor are taken out by it, and the state's own entry
    // is on the path until leavePath. Answers 0, with *key null, when an
    // entry off the path covers the state; otherwise NEW with *key a locked
    // key to the entry that holds it, and WIDENED besides when the set
    // widened the state's zone beyond the one offered. An entry is locked
    // exactly while it is on the path (the caller locks entries through
    // insertOnPath only), so the walk meets no locked entry and has no key
    // to forward.
    virtual int insertOnPath(GlobalState* state, K* key) = 0;
    // Takes the key's entry off the path and unlocks the key; state is the
    // one insertOnPath stored there. From now on the entry covers, and a
    // set that keeps only maximal zones takes out the entries it includes.
    virtual void leavePath(K key, GlobalState* state) = 0;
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
