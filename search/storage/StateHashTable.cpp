/*
 * Keeps entry pointers in buckets indexed by the hash's top bits. insert grows the array through
 * rehash, and remove, unlink and takeChain keep count_ equal to the number of linked entries.
 */
#include "search/storage/StateHashTable.h"

#include <algorithm>

void StateHashTable::init(uint32_t bits)
{
    // With bits 12 this gives 4096 buckets, threshold 8192 and shift 20, so bucketOf keeps the top
    // 12 bits.
    buckets_.assign(size_t(1) << bits, nullptr);
    threshold_ = uint32_t(2 * buckets_.size());
    shift_ = 32 - bits;
    count_ = 0;
}

void StateHashTable::insert(StateSetEntry* entry)
{
    StateSetEntry*& head = buckets_[bucketOf(entry->hash)];
    entry->next = head;
    head = entry;
    if (++count_ > threshold_)
        rehash();
}

void StateHashTable::remove(StateSetEntry* entry)
{
    StateSetEntry** link = &buckets_[bucketOf(entry->hash)];
    // Walks the chain until it reaches the entry, which must be in this chain.
    while (*link != entry)
        link = &(*link)->next;
    unlink(link);
}

void StateHashTable::unlink(StateSetEntry** link)
{
    StateSetEntry* entry = *link;
    *link = entry->next;
    entry->next = nullptr;
    --count_;
}

void StateHashTable::rehash()
{
    std::vector<StateSetEntry*> old(buckets_.size() * 2, nullptr);
    old.swap(buckets_);
    // Each hash now contributes one more top bit, so an entry of old bucket b lands in bucket 2b
    // or 2b+1.
    --shift_;
    threshold_ *= 2;
    for (StateSetEntry* entry : old) {
        while (entry) {
            StateSetEntry* next = entry->next;
            StateSetEntry*& head = buckets_[bucketOf(entry->hash)];
            entry->next = head;
            head = entry;
            entry = next;
        }
    }
}

void StateHashTable::clear()
{
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    count_ = 0;
}

StateSetEntry* StateHashTable::takeChain(uint32_t bucket)
{
    StateSetEntry* chain = buckets_[bucket];
    buckets_[bucket] = nullptr;
    for (StateSetEntry* entry = chain; entry; entry = entry->next)
        --count_;
    return chain;
}
