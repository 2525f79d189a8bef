// The server program's global operator new and delete, and libxml2's
// allocator. While an arena is current (a model's, FrontEnd.h) blocks come
// from it, so that a model's address space goes back to the system with
// the model; otherwise, and when the arena can map no more, from the C
// library's heap. Linked into the server program alone: programs that
// replace the allocator themselves (the failed-allocation sweep) keep
// theirs. libxml2 allocates from the C library's heap, never from an
// arena; what the heap refuses it, as what it refuses operator new, is
// asked for again once the mappings kept for the next arenas are unmapped.
//
// Under AddressSanitizer these take the place of the sanitizer's operator
// new and check what it checks: its malloc and free check the heap's
// blocks and the arena checks its own; every block records the form of
// new that made it, and a free by another form (delete for new[], free for
// new, delete for malloc) is reported; the bytes past an aligned heap
// block are poisoned; and at exit every block still live in an arena is
// reported as a leak, as the sanitizer reports the heap's.

#include "base/AddressChecks.h"
#include "base/MemoryArena.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <libxml/xmlmemory.h>
#include <malloc.h>

#ifdef BASE_ADDRESS_CHECKS
#include <sanitizer/allocator_interface.h>
#endif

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

using base::AllocationKind;
using base::BlockForm;

#ifdef BASE_ADDRESS_CHECKS

// Under AddressSanitizer a heap block of operator new follows a header of
// its own in the C library's block, poisoned, that records its form (the
// sanitizer's reports of the block count the header's bytes). The fields
// the free of a freed block reads come last: the sanitizer's free writes
// over the first bytes of the C library's block.
struct HeapHeader {
    std::size_t bytes;
    // The header's bytes (those from the start of the C library's block),
    // and the alignment of an aligned form, as powers of two; noAlignment
    // for the other forms.
    std::uint8_t offsetShift;
    std::uint8_t alignmentShift;
    AllocationKind kind;
    std::uint8_t unused;
    // Tells a header from other bytes.
    std::uint32_t mark;
};
static_assert(sizeof(HeapHeader) == 16);
constexpr std::uint8_t noAlignment = 0xff;
constexpr std::uint32_t headerMark = 0x5eaf0a1d;

[[gnu::no_sanitize_address]] HeapHeader readHeader(const void* block)
{
    HeapHeader header;
    std::memcpy(&header, static_cast<const char*>(block) - sizeof header, sizeof header);
    return header;
}

std::uint8_t shiftOf(std::size_t powerOfTwo) { return std::uint8_t(__builtin_ctzll(powerOfTwo)); }

// A heap block made as `form`, behind its header. Both the header and
// the bytes after the block up to the end of the C library's block, which
// an aligned block rounds up to its alignment, are poisoned.
void* recordedHeapBlock(std::size_t alignment, const BlockForm& form)
{
    const std::size_t offset = alignment > sizeof(HeapHeader) ? alignment : sizeof(HeapHeader);
    // With the header, rounded up to the alignment.
    if (form.bytes > SIZE_MAX - 2 * offset)
        throw std::bad_alloc();
    char* start = static_cast<char*>(heapBlock(offset + form.bytes, alignment));
    char* block = start + offset;
    const HeapHeader header{form.bytes, shiftOf(offset),
                            form.alignment == 0 ? noAlignment : shiftOf(form.alignment), form.kind, 0, headerMark};
    std::memcpy(block - sizeof header, &header, sizeof header);
    base::poison(start, offset);
    if (alignment > defaultAlignment) {
        const std::size_t rounded = (offset + form.bytes + alignment - 1) & ~(alignment - 1);
        base::poison(block + form.bytes, rounded - offset - form.bytes);
    }
    return block;
}

// The form a header records.
BlockForm recordedForm(const HeapHeader& header)
{
    return {header.kind, header.alignmentShift == noAlignment ? 0 : std::size_t(1) << header.alignmentShift,
            header.bytes};
}

void* block(std::size_t bytes, std::size_t alignment, const BlockForm& form)
{
    if (void* memory = base::allocateInCurrentArena(bytes, alignment, form))
        return memory;
    return recordedHeapBlock(alignment, form);
}

void release(void* memory, const BlockForm& form) noexcept
{
    if (memory == nullptr || base::freeArenaBlock(memory, form))
        return;
    // A block of malloc.
    if (__sanitizer_get_ownership(memory))
        base::checkFreedForm(memory, {}, form);
    const HeapHeader header = readHeader(memory);
    // Not a block of operator new: the sanitizer's free tells what it is.
    if (header.mark != headerMark) {
        std::free(memory);
        return;
    }
    char* start = static_cast<char*>(memory) - (std::size_t(1) << header.offsetShift);
    // Freed already: the sanitizer's free reports it.
    if (__sanitizer_get_ownership(start))
        base::checkFreedForm(memory, recordedForm(header), form);
    std::free(start);
}

#else

// The form is recorded under AddressSanitizer alone.
void* block(std::size_t bytes, std::size_t alignment, const BlockForm&)
{
    if (void* memory = base::allocateInCurrentArena(bytes, alignment))
        return memory;
    return heapBlock(bytes, alignment);
}

void release(void* memory, const BlockForm&) noexcept
{
    if (memory != nullptr && !base::freeArenaBlock(memory))
        std::free(memory);
}

#endif

void* blockOrNull(std::size_t bytes, std::size_t alignment, const BlockForm& form) noexcept
{
    try {
        return block(bytes, alignment, form);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

constexpr BlockForm scalar(std::size_t bytes = 0, std::size_t alignment = 0)
{
    return {AllocationKind::scalarNew, alignment, bytes};
}

constexpr BlockForm array(std::size_t bytes = 0, std::size_t alignment = 0)
{
    return {AllocationKind::arrayNew, alignment, bytes};
}

// libxml2's allocator: the C library's, asked once more when it refuses
// and the mappings kept for the next arenas could be unmapped.
void* xmlBlock(std::size_t bytes)
{
    void* memory = std::malloc(bytes);
    if (memory == nullptr && base::releaseSpareArenaMemory()) [[unlikely]]
        memory = std::malloc(bytes);
    return memory;
}

// A resize to 0 frees.
void* xmlResized(void* memory, std::size_t bytes)
{
    void* resized = std::realloc(memory, bytes);
    if (resized == nullptr && bytes != 0 && base::releaseSpareArenaMemory()) [[unlikely]]
        resized = std::realloc(memory, bytes);
    return resized;
}

char* xmlCopy(const char* text)
{
    char* copy = strdup(text);
    if (copy == nullptr && base::releaseSpareArenaMemory()) [[unlikely]]
        copy = strdup(text);
    return copy;
}

// Before every other static initialiser of the program, among them those
// that could use libxml2: libxml2 takes its allocator before anything
// else, and the leak report at exit comes after every static object is
// destroyed.
struct AllocatorSetUp {
    AllocatorSetUp()
    {
        if constexpr (base::addressChecks)
            base::reportArenaLeaksAtExit();
        xmlMemSetup(std::free, xmlBlock, xmlResized, xmlCopy);
    }
};
__attribute__((init_priority(101))) AllocatorSetUp allocatorSetUp;

} // namespace

void* operator new(std::size_t bytes) { return block(bytes, defaultAlignment, scalar(bytes)); }
void* operator new[](std::size_t bytes) { return block(bytes, defaultAlignment, array(bytes)); }
void* operator new(std::size_t bytes, std::align_val_t alignment)
{
    return block(bytes, std::size_t(alignment), scalar(bytes, std::size_t(alignment)));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return block(bytes, std::size_t(alignment), array(bytes, std::size_t(alignment)));
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, defaultAlignment, scalar(bytes));
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, defaultAlignment, array(bytes));
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, std::size_t(alignment), scalar(bytes, std::size_t(alignment)));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return blockOrNull(bytes, std::size_t(alignment), array(bytes, std::size_t(alignment)));
}

void operator delete(void* memory) noexcept { release(memory, scalar()); }
void operator delete[](void* memory) noexcept { release(memory, array()); }
void operator delete(void* memory, std::size_t bytes) noexcept { release(memory, scalar(bytes)); }
void operator delete[](void* memory, std::size_t bytes) noexcept { release(memory, array(bytes)); }
void operator delete(void* memory, std::align_val_t alignment) noexcept
{
    release(memory, scalar(0, std::size_t(alignment)));
}
void operator delete[](void* memory, std::align_val_t alignment) noexcept
{
    release(memory, array(0, std::size_t(alignment)));
}
void operator delete(void* memory, std::size_t bytes, std::align_val_t alignment) noexcept
{
    release(memory, scalar(bytes, std::size_t(alignment)));
}
void operator delete[](void* memory, std::size_t bytes, std::align_val_t alignment) noexcept
{
    release(memory, array(bytes, std::size_t(alignment)));
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory, scalar()); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory, array()); }
void operator delete(void* memory, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    release(memory, scalar(0, std::size_t(alignment)));
}
void operator delete[](void* memory, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    release(memory, array(0, std::size_t(alignment)));
}
