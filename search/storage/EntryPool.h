#ifndef SEARCH_STORAGE_ENTRY_POOL_H
#define SEARCH_STORAGE_ENTRY_POOL_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Blocks of whole units cut from chunks and recycled through one free list
// per block size, so that storing a state costs no heap call of its own.
// Every block is aligned to the unit. Memory goes back to the heap when
// the pool is destroyed, blocks still handed out included.
class EntryPool {
public:
    // unitBytes: a power of two, at least the size of a pointer.
    explicit EntryPool(size_t unitBytes);
    ~EntryPool();
    EntryPool(const EntryPool&) = delete;
    EntryPool& operator=(const EntryPool&) = delete;

    size_t unitBytes() const { return unit_; }
    // Units needed for that many bytes.
    size_t unitsFor(size_t bytes) const { return (bytes + unit_ - 1) / unit_; }

    // A block of units units (at least 1). Throws std::bad_alloc when a
    // new chunk cannot be had.
    void* allocate(size_t units);
    // Gives back a block from allocate with the size it was asked for.
    // Never allocates.
    void deallocate(void* block, size_t units);

    // A 32-bit reference to a block handed out, and the block it refers
    // to. referenceOf answers noReference once the block lies beyond what
    // a reference can tell (2^32 units and more in chunks).
    static constexpr uint32_t noReference = UINT32_MAX;
    uint32_t referenceOf(const void* block) const;
    void* blockAt(uint32_t reference) const
    {
        return chunks_[reference >> offsetBits_] + size_t(reference & offsetMask_) * unit_;
    }

    // Bytes in blocks handed out and not given back.
    size_t bytesInUse() const { return inUse_ * unit_; }
    // The most bytes in blocks handed out at any one time.
    size_t peakBytesInUse() const { return peak_ * unit_; }
    // Bytes taken from the heap for chunks.
    size_t bytesReserved() const { return reserved_; }

private:
    void newChunk(size_t units);
    void pushFree(void* block, size_t units);

    size_t unit_;
    uint32_t offsetBits_;
    uint32_t offsetMask_;
    // In the order they were made, and their indices by address.
    std::vector<char*> chunks_;
    std::vector<uint32_t> byAddress_;
    std::vector<void*> freeLists_;  // by block size in units
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextChunkBytes_;
    size_t inUse_ = 0;
    size_t peak_ = 0;
    size_t reserved_ = 0;
};

#endif
