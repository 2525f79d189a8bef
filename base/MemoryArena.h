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
// checks its own: the bytes of a chunk not handed out are poisoned; each
// block is followed by a poisoned redzone, whose last bytes record how
// the block was made; a freed block is poisoned and waits in a quarantine
// before it is handed out again, whatever becomes of its arena meanwhile,
// until the blocks freed after it take as many bytes as the sanitizer's
// heap keeps in its own (quarantine_size_mb); freeing a block twice, an
// address inside one, or a block in another form than it was made in is
// reported; a mapping given back stays poisoned until it is unmapped; the
// sanitizer's report of an address in or beside a block, live, freed or
// in a chunk given back, names the block, its size, its state and the
// form that made it; the leak checker follows the pointers that arena
// blocks hold; and the blocks still live at exit can be reported as
// leaks.
//
// Nothing here allocates from the heap or throws, and nothing here is safe
// for threads.

#include "base/AddressChecks.h"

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

// While it lives no arena is current, so that what is allocated for the
// whole process (a process-wide cache) keeps no model's chunks; the arena
// that was current is current again afterwards, and must stay open
// meanwhile.
class OutsideArenas {
public:
    OutsideArenas() noexcept;
    ~OutsideArenas();
    OutsideArenas(const OutsideArenas&) = delete;
    OutsideArenas& operator=(const OutsideArenas&) = delete;

private:
    ArenaState* current_;
};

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

// The two above make and free blocks of the plain form. The four below
// are defined in the build with AddressSanitizer alone: elsewhere only
// code that addressChecks discards calls them.

// As allocateInCurrentArena, for a block made as `form`
// (form.bytes == bytes).
void* allocateInCurrentArena(std::size_t bytes, std::size_t alignment, const BlockForm& form) noexcept;

// As freeArenaBlock, freeing as `form`: a block made in another form is
// reported as checkFreedForm does.
bool freeArenaBlock(void* block, const BlockForm& form) noexcept;

// Has the process, when it exits, report every arena block still live
// once the static objects made after this call are destroyed, with its
// size, then the leaks of the heap, and abort when there was any. Blocks
// that may outlive their arena must be gone by then. Registered once
// however often it is called.
void reportArenaLeaksAtExit() noexcept;

// For a process about to end without its exit functions (std::_Exit),
// once it has freed what it would free before them: runs now the leak
// checks of the arenas, when reportArenaLeaksAtExit was called, and of the
// heap, which then end the process when they report any.
void reportLeaksBeforeQuickExit() noexcept;

// Frees for good the blocks waiting in the quarantine (under
// AddressSanitizer; elsewhere none wait), so that their chunks go back.
// The mappings given back may wait to be unmapped.
void releaseQuarantinedArenaBlocks() noexcept;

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
