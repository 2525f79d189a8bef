#ifndef SEARCH_STORAGE_ABSTRACT_STATE_SET_H
#define SEARCH_STORAGE_ABSTRACT_STATE_SET_H

#include "search/storage/StateHashTable.h"
#include "search/storage/StateSet.h"
#include "search/storage/StateSetEntry.h"

// The hash table, the keys and their forwarding, shared by the concrete
// sets. Keys are entry addresses. A concrete set makes, compares and frees
// entries; its compare may take a stored entry out as dominated, and the
// first locked entry taken out during one insert is forwarded to the entry
// that insert stores, so that its key reaches the larger state.
class AbstractStateSet : public StateSet<const void*> {
public:
    using Key = const void*;

    int insert(GlobalState* state, bool wantKey, Key* key, bool mark) override;
    void remove(Key key) override;
    void unlock(Key key) override;
    bool isStored(Key key) override { return resolve(key)->has(StateSetEntry::STORED); }
    void clear() override;
    base::Handle<Enumerator> enumerator() override;

    // Entries in the hash table.
    uint32_t size() const { return table_.size(); }
    const StateHashTable& table() const { return table_; }

protected:
    // A new entry holding a copy of the state (link, hash and flags other
    // than the set's own bits zero).
    virtual StateSetEntry* makeEntry(const GlobalState* state) = 0;
    // Frees an entry; null is allowed.
    virtual void freeEntry(StateSetEntry* entry) = 0;
    // 0: the entry was enlarged to cover the state; 1: the entry covers the
    // state; 2: neither (the entry may have been taken out with
    // removeDominated).
    virtual int compare(StateSetEntry* entry, GlobalState* state) = 0;

    // Takes a stored entry that the state being inserted covers out of the
    // table (see the class comment).
    void removeDominated(StateSetEntry* entry);

    // The live entry a key reaches.
    static StateSetEntry* resolve(Key key);

private:
    class SetEnumerator;

    // resolve, freeing every forwarded entry on the way.
    StateSetEntry* resolveAndFree(Key key);
    // Locks a stored entry and hands it out.
    static int handOut(StateSetEntry* entry, Key* key);

    StateHashTable table_;
    StateSetEntry* pendingForward_ = nullptr;
    // During insert's walk, the link that points at the entry compared.
    StateSetEntry** walkLink_ = nullptr;
    bool markInProgress_ = false;
};

#endif
