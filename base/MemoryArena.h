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
// chunk goes back to the system as soon as nothing in it lives any more;
// the current arena keeps a few empty ones for reuse until another is
// made current or it is closed. A block may outlive its arena: it then
// keeps its chunk mapped until it is freed, by freeArenaBlock as always.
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
    // Closes the arena: unmaps every chunk in which nothing lives; the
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
// alone, for any other address (the heap's blocks among them).
bool freeArenaBlock(void* block) noexcept;

// The bytes mapped for arenas, open or closed, that are still mapped: their
// chunks, their own mappings of large blocks and their bookkeeping.
std::size_t mappedArenaBytes() noexcept;

} // namespace base

#endif
