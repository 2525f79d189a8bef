// The server program's global operator new and delete. While an arena is
// current (a model's, FrontEnd.h) blocks come from it, so that a model's
// address space goes back to the system with the model; otherwise, and
// when the arena can map no more, from the C library's heap. Linked into
// the server program alone: programs that replace the allocator
// themselves (the failed-allocation sweep) keep theirs. Under
// AddressSanitizer these take the place of the sanitizer's operator new:
// its malloc and free check the heap's blocks and the arena checks its
// own, but a block freed by another form than the one that made it
// (delete for new[], free for new) goes unreported.

#include "base/MemoryArena.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

// glibc raises the size from which a block gets a mapping of its own to
// the largest such block freed so far; blocks below it then come from the
// heap, whose top a later small block pins. Set once, the size stays.
const bool mappingThresholdFixed = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;

constexpr std::size_t defaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// As the standard forms, once the mappings kept for the next arenas are
// unmapped: exhausted memory asks the new-handler, and throws
// std::bad_alloc when there is none.
void* heapBlock(std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0)
        bytes = 1;
    for (;;) {
        void* memory = alignment <= defaultAlignment
                           ? std::malloc(bytes)
                           : std::aligned_alloc(alignment, (bytes + alignment - 1) & ~(alignment - 1));
        if (memory != nullptr)
            return memory;
        if (base::releaseSpareArenaMemory())
            continue;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* block(std::size_t bytes, std::size_t alignment)
{
    if (void* memory = base::allocateInCurrentArena(bytes, alignment))
        return memory;
    return heapBlock(bytes, alignment);
}

void* blockOrNull(std::size_t bytes, std::size_t alignment) noexcept
{
    try {
        return block(bytes, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void release(void* memory) noexcept
{
    if (memory != nullptr && !base::freeArenaBlock(memory))
        std::free(memory);
}

} // namespace

void* operator new(std::size_t bytes) { return block(bytes, defaultAlignment); }
void* operator new[](std::size_t bytes) { return block(bytes, defaultAlignment); }
void* operator new(std::size_t bytes, std::align_val_t alignment) { return block(bytes, std::size_t(alignment)); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return block(bytes, std::size_t(alignment)); }

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return blockOrNull(bytes, defaultAlignment); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, defaultAlignment);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, std::size_t(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, std::size_t(alignment));
}

void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release(memory); }
