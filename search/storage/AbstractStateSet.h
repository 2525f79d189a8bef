#ifndef SEARCH_STORAGE_ABSTRACT_STATE_SET_H
#define SEARCH_STORAGE_ABSTRACT_STATE_SET_H

#include "search/storage/EntryPool.h"
#include "search/storage/HashGroupIndex.h"
#include "search/storage/StateHashTable.h"
#include "search/storage/StateSet.h"
#include "search/storage/StateSetEntry.h"

// The hash table, the keys and their forwarding, shared by the concrete
// sets. Keys are entry addresses. A concrete set makes, compares and frees
// entries; its compare may take a stored entry out as dominated, and the
// first locked entry taken out during one insert is forwarded to the entry
// that insert stores, so that its key reaches the larger state.
//
// insertOnPath lets the state that goes onto the path take out none of
// the entries it includes: until it leaves the path it covers nothing, and
// they go on covering what they covered. A set that keeps only maximal
// zones takes them out when it leaves (leavePath, takeOutIncluded), with
// the entries stored meanwhile that it includes.
//
// A set that summarises its states gives each a 64-bit summary such that
// a state covering another has every bit of the other's summary. Once a
// walk that stores a state has met eight entries of its hash, the
// summaries and pool references of that hash's entries are kept side by
// side in chain order (HashGroupIndex): later walks read those arrays and
// pass over every entry whose summary and the offered state's each hold a
// bit the other lacks, without a look at the entry. Every answer, the
// chain order and every side effect are those of the plain walk.
class AbstractStateSet : public StateSet<const void*> {
public:
    using Key = const void*;

    int insert(GlobalState* state, bool wantKey, Key* key, bool mark) override;
    int insertOnPath(GlobalState* state, Key* key) override;
    void leavePath(Key key, GlobalState* state) override;
    void remove(Key key) override;
    void unlock(Key key) override;
    bool isStored(Key key) override { return resolve(key)->has(StateSetEntry::STORED); }
    void clear() override;
    base::Handle<Enumerator> enumerator() override;

    // Entries in the hash table.
    uint32_t size() const { return table_.size(); }
    const StateHashTable& table() const { return table_; }

protected:
    // A set that summarises its states passes the pool its entries come
    // from (kept, not used before the first insert).
    explicit AbstractStateSet(const EntryPool* summarisedPool = nullptr) : pool_(summarisedPool) {}

    // The summary of a state offered to a summarising set, and of one of
    // its stored entries (only called when the set passed a pool).
    virtual uint64_t summarise(const GlobalState*) { return 0; }
    virtual uint64_t summarise(const StateSetEntry*) { return 0; }
    // The summary of the state being inserted, while compare has an
    // entry's summary.
    uint64_t offeredSummary() const { return offeredSummary_; }

    // A new entry holding a copy of the state (link, hash and flags other
    // than the set's own bits zero).
    virtual StateSetEntry* makeEntry(const GlobalState* state) = 0;
    // Frees an entry; null is allowed.
    virtual void freeEntry(StateSetEntry* entry) = 0;
    // 0: the entry was enlarged to cover the state; 1: the entry covers the
    // state; 2: neither (the entry may have been taken out with
    // removeDominated). summary is the entry's when the walk has it, else
    // null.
    virtual int compare(StateSetEntry* entry, GlobalState* state, const uint64_t* summary) = 0;

    // Takes a stored entry that the state being inserted covers out of the
    // table (see the class comment).
    void removeDominated(StateSetEntry* entry);

    // Takes out of the table the unlocked entries of the entry's hash that
    // the state, the entry's own, includes (by compare): those before it in
    // chain order (stored later, unless the table grew meanwhile) and, when
    // it kept some as it went onto the path, those after it. One left in
    // only makes walks longer. Nothing when the entry is no longer stored;
    // a marked entry taken out marks the entry.
    void takeOutIncluded(StateSetEntry* entry, GlobalState* state);

    // The live entry a key reaches.
    static StateSetEntry* resolve(Key key);

private:
    class SetEnumerator;

    // The walks compare the state with the entries of its hash in chain
    // order until one covers it, passing over the entries on a path;
    // *link is the first of them (or null). They answer the covering entry
    // and set *result, or null; *met counts the entries met.
    StateSetEntry* walkChain(StateSetEntry** link, uint32_t hash, GlobalState* state, int* result, uint32_t* met);
    StateSetEntry* walkGroup(HashGroupIndex::Group& group, GlobalState* state, int* result, uint32_t* met);
    // Groups the entries of a hash, in chain order, with their summaries;
    // offered is the entry just stored for the offered state.
    void groupEntries(uint32_t hash, StateSetEntry* offered);
    // Drops every group for good: the pool outgrew its references.
    void ungroup();
    StateSetEntry* entryAt(uint32_t reference) const
    {
        return static_cast<StateSetEntry*>(pool_->blockAt(reference));
    }
    // The link that points at the entry in a group's slot.
    StateSetEntry** chainLink(const HashGroupIndex::Group& group, uint32_t slot, StateSetEntry* entry);
    // Takes a stored entry out of the table and out of its group.
    void takeOut(StateSetEntry* entry);

    // resolve, freeing every forwarded entry on the way.
    StateSetEntry* resolveAndFree(Key key);
    // Locks a stored entry and hands it out.
    static int handOut(StateSetEntry* entry, Key* key);

    StateHashTable table_;
    HashGroupIndex groups_;
    const EntryPool* const pool_;
    bool ungrouped_ = false;
    uint64_t offeredSummary_ = 0;
    StateSetEntry* pendingForward_ = nullptr;
    // During insert's walk, the link that points at the entry compared, or
    // the group and slot that hold it.
    StateSetEntry** walkLink_ = nullptr;
    HashGroupIndex::Group* walkGroup_ = nullptr;
    uint32_t walkSlot_ = 0;
    bool markInProgress_ = false;
    // insertOnPath in progress: removeDominated leaves the entry stored.
    bool keepDominated_ = false;
    // insertOnPath's walk met an entry the state includes.
    bool keptDominated_ = false;
};

#endif
