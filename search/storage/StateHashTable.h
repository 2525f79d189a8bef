#ifndef SEARCH_STORAGE_STATE_HASH_TABLE_H
#define SEARCH_STORAGE_STATE_HASH_TABLE_H

#include "search/storage/StateSetEntry.h"

#include <cstdint>
#include <vector>

// An intrusive chained hash table of entries: it owns the bucket array and
// no entry. A bucket is chosen by the top bits of the hash; entries are
// pushed at the head of their chain, so a chain lists the newest first.
// When the count exceeds twice the bucket count the table doubles, and
// every chain is split in two with the order inside each part reversed.
class StateHashTable {
public:
    // 2^bits buckets (1 <= bits <= 31).
    explicit StateHashTable(uint32_t bits = 12) { init(bits); }

    // Empties the table and gives it 2^bits buckets.
    void init(uint32_t bits);

    // Pushes the entry (hash filled in) at the head of its chain; the
    // table grows when the count then exceeds the threshold.
    void insert(StateSetEntry* entry);
    // Unlinks an entry that is in the table and clears its link.
    void remove(StateSetEntry* entry);
    // The same where *link (the bucket slot or the link of the entry
    // before it) points at the entry: no search of the chain.
    void unlink(StateSetEntry** link);

    // The chain of the bucket the hash falls into, and its slot.
    StateSetEntry* chain(uint32_t hash) const { return buckets_[bucketOf(hash)]; }
    StateSetEntry** slot(uint32_t hash) { return &buckets_[bucketOf(hash)]; }
    // From entry on (null allowed), the first entry of its chain whose
    // hash is the given one; null when none.
    static StateSetEntry* findNext(uint32_t hash, StateSetEntry* entry)
    {
        while (entry && entry->hash != hash)
            entry = entry->next;
        return entry;
    }

    // Doubles the bucket count.
    void rehash();
    // Zeroes the buckets and the count; frees no entry.
    void clear();
    // Detaches the chain of a bucket and takes its length off the count.
    StateSetEntry* takeChain(uint32_t bucket);

    uint32_t bucketCount() const { return uint32_t(buckets_.size()); }
    StateSetEntry* bucket(uint32_t index) const { return buckets_[index]; }
    uint32_t size() const { return count_; }

private:
    uint32_t bucketOf(uint32_t hash) const { return uint32_t(uint64_t(hash) >> shift_); }

    std::vector<StateSetEntry*> buckets_;
    uint32_t threshold_ = 0;
    uint32_t shift_ = 32;
    uint32_t count_ = 0;
};

#endif
