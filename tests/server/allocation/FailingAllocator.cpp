/*
 * Replaces the C library's malloc family and the global operator new and delete forms, passing
 * each request on to glibc's __libc_ functions. While a count runs, failsNow numbers every
 * allocation and fails the chosen one. refused and newMemory then turn that answer into the form
 * each interface expects: a null pointer with errno set, or std::bad_alloc. Every block handed out
 * is entered with its requested size in a hash table keyed by address, and every free removes it,
 * so liveBytes reports the bytes still held. The table lives in memory from mmap, so keeping it
 * never re-enters these functions.
 */
#include "tests/server/allocation/FailingAllocator.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <sys/mman.h>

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

// The requested sizes of the live blocks, by address: an open-addressing
// table with linear probing in memory of its own, so that keeping it
// allocates nothing. A block it does not know counts 0 bytes.
class BlockSizes {
public:
    void add(const void* block, std::size_t size)
    {
        if (block == nullptr)
            return;
        // Keeps the table at most half full, so probing always finds an empty slot. With 65536
        // slots, the add that would make entry 32769 grows first (2 * 32769 > 65536). The first
        // add, at capacity 0, also grows.
        if (2 * (used_ + 1) > capacity_)
            grow();
        // Probes linearly from the home slot to the first empty one. An address already present is
        // not looked for, so adding it again makes a second entry.
        Slot* slot = &slots_[home(address(block))];
        while (slot->address != 0)
            slot = next(slot);
        *slot = {address(block), size};
        ++used_;
        live_ += std::int64_t(size);
    }

    void remove(const void* block)
    {
        if (block == nullptr || capacity_ == 0)
            return;
        Slot* hole = &slots_[home(address(block))];
        // Walks the run from the home slot. An empty slot ends the search, so a block the table
        // never saw changes nothing.
        while (hole->address != address(block)) {
            if (hole->address == 0)
                return;
            hole = next(hole);
        }
        live_ -= std::int64_t(hole->size);
        --used_;
        // Moves back every later entry of the run that the hole would
        // otherwise cut off from its home slot.
        for (Slot* slot = next(hole); slot->address != 0; slot = next(slot)) {
            const std::size_t own = home(slot->address);
            const std::size_t from = std::size_t(hole - slots_);
            const std::size_t at = std::size_t(slot - slots_);
            // An entry may stay where it is only if its home lies cyclically in (from, at], so its
            // own probe reaches it without crossing the hole. Example: hole 5, entry at 7 with
            // home 4, so it moves to 5. With hole 65534, entry at 1 and home 0, it stays.
            const bool reachable = from <= at ? (from < own && own <= at) : (from < own || own <= at);
            if (!reachable) {
                *hole = *slot;
                hole = slot;
            }
        }
        *hole = {0, 0};
    }

    std::int64_t live() const { return live_; }

private:
    struct Slot {
        std::uintptr_t address;
        std::size_t size;
    };

    static std::uintptr_t address(const void* block) { return reinterpret_cast<std::uintptr_t>(block); }
    std::size_t home(std::uintptr_t key) const
    {
        // Multiplies and keeps the top bits_ bits of the 64-bit product, giving an index in [0,
        // 2^bits_) that depends on all the address bits. It is only reached once grow has set
        // bits_, because a shift by 64 would be undefined.
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    // Wraps from the last slot to the first, so a probe run may straddle the end.
    Slot* next(Slot* slot) const { return slot + 1 == slots_ + capacity_ ? slots_ : slot + 1; }

    void grow()
    {
        // The first table has 2^16 slots, and each later one doubles.
        const unsigned bits = bits_ == 0 ? 16 : bits_ + 1;
        const std::size_t capacity = std::size_t(1) << bits;
        // Takes its memory from mmap, because malloc would re-enter these replacements. No
        // allocation could report a failure here, so the process aborts.
        void* memory = mmap(nullptr, capacity * sizeof(Slot), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            std::abort();
        Slot* old = slots_;
        const std::size_t oldCapacity = capacity_;
        slots_ = static_cast<Slot*>(memory);
        capacity_ = capacity;
        bits_ = bits;
        // Starts from zero because the re-adds below count every entry and its bytes again.
        used_ = 0;
        live_ = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].address != 0)
                add(reinterpret_cast<const void*>(old[i].address), old[i].size);
        }
        // The first grow has no old table to unmap.
        if (old != nullptr)
            munmap(old, oldCapacity * sizeof(Slot));
    }

    Slot* slots_ = nullptr;
    std::size_t capacity_ = 0;
    unsigned bits_ = 0;
    std::size_t used_ = 0;
    std::int64_t live_ = 0;
};

// Constant-initialised: ready before any constructor runs.
constinit BlockSizes sizes;

// Whether failsNow numbers allocations; Pause clears it for a while.
bool counting = false;
std::uint64_t numbered = 0;
// Numbering starts at 1, so a chosen number of 0 never matches and nothing fails.
std::uint64_t chosen = 0;
bool failedChosen = false;
void (*failureHook)() = nullptr;

// Numbers one allocation; true when it is the one to fail.
bool failsNow()
{
    if (!counting)
        return false;
    ++numbered;
    if (numbered != chosen)
        return false;
    failedChosen = true;
    // Calls failing before the hook, so a breakpoint there still sees the caller even if the hook
    // ends the program.
    failing_allocation::failing(numbered);
    if (failureHook != nullptr)
        failureHook();
    return true;
}

void* refused()
{
    // Sets errno as the C allocation functions report exhaustion.
    errno = ENOMEM;
    return nullptr;
}

// A block handed out, with its size noted.
void* noted(void* block, std::size_t size)
{
    // When the C library returns null, add ignores it, so nothing is counted.
    sizes.add(block, size);
    return block;
}

void* allocate(std::size_t size) { return failsNow() ? refused() : noted(__libc_malloc(size), size); }

void* allocateZeroed(std::size_t count, std::size_t size)
{
    // If count * size wraps, glibc's calloc returns null, so the wrapped product is never
    // recorded.
    return failsNow() ? refused() : noted(__libc_calloc(count, size), count * size);
}

// A resize to 0 frees and allocates nothing.
void* reallocate(void* memory, std::size_t size)
{
    // A resize to 0 consumes no number.
    if (size != 0 && failsNow())
        return refused();
    void* resized = __libc_realloc(memory, size);
    // On success the old address leaves the table. On failure the old block stays valid and keeps
    // its entry. A size of 0 frees the block even though the result is null, so it is removed then
    // too.
    if (resized != nullptr || size == 0)
        sizes.remove(memory);
    return noted(resized, size);
}

void* allocateAligned(std::size_t alignment, std::size_t size)
{
    return failsNow() ? refused() : noted(__libc_memalign(alignment, size), size);
}

bool isPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

// operator new: a failure on purpose throws at once; exhausted memory asks
// the new-handler, as the standard forms do.
void* newMemory(std::size_t size, std::size_t alignment)
{
    // Makes each new return a distinct block even when 0 bytes are asked for.
    if (size == 0)
        size = 1;
    // A failure on purpose bypasses the new-handler, so a handler cannot retry it away. Retries
    // inside the loop are not numbered again.
    if (failsNow())
        throw std::bad_alloc();
    for (;;) {
        // An alignment of 0 marks the unaligned forms.
        void* memory = noted(alignment == 0 ? __libc_malloc(size) : __libc_memalign(alignment, size), size);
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
        // The nothrow forms share the throwing path and turn std::bad_alloc into null.
        return newMemory(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void release(void* memory)
{
    // A null pointer or an unknown block leaves the live count unchanged.
    sizes.remove(memory);
    __libc_free(memory);
}

} // namespace

namespace failing_allocation {

// Resets the number and the failed flag of the previous count before numbering starts.
void startCount(std::uint64_t failing)
{
    numbered = 0;
    chosen = failing;
    failedChosen = false;
    counting = true;
}

std::uint64_t stopCount()
{
    counting = false;
    return numbered;
}

bool failedOne() { return failedChosen; }

std::int64_t liveBytes() { return sizes.live(); }

// Restores the earlier state rather than switching counting on, so nested Pauses leave an outer
// Pause in force.
Pause::Pause() : wasCounting_(counting) { counting = false; }

Pause::~Pause() { counting = wasCounting_; }

void setFailureHook(void (*hook)()) { failureHook = hook; }

// The asm statement uses number and clobbers memory, so the call and its argument survive
// optimisation.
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
    // Refuses a product that overflows before anything is numbered.
    if (__builtin_mul_overflow(count, size, &bytes))
        return refused();
    return reallocate(memory, bytes);
}

void free(void* memory) noexcept { release(memory); }

void* memalign(std::size_t alignment, std::size_t size) noexcept { return allocateAligned(alignment, size); }

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return allocateAligned(alignment, size); }

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept
{
    // Rejects a bad alignment before numbering, so it consumes no number and leaves *memory
    // untouched.
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* block = allocateAligned(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *memory = block;
    return 0;
}

// valloc and pvalloc number and note like allocate, using glibc's page-aligned forms.
void* valloc(std::size_t size) noexcept { return failsNow() ? refused() : noted(__libc_valloc(size), size); }

void* pvalloc(std::size_t size) noexcept { return failsNow() ? refused() : noted(__libc_pvalloc(size), size); }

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

// Every delete form ignores its size and alignment: the table looks a block up by address, and
// __libc_free takes aligned blocks as well.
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
