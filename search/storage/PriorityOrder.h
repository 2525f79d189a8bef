#ifndef SEARCH_STORAGE_PRIORITY_ORDER_H
#define SEARCH_STORAGE_PRIORITY_ORDER_H

#include "search/OptionKeys.h"
#include "search/storage/StateOrder.h"

#include <cassert>
#include <cstdlib>
#include <deque>
#include <map>

// The smallest priority first; within one priority the key pushed last
// first, or, with randomisation, each key goes to the front or the back
// of its priority as rand() decides. Keys: option::PRIORITYFUNCTION (the
// function, needed before the first push) and option::RANDOMISE (on when
// the value is not null).
template <class K>
class PriorityOrder : public StateOrder<K> {
public:
    using PriorityFunction = int (*)(const GlobalState*);

    void setProperty(const char* key, void* value) override
    {
        if (key == option::RANDOMISE)
            randomise_ = value != nullptr;
        else if (key == option::PRIORITYFUNCTION)
            priority_ = reinterpret_cast<PriorityFunction>(value);
    }
    void push(const GlobalState* state, K key) override
    {
        assert(priority_);
        std::deque<K>& keys = lists_[priority_(state)];
        if (randomise_ && (std::rand() & 1))
            keys.push_back(key);
        else
            keys.push_front(key);
        ++count_;
    }
    bool pop(K* key) override
    {
        if (count_ == 0)
            return false;
        --count_;
        auto first = lists_.begin();
        *key = first->second.front();
        first->second.pop_front();
        if (first->second.empty())
            lists_.erase(first);
        return true;
    }
    int size() const override { return count_; }
    StateOrder<K>* clone() const override { return new PriorityOrder(); }

private:
    std::map<int, std::deque<K>> lists_;
    int count_ = 0;
    bool randomise_ = false;
    PriorityFunction priority_ = nullptr;
};

#endif
