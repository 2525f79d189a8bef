#ifndef SEARCH_STORAGE_SIMPLE_PASSED_LIST_H
#define SEARCH_STORAGE_SIMPLE_PASSED_LIST_H

#include "search/storage/AbstractStateSet.h"
#include "search/storage/PassedList.h"
#include "search/storage/StateSet.h"
#include "search/storage/StoreStatistics.h"

#include <memory>

// A passed list over a state set, which it owns: a state is new when the
// set does not cover it. start, finish, setProperty and clear go to the
// set. Its entries are counted into storeStatistics when it is destroyed.
template <class K>
class SimplePassedList : public PassedList {
public:
    explicit SimplePassedList(StateSet<K>* set) : set_(set) {}
    ~SimplePassedList() override
    {
        if (const auto* counted = dynamic_cast<const AbstractStateSet*>(set_.get()))
            storeStatistics().passedEntries = counted->size();
    }

    void start() override { set_->start(); }
    void finish() override { set_->finish(); }
    void setProperty(const char* key, void* value) override { set_->setProperty(key, value); }
    void clear() override { set_->clear(); }
    bool put(GlobalState* state) override
    {
        K unused{};
        return (set_->insert(state, false, &unused, false) & StateSet<K>::NEW) != 0;
    }

    bool putOnPath(GlobalState* state, const void** entry, bool* widened) override
    {
        K key{};
        const int answer = set_->insertOnPath(state, &key);
        *entry = key;
        *widened = (answer & StateSet<K>::WIDENED) != 0;
        return (answer & StateSet<K>::NEW) != 0;
    }
    void leavePath(const void* entry, GlobalState* state) override
    {
        set_->leavePath(static_cast<K>(entry), state);
    }

    StateSet<K>& set() { return *set_; }

private:
    std::unique_ptr<StateSet<K>> set_;
};

#endif
