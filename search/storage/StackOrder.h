/*
 * Keeps keys in a vector whose back is the next key handed out; firstInFirstOut keeps the base's
 * false.
 */
#ifndef SEARCH_STORAGE_STACK_ORDER_H
#define SEARCH_STORAGE_STACK_ORDER_H

#include "search/storage/StateOrder.h"

#include <vector>

// Last in, first out (depth first).
template <class K>
class StackOrder : public StateOrder<K> {
public:
    void push(const GlobalState*, K key) override { keys_.push_back(key); }
    bool pop(K* key) override
    {
        // Checked first, since back() on an empty vector is undefined.
        if (keys_.empty())
            return false;
        *key = keys_.back();
        keys_.pop_back();
        return true;
    }
    int size() const override { return int(keys_.size()); }
    StateOrder<K>* clone() const override { return new StackOrder(); }

private:
    std::vector<K> keys_;
};

#endif
