#ifndef SEARCH_STORAGE_BIT_STATE_HASHING_PASSED_WAITING_LIST_H
#define SEARCH_STORAGE_BIT_STATE_HASHING_PASSED_WAITING_LIST_H

#include "search/OptionKeys.h"
#include "search/storage/BitTable.h"
#include "search/storage/PassedWaitingList.h"
#include "search/storage/StateHash.h"
#include "search/storage/StateOrder.h"
#include "search/storage/StateSet.h"

#include <cstdint>
#include <utility>

// A passed-waiting list that keeps only the waiting states (in a state
// set) and remembers each explored state as one bit of a table, indexed by
// the hash of the whole state: a state whose bit is set when its turn
// comes is skipped, even when another state set the bit (an
// under-approximation). option::PASSEDSIZE (pointer to an int) sets the
// bit count, 0 at first; a count of 0 keeps no table, and then nothing is
// skipped. start makes the table. The list is itself the reference that
// get hands out; it cannot enumerate.
template <class K>
class BitStateHashingPassedWaitingList : public CompoundPassedWaitingList, public GlobalStateReference {
public:
    using Pair = std::pair<unsigned int, K>;

    BitStateHashingPassedWaitingList(StateSet<K>* set, StateOrder<Pair>* order) : set_(set), order_(order)
    {
        // Both parts go with a list that cannot take them.
        try {
            addPart(set);
        } catch (...) {
            delete order;
            throw;
        }
        addPart(order);
    }

    void start() override
    {
        CompoundPassedWaitingList::start();
        bits_.allocate();
    }
    void setProperty(const char* key, void* value) override
    {
        CompoundPassedWaitingList::setProperty(key, value);
        if (key == option::PASSEDSIZE && value)
            bits_.resize(uint32_t(*static_cast<const int*>(value)));
    }
    bool put(GlobalState* state) override
    {
        K key{};
        int flags = set_->insert(state, true, &key, false);
        if (flags & StateSet<K>::KEYED)
            order_->push(state, Pair(bits_.bitOf(hashWithZone(state)), key));
        return (flags & StateSet<K>::NEW) != 0;
    }
    bool get(GlobalStateReference** out) override
    {
        while (order_->pop(&current_)) {
            if (set_->isStored(current_.second) && !bits_.test(current_.first)) {
                *out = this;
                return true;
            }
            set_->unlock(current_.second);
        }
        return false;
    }
    void retrieve(GlobalState* state) override { set_->retrieve(current_.second, state); }
    void release(bool discard) override
    {
        if (!discard)
            bits_.set(current_.first);
        set_->remove(current_.second);
        set_->unlock(current_.second);
    }
    int size() override { return order_->size(); }
    bool firstInFirstOut() const override { return order_->firstInFirstOut(); }
    pipeline::Source<GlobalStateReference*>* enumerate() override { return nullptr; }
    void clear() override
    {
        Pair pair{};
        while (order_->pop(&pair))
            set_->unlock(pair.second);
        set_->clear();
        bits_.clear();
    }

    const BitTable& bits() const { return bits_; }

private:
    StateSet<K>* set_;
    StateOrder<Pair>* order_;
    BitTable bits_;
    Pair current_{};
};

#endif
