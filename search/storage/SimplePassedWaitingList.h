#ifndef SEARCH_STORAGE_SIMPLE_PASSED_WAITING_LIST_H
#define SEARCH_STORAGE_SIMPLE_PASSED_WAITING_LIST_H

#include "search/pipeline/PureSource.h"
#include "search/storage/PassedWaitingList.h"
#include "search/storage/StateOrder.h"
#include "search/storage/StateSet.h"

// A passed-waiting list over a state set and an order of its keys, both
// owned (broadcasts reach the order first). A new state's key waits in the
// order; a state that replaces a waiting one is new but waits under the
// old key, which now reaches it. get skips keys whose entries left the
// set. The list is itself the reference that get hands out.
template <class K>
class SimplePassedWaitingList : public CompoundPassedWaitingList, public GlobalStateReference {
public:
    SimplePassedWaitingList(StateSet<K>* set, StateOrder<K>* order) : set_(set), order_(order)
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
    ~SimplePassedWaitingList() override { clear(); }

    bool put(GlobalState* state) override
    {
        K key{};
        int flags = set_->insert(state, true, &key, false);
        if (flags & StateSet<K>::KEYED)
            order_->push(state, key);
        return (flags & StateSet<K>::NEW) != 0;
    }
    bool get(GlobalStateReference** out) override
    {
        while (order_->pop(&current_)) {
            if (set_->isStored(current_)) {
                *out = this;
                return true;
            }
            set_->unlock(current_);
        }
        return false;
    }
    void retrieve(GlobalState* state) override { set_->retrieve(current_, state); }
    void release(bool discard) override
    {
        if (discard)
            set_->remove(current_);
        set_->unlock(current_);
    }
    int size() override { return order_->size(); }
    bool firstInFirstOut() const override { return order_->firstInFirstOut(); }
    pipeline::Source<GlobalStateReference*>* enumerate() override { return new Enum(set_); }
    void clear() override
    {
        K key{};
        while (order_->pop(&key))
            set_->unlock(key);
        set_->clear();
    }

    StateSet<K>& set() { return *set_; }

    // Hands out every stored state of the set, itself as the reference;
    // release does nothing.
    class Enum : public pipeline::PureSource<GlobalStateReference*>, public GlobalStateReference {
    public:
        explicit Enum(StateSet<K>* set) : set_(set), entries_(set->enumerator()) {}

        bool get(GlobalStateReference** out) override
        {
            if (!entries_->next(&current_))
                return false;
            *out = this;
            return true;
        }
        void retrieve(GlobalState* state) override { set_->retrieve(current_, state); }
        void release(bool) override {}

    private:
        StateSet<K>* set_;
        base::Handle<typename StateSet<K>::Enumerator> entries_;
        K current_{};
    };

private:
    StateSet<K>* set_;
    StateOrder<K>* order_;
    K current_{};
};

#endif
