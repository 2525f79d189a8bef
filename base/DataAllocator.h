#ifndef BASE_DATA_ALLOCATOR_H
#define BASE_DATA_ALLOCATOR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

// Blocks of 32-bit words cut from large pools and recycled through one free
// list per block size. Blocks carry no header: a block is given back with
// its size. Memory goes back to the heap only on reset and destruction.
//
// A free block holds the link to the next free block of its size, so
// blocks are at least as large as a pointer: smaller requests get (and are
// given back as) blocks of that size.
class DataAllocator {
public:
    // Words of one pool: the largest block that can be requested.
    static constexpr uint32_t pool_words = 4194304;

    DataAllocator();
    ~DataAllocator();
    DataAllocator(const DataAllocator&) = delete;
    DataAllocator& operator=(const DataAllocator&) = delete;

    // A block of at least that many words, 32-bit aligned: from the free
    // list of its size, else from the current pool, else from a new pool
    // (what is left of the old one goes to the free list of its size).
    // Null for 0 words and for more than pool_words. Throws std::bad_alloc
    // when memory runs out (for a new pool or the free list of a new size).
    uint32_t* allocate(uint32_t words);

    // Gives back a block from allocate with the size it was asked for.
    // 0 words does nothing. Never allocates.
    void deallocate(uint32_t* block, uint32_t words);

    // Keeps only the newest pool, emptied, and forgets every free block.
    // Blocks handed out before are no longer valid.
    void reset();

    // The pools, the memory in use, left in the current pool and on the
    // free lists, and the free memory per block size.
    void printStats(std::ostream& out) const;
    void printStats(FILE* out) const;

private:
    struct Pool;

    // The free list of blocks of that many words.
    uint32_t*& head(uint32_t words);

    std::vector<uint32_t*> heads_;
    Pool* pool_;
    uint32_t* next_;  // the first word of the current pool not handed out
    uint32_t* end_;
};

// Allocation callbacks (base_allocator_t, see base/allocator.h) over a
// DataAllocator passed as the data pointer.
uint32_t* base_data_allocator_allocate(uint32_t words, void* allocator);
void base_data_allocator_deallocate(uint32_t* block, uint32_t words, void* allocator);

#endif
