#include "search/storage/EntryPool.h"

#include <algorithm>
#include <functional>
#include <new>

namespace {

// Chunks grow from this size to the limit, then stay there; a larger
// block gets a chunk of its own.
constexpr size_t firstChunkBytes = size_t(1) << 14;
constexpr uint32_t chunkBytesLimitBits = 20;
constexpr size_t chunkBytesLimit = size_t(1) << chunkBytesLimitBits;

uint32_t log2Of(size_t power)
{
    uint32_t bits = 0;
    while ((size_t(1) << bits) < power)
        ++bits;
    return bits;
}

void*& link(void* block) { return *static_cast<void**>(block); }

} // namespace

// A reference is the chunk's index above the block's unit in its chunk.
EntryPool::EntryPool(size_t unitBytes)
    : unit_(unitBytes), offsetBits_(chunkBytesLimitBits - std::min(log2Of(unitBytes), chunkBytesLimitBits)),
      offsetMask_((uint32_t(1) << offsetBits_) - 1), nextChunkBytes_(firstChunkBytes)
{
}

EntryPool::~EntryPool()
{
    for (char* chunk : chunks_)
        ::operator delete(chunk, std::align_val_t(unit_));
}

void EntryPool::newChunk(size_t units)
{
    size_t bytes = std::max(nextChunkBytes_, units * unit_);
    chunks_.reserve(chunks_.size() + 1);
    byAddress_.reserve(byAddress_.size() + 1);
    char* chunk = static_cast<char*>(::operator new(bytes, std::align_val_t(unit_)));
    chunks_.push_back(chunk);
    const auto at = std::upper_bound(byAddress_.begin(), byAddress_.end(), chunk,
                                     [this](const char* address, uint32_t index) { return std::less<const char*>()(address, chunks_[index]); });
    byAddress_.insert(at, uint32_t(chunks_.size() - 1));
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
    // A free list for the block's size exists before the block is handed
    // out, so that giving it back never allocates.
    if (units >= freeLists_.size())
        freeLists_.resize(units + 1, nullptr);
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

uint32_t EntryPool::referenceOf(const void* block) const
{
    const char* address = static_cast<const char*>(block);
    const auto after = std::upper_bound(byAddress_.begin(), byAddress_.end(), address,
                                        [this](const char* a, uint32_t index) { return std::less<const char*>()(a, chunks_[index]); });
    const uint32_t chunk = *(after - 1);
    // The last chunk index stays unused, so that no reference is
    // noReference.
    if (chunk >= (uint64_t(1) << (32 - offsetBits_)) - 1)
        return noReference;
    return chunk << offsetBits_ | uint32_t(size_t(address - chunks_[chunk]) / unit_);
}
