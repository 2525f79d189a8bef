/*
 * Keeps keys in a circular vector whose size stays a power of two, so positions wrap with a mask
 * instead of a division. head_ is the oldest key and count_ the number of keys held.
 */
#ifndef SEARCH_STORAGE_QUEUE_ORDER_H
#define SEARCH_STORAGE_QUEUE_ORDER_H

#include "search/storage/StateOrder.h"

#include <cstddef>
#include <vector>

// First in, first out (breadth first), in a ring buffer that doubles when
// full.
template <class K>
class QueueOrder : public StateOrder<K> {
public:
    void push(const GlobalState*, K key) override
    {
        if (count_ == slots_.size())
            grow();
        // This is the slot after the newest key: with 8 slots, head 6 and count 3 it is (6+3)&7 =
        // 1.
        slots_[(head_ + count_) & (slots_.size() - 1)] = key;
        ++count_;
    }
    bool pop(K* key) override
    {
        if (count_ == 0)
            return false;
        *key = slots_[head_];
        head_ = (head_ + 1) & (slots_.size() - 1);
        --count_;
        return true;
    }
    int size() const override { return int(count_); }
    bool firstInFirstOut() const override { return true; }
    StateOrder<K>* clone() const override { return new QueueOrder(); }

private:
    void grow()
    {
        std::vector<K> larger(slots_.empty() ? 64 : 2 * slots_.size());
        // Copies the keys oldest first into slots 0..count-1, so the wrapped run becomes
        // contiguous and head can restart at 0.
        for (size_t i = 0; i < count_; ++i)
            larger[i] = slots_[(head_ + i) & (slots_.size() - 1)];
        slots_.swap(larger);
        head_ = 0;
    }

    std::vector<K> slots_;  // a power of two of them, or none
    size_t head_ = 0;
    size_t count_ = 0;
};

#endif
