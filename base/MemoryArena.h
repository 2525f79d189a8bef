#ifndef BASE_MEMORY_ARENA_H
#define BASE_MEMORY_ARENA_H

// Memory for what belongs to one model, mapped from the system apart from
// the C library's heap, so that once the model is gone its address space
// goes back to the system along with its pages. (The heap shrinks only
// down to its highest live block, and the next model, made while the last
// one is still there, lies above it.)
//
// While an arena is current, allocateInCurrentArena serves from it. Blocks
// of up to 8 KiB share 64 KiB chunks, one block size a chunk (16 KiB for
// the only chunk of its size); larger ones get a mapping of their own. A
// chunk goes back as soon as nothing in it lives any more, and so do an
// arena's bookkeeping and a large block's mapping: kept for the next
// arenas while they take no more than spareArenaBytesLimit in all, else to
// the system. A mapping that the system refuses is asked for again once
// the kept ones are unmapped. A block may outlive its arena: it then keeps
// its chunk mapped until it is freed, by freeArenaBlock as always.
//
// Under AddressSanitizer the blocks are checked as the sanitizer's heap
// checks its own: the bytes of a chunk not handed out are poisoned, each
// block is followed by a poisoned redzone, a freed block is poisoned and
// waits in a quarantine before it is handed out again (its arena's blocks
// leave it when the arena is made not current or closed), freeing a
// block twice, or an address inside one, is reported, and the leak
// checker follows the pointers that arena blocks hold.
//
// Nothing here allocates from the heap or throws, and nothing here is safe
// for threads.

#include <cstddef>

namespace base {

struct ArenaState;

class MemoryArena {
public:
    // Maps the arena's bookkeeping. When even that cannot be mapped the
    // arena serves nothing, and its allocations are left to the heap.
    MemoryArena() noexcept;
    // Closes the arena: gives back every chunk in which nothing lives; the
    // others go when their last block is freed. When the arena is current,
    // no arena is current afterwards.
    ~MemoryArena();
    // The arena moves with its blocks, current or not; the source is left
    // serving nothing.
    MemoryArena(MemoryArena&& other) noexcept;
    // Closes this arena, then takes over the other's.
    MemoryArena& operator=(MemoryArena&& other) noexcept;
    MemoryArena(const MemoryArena&) = delete;
    MemoryArena& operator=(const MemoryArena&) = delete;

private:
    friend void makeArenaCurrent(const MemoryArena* arena) noexcept;
    ArenaState* state_;
};

// Makes `arena` the one allocateInCurrentArena serves from; null for none.
// The arena that was current gives back the chunks it keeps empty.
void makeArenaCurrent(const MemoryArena* arena) noexcept;

// A block of at least `bytes` (0 counts as 1) aligned to `alignment`, a
// power of two, from the current arena. Null when no arena is current,
// the alignment is above 32 KiB, or the system maps no more memory.
void* allocateInCurrentArena(std::size_t bytes, std::size_t alignment) noexcept;

// When `block` was handed out by allocateInCurrentArena, from whichever
// arena, frees it and answers true. Answers false, and leaves the memory
// alone, for any other address (the heap's blocks among them). A block
// freed already, or an address inside a small block, is the caller's
// fault: under AddressSanitizer it is reported.
bool freeArenaBlock(void* block) noexcept;

// The most bytes of mappings kept for the next arenas.
inline constexpr std::size_t spareArenaBytesLimit = std::size_t(1) << 20;

// Unmaps the mappings kept for the next arenas; answers whether there were
// any.
bool releaseSpareArenaMemory() noexcept;

// The bytes mapped for arenas, open or closed, that are still mapped: their
// chunks, their own mappings of large blocks and their bookkeeping, and
// those kept for the next arenas.
std::size_t mappedArenaBytes() noexcept;

} // namespace base

#endif
