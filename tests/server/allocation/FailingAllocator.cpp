#include "tests/server/allocation/FailingAllocator.h"

#include <libxml/xmlmemory.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

// glibc's own allocator, under the names it exports for replacements.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* memory);
}

namespace {

bool counting = false;
std::uint64_t counted = 0;
std::uint64_t chosen = 0;
bool failedChosen = false;

// Numbers one allocation; true when it is the one to fail.
bool failsNow()
{
    if (!counting)
        return false;
    ++counted;
    if (counted != chosen)
        return false;
    failedChosen = true;
    failing_allocation::failing(counted);
    return true;
}

void* refused()
{
    errno = ENOMEM;
    return nullptr;
}

void* allocate(std::size_t size) { return failsNow() ? refused() : __libc_malloc(size); }

void* allocateZeroed(std::size_t count, std::size_t size)
{
    return failsNow() ? refused() : __libc_calloc(count, size);
}

// A resize to 0 frees and allocates nothing.
void* reallocate(void* memory, std::size_t size)
{
    if (size != 0 && failsNow())
        return refused();
    return __libc_realloc(memory, size);
}

void* allocateAligned(std::size_t alignment, std::size_t size)
{
    return failsNow() ? refused() : __libc_memalign(alignment, size);
}

bool isPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

// operator new: a failure on purpose throws at once; exhausted memory asks
// the new-handler, as the standard forms do.
void* newMemory(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    if (failsNow())
        throw std::bad_alloc();
    for (;;) {
        void* memory = alignment == 0 ? __libc_malloc(size) : __libc_memalign(alignment, size);
        if (memory != nullptr)
            return memory;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* newMemoryOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return newMemory(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

char* duplicate(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

void release(void* memory) { __libc_free(memory); }

} // namespace

namespace failing_allocation {

void installAllocator() { xmlMemSetup(release, allocate, reallocate, duplicate); }

void startCount(std::uint64_t failing)
{
    counted = 0;
    chosen = failing;
    failedChosen = false;
    counting = true;
}

std::uint64_t stopCount()
{
    counting = false;
    return counted;
}

bool failedOne() { return failedChosen; }

Pause::Pause() : wasCounting_(counting) { counting = false; }

Pause::~Pause() { counting = wasCounting_; }

__attribute__((noinline)) void failing(std::uint64_t number)
{
    // Kept as a call, for a breakpoint.
    asm volatile("" : : "r"(number) : "memory");
}

} // namespace failing_allocation

extern "C" {

void* malloc(std::size_t size) noexcept { return allocate(size); }

void* calloc(std::size_t count, std::size_t size) noexcept { return allocateZeroed(count, size); }

void* realloc(void* memory, std::size_t size) noexcept { return reallocate(memory, size); }

void* reallocarray(void* memory, std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes))
        return refused();
    return reallocate(memory, bytes);
}

void free(void* memory) noexcept { release(memory); }

void* memalign(std::size_t alignment, std::size_t size) noexcept { return allocateAligned(alignment, size); }

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return allocateAligned(alignment, size); }

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept
{
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* block = allocateAligned(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *memory = block;
    return 0;
}

void* valloc(std::size_t size) noexcept { return failsNow() ? refused() : __libc_valloc(size); }

void* pvalloc(std::size_t size) noexcept { return failsNow() ? refused() : __libc_pvalloc(size); }

} // extern "C"

void* operator new(std::size_t size) { return newMemory(size, 0); }
void* operator new[](std::size_t size) { return newMemory(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return newMemoryOrNull(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return newMemoryOrNull(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return newMemory(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return newMemory(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return newMemoryOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return newMemoryOrNull(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
