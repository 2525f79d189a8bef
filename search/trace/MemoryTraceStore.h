#ifndef SEARCH_TRACE_MEMORY_TRACE_STORE_H
#define SEARCH_TRACE_MEMORY_TRACE_STORE_H

#include "search/trace/TraceStore.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

// A trace store that keeps every record, back to back in one growing
// array of pointer-wide words: the parent's trace id (-1 for a root), then,
// when a step was given, its edges and a terminating 0. The parent word
// holds the id in its low 32 bits and marks above them whether a step
// follows. A record's trace id is the index of its parent word, so the
// first record of a fresh store has id 0. Recording is an append; the store
// only grows.
class MemoryTraceStore : public TraceStore {
public:
    // Throws RuntimeError, the store unchanged, when the new id would not
    // fit in an int.
    int store(const Transition* const* step, int parent) override;
    // A NullTrace when `to` is negative or no id of this store; otherwise
    // the steps of the records from the root's child down to `to` (none for
    // the root itself).
    TraceHandle createTrace(int to) override;
    // A NullTrace when from == to, `to` is negative, or either is no id of
    // this store; otherwise the steps of the records after `from` down to
    // `to`. Throws Bug "Invalid arguments in call to
    // MemoryTraceStore::createTrace" when `from` is not on the path to `to`.
    TraceHandle createTrace(int from, int to) override;

    // The number of words in the array.
    size_t size() const { return size_; }
    // The parent of the record with trace id `id` (an id of this store).
    int getParent(int id) const { return int(int32_t(uint32_t(words_[size_t(id)]))); }
    // Replaces `out` by the step of the record `id` (an id of this store)
    // with its terminating null; a record without a step gives {null}.
    void copyStep(int id, std::vector<const Transition*>& out) const;

private:
    static_assert(sizeof(uintptr_t) >= 8, "the parent word keeps a flag above the 32-bit id");
    static constexpr uintptr_t hasStep = uintptr_t(1) << 32;

    // Throws Bug unless the parent of `id` is an earlier record.
    void checkParent(int id) const;

    // The array: size_ words in use of capacity_; grown by doubling without
    // initialising the new room.
    std::unique_ptr<uintptr_t[]> words_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A trace over the records of a memory store, which it keeps alive: the
// record ids of its steps in path order.
class MTSTrace : public Trace {
public:
    explicit MTSTrace(base::Handle<MemoryTraceStore> store) : store_(std::move(store)) {}

    // Puts a record in front of the steps.
    void prepend(int id) { ids_.push_front(id); }

    void first() override { position_ = 0; }
    void next() override
    {
        if (position_ < ids_.size())
            ++position_;
    }
    int length() override { return int(ids_.size()); }
    // The record's edges; the empty array at the end. Valid until the next
    // call.
    const Transition* const* current() override;
    bool atEnd() override { return position_ >= ids_.size(); }

private:
    base::Handle<MemoryTraceStore> store_;
    std::deque<int> ids_;
    size_t position_ = 0;
    // Filled from the record on each call of current.
    std::vector<const Transition*> step_;
};

#endif
