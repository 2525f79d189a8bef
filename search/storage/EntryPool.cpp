#include "search/storage/EntryPool.h"

#include <algorithm>
#include <new>

namespace {

// Chunks grow from this size to the limit, then stay there.
constexpr size_t firstChunkBytes = size_t(1) << 14;
constexpr size_t chunkBytesLimit = size_t(1) << 20;

void*& link(void* block) { return *static_cast<void**>(block); }

} // namespace

EntryPool::EntryPool(size_t unitBytes) : unit_(unitBytes), nextChunkBytes_(firstChunkBytes) {}

EntryPool::~EntryPool()
{
    for (void* chunk : chunks_)
        ::operator delete(chunk, std::align_val_t(unit_));
}

void EntryPool::newChunk(size_t units)
{
    size_t bytes = std::max(nextChunkBytes_, units * unit_);
    chunks_.reserve(chunks_.size() + 1);
    char* chunk = static_cast<char*>(::operator new(bytes, std::align_val_t(unit_)));
    chunks_.push_back(chunk);
    reserved_ += bytes;
    // What is left of the old chunk serves later requests of its size.
    if (next_ != end_)
        pushFree(next_, size_t(end_ - next_) / unit_);
    next_ = chunk;
    end_ = chunk + bytes;
    if (nextChunkBytes_ < chunkBytesLimit)
        nextChunkBytes_ *= 2;
}

void* EntryPool::allocate(size_t units)
{
    if (units < freeLists_.size() && freeLists_[units]) {
        void* block = freeLists_[units];
        freeLists_[units] = link(block);
        inUse_ += units;
        peak_ = std::max(peak_, inUse_);
        return block;
    }
    if (size_t(end_ - next_) < units * unit_)
        newChunk(units);
    void* block = next_;
    next_ += units * unit_;
    inUse_ += units;
    peak_ = std::max(peak_, inUse_);
    return block;
}

void EntryPool::deallocate(void* block, size_t units)
{
    pushFree(block, units);
    inUse_ -= units;
}

void EntryPool::pushFree(void* block, size_t units)
{
    if (units >= freeLists_.size())
        freeLists_.resize(units + 1, nullptr);
    link(block) = freeLists_[units];
    freeLists_[units] = block;
}
