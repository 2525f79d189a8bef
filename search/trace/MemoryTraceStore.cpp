/*
 * Appends trace records to one flat word array and rebuilds traces by walking parent ids back from
 * a record. store returns each record's start index as its id. createTrace prepends ids child
 * first into an MTSTrace, so the trace runs from the root side, and MTSTrace::current reads each
 * record's edges back through copyStep.
 */
#include "search/trace/MemoryTraceStore.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <climits>

int MemoryTraceStore::store(const Transition* const* step, int parent)
{
    size_t edges = 0;
    if (step)
        while (step[edges])
            ++edges;
    // With a step, a record holds the parent word, the edges and a terminating 0; without one,
    // only the parent word. For example, 3 edges take 5 words.
    size_t words = step ? edges + 2 : 1;
    size_t at = size_;
    if (at > size_t(INT_MAX) - words)
        throw RuntimeError("The trace store is full");
    if (at + words > capacity_) {
        // Grows to double the capacity, but at least enough for the record and never below 1024
        // words. The new array is filled before any member changes, so a failed allocation leaves
        // the store as it was.
        size_t capacity = std::max(2 * capacity_, std::max(at + words, size_t(1024)));
        std::unique_ptr<uintptr_t[]> grown(new uintptr_t[capacity]);
        std::copy(words_.get(), words_.get() + at, grown.get());
        words_ = std::move(grown);
        capacity_ = capacity;
    }
    size_ = at + words;
    uintptr_t* out = words_.get() + at;
    *out++ = uintptr_t(uint32_t(parent)) | (step ? hasStep : 0);
    if (step) {
        for (size_t k = 0; k < edges; ++k)
            *out++ = reinterpret_cast<uintptr_t>(step[k]);
        *out = 0;
    }
    return int(at);
}

void MemoryTraceStore::copyStep(int id, std::vector<const Transition*>& out) const
{
    out.clear();
    if (words_[size_t(id)] & hasStep)
        for (size_t word = size_t(id) + 1; words_[word] != 0; ++word)
            out.push_back(reinterpret_cast<const Transition*>(words_[word]));
    out.push_back(nullptr);
}

void MemoryTraceStore::checkParent(int id) const
{
    // Records only point back, so a walk up always ends.
    int parent = getParent(id);
    if (parent < 0 || parent >= id)
        throw Bug("Trace record %d has no record %d before it", id, parent);
}

TraceHandle MemoryTraceStore::createTrace(int to)
{
    if (to < 0 || size_t(to) >= size_)
        return new NullTrace;
    MTSTrace* trace = new MTSTrace(this);
    TraceHandle handle(trace);
    // The walk stops at the root record, which adds no step of its own.
    for (int id = to; getParent(id) != -1; id = getParent(id)) {
        checkParent(id);
        trace->prepend(id);
    }
    trace->first();
    return handle;
}

TraceHandle MemoryTraceStore::createTrace(int from, int to)
{
    if (from == to || to < 0 || from < 0 || size_t(to) >= size_ || size_t(from) >= size_)
        return new NullTrace;
    MTSTrace* trace = new MTSTrace(this);
    TraceHandle handle(trace);
    for (int id = to; id != from; id = getParent(id)) {
        if (getParent(id) == -1)
            throw Bug("Invalid arguments in call to MemoryTraceStore::createTrace");
        checkParent(id);
        trace->prepend(id);
    }
    trace->first();
    return handle;
}

const Transition* const* MTSTrace::current()
{
    if (position_ >= ids_.size()) {
        step_.assign(1, nullptr);
        return step_.data();
    }
    store_->copyStep(ids_[position_], step_);
    return step_.data();
}
