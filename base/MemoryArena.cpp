#include "base/MemoryArena.h"

#include "base/AddressChecks.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace base {

namespace {

constexpr std::size_t pageBytes = 4096;
// Chunks start at multiples of 64 KiB, so a block's chunk is its address
// rounded down.
constexpr std::size_t chunkBytes = std::size_t(1) << 16;
constexpr std::size_t chunkMask = chunkBytes - 1;
// A size class's only chunk in an arena is shorter: a small model uses
// many classes and few blocks of most. The rest of its 64 KiB is not the
// arena's.
constexpr std::size_t firstChunkBytes = chunkBytes / 4;
// The chunk's header; blocks begin after it, at a multiple of their
// alignment up to this.
constexpr std::size_t headerBytes = 128;
constexpr std::size_t largestSmallBlock = 8192;
constexpr std::size_t largestAlignment = chunkBytes / 2;
// Under AddressSanitizer at least this many poisoned bytes follow every
// block in its slot, so that a write past its end is reported.
constexpr std::size_t redzoneBytes = addressChecks ? 16 : 0;

constexpr std::size_t blockSizes[] = {16,   32,   48,   64,   80,   96,   112,  128,  144,  160,  176,  192,
                                      208,  224,  240,  256,  320,  384,  448,  512,  640,  768,  896,  1024,
                                      1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192};
constexpr int sizeClasses = int(std::size(blockSizes));
// The size class of a chunk that holds one large block.
constexpr int largeClass = sizeClasses;

// The smallest size class that holds 16 * i bytes, by i.
constexpr std::array<std::uint8_t, largestSmallBlock / 16 + 1> classBySixteens = [] {
    std::array<std::uint8_t, largestSmallBlock / 16 + 1> table{};
    int sizeClass = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        while (blockSizes[sizeClass] < 16 * i)
            ++sizeClass;
        table[i] = std::uint8_t(sizeClass);
    }
    return table;
}();

struct FreeBlock {
    FreeBlock* next;
};

// A free block's link lies in its poisoned bytes, which the arena alone
// may touch.
[[gnu::no_sanitize_address]] FreeBlock* nextFree(const FreeBlock* block) { return block->next; }
[[gnu::no_sanitize_address]] void linkFree(FreeBlock* block, FreeBlock* next) { block->next = next; }

struct Chunk {
    // Null once the arena is closed.
    ArenaState* arena;
    // The arena's list of every chunk it has handed out.
    Chunk* previous;
    Chunk* next;
    // The list of chunks of its size class with free blocks, other than
    // the class's current chunk; `listed` when in that list or current.
    Chunk* previousWithRoom;
    Chunk* nextWithRoom;
    FreeBlock* freeBlocks;
    // The blocks not yet handed out at all lie between these.
    char* untouched;
    char* end;
    // A large block's address and the length of its mapping.
    void* largeBlock;
    std::size_t mappedBytes;
    std::uint32_t live;
    std::uint16_t sizeClass;
    bool listed;
};
static_assert(sizeof(Chunk) <= headerBytes);
// The header's bytes after the fields: poisoned, in front of the first
// block.
constexpr std::size_t fieldBytes = (sizeof(Chunk) + 7) & ~std::size_t(7);

std::size_t mapped = 0;

// Sets of 64 KiB granules of the address space, one bit each, in leaves
// of 64 GiB mapped when first needed and kept.
constexpr int addressBits = 47;
constexpr int leafShift = 36;
constexpr std::size_t leafWords = (std::size_t(1) << (leafShift - 16)) / 64;

bool covered(std::uintptr_t address) { return (address >> addressBits) == 0; }

struct GranuleSet {
    std::uint64_t* leaves[std::size_t(1) << (addressBits - leafShift)];

    static std::size_t granuleInLeaf(std::uintptr_t address)
    {
        return (address & ((std::uintptr_t(1) << leafShift) - 1)) >> 16;
    }

    bool contains(std::uintptr_t address) const
    {
        const std::uint64_t* leaf = leaves[address >> leafShift];
        if (leaf == nullptr)
            return false;
        const std::size_t granule = granuleInLeaf(address);
        return (leaf[granule / 64] >> (granule % 64)) & 1;
    }

    // Answers false when the granule's leaf cannot be mapped.
    bool add(std::uintptr_t address)
    {
        std::uint64_t*& leaf = leaves[address >> leafShift];
        if (leaf == nullptr) {
            void* memory = mmap(nullptr, leafWords * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                return false;
            leaf = static_cast<std::uint64_t*>(memory);
        }
        const std::size_t granule = granuleInLeaf(address);
        leaf[granule / 64] |= std::uint64_t(1) << (granule % 64);
        return true;
    }

    // Of a granule added before.
    void remove(std::uintptr_t address)
    {
        std::uint64_t* leaf = leaves[address >> leafShift];
        const std::size_t granule = granuleInLeaf(address);
        leaf[granule / 64] &= ~(std::uint64_t(1) << (granule % 64));
    }

    // Of the granules that begin in the `bytes` at `start`, added or not.
    void removeAll(std::uintptr_t start, std::size_t bytes)
    {
        for (std::uintptr_t address = start; address - start < bytes; address += chunkBytes) {
            if (leaves[address >> leafShift] != nullptr)
                remove(address);
        }
    }
};

// The granules that begin a chunk.
GranuleSet chunkStarts = {};

// Under AddressSanitizer, the granules that begin a chunk given back and
// still mapped (kept for the next arenas or waiting to be unmapped): a
// report of an address there names the freed block it lies in.
GranuleSet givenBackStarts = {};

// Memory given back is unmapped in runs of neighbours, up to this many
// bytes a call: one call per chunk costs about ten times as much.
constexpr std::size_t largestRun = 16 * chunkBytes;
char* runStart = nullptr;
std::size_t runBytes = 0;

void unmapRun()
{
    if (runBytes != 0) {
        // Poisoned while it was waiting; the next mapping here may be
        // anyone's.
        unpoison(runStart, runBytes);
        if constexpr (addressChecks)
            givenBackStarts.removeAll(reinterpret_cast<std::uintptr_t>(runStart), runBytes);
        munmap(runStart, runBytes);
    }
    runBytes = 0;
}

// Gives back a mapping that keepCovered kept, or the arena's bookkeeping.
void unmap(void* memory, std::size_t bytes)
{
    forgetPointersIn(memory, bytes);
    mapped -= bytes;
    auto* start = static_cast<char*>(memory);
    if (runBytes != 0 && start == runStart + runBytes) {
        runBytes += bytes;
    } else if (runBytes != 0 && start + bytes == runStart) {
        runStart = start;
        runBytes += bytes;
    } else {
        unmapRun();
        runStart = start;
        runBytes = bytes;
    }
    if (runBytes >= largestRun)
        unmapRun();
}

// Where the last mapping began: the system maps downwards, so the next
// one is asked for just below it, at a multiple of the chunk size.
char* lastMapping = nullptr;

// Keeps `bytes` of `memory` when the address is covered; null otherwise.
// The blocks kept there may hold the only pointers to the heap's.
char* keepCovered(char* memory, std::size_t bytes)
{
    if (!covered(reinterpret_cast<std::uintptr_t>(memory) + bytes - 1)) {
        munmap(memory, bytes);
        return nullptr;
    }
    mapped += bytes;
    followPointersIn(memory, bytes);
    return lastMapping = memory;
}

// `bytes` (a multiple of the page) at a multiple of the chunk size, within
// the covered addresses; null when the system maps no more. Asks for the
// place below the last mapping first; when the system maps elsewhere,
// maps more than asked for and gives back the ends.
char* mapAligned(std::size_t bytes)
{
    unmapRun();
    const auto below = reinterpret_cast<std::uintptr_t>(lastMapping) - bytes;
    if (lastMapping != nullptr && below < reinterpret_cast<std::uintptr_t>(lastMapping)) {
        void* hint = reinterpret_cast<void*>(below & ~std::uintptr_t(chunkMask));
        void* memory = mmap(hint, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == hint)
            return keepCovered(static_cast<char*>(memory), bytes);
        if (memory != MAP_FAILED)
            munmap(memory, bytes);
    }
    const std::size_t span = bytes + chunkBytes - pageBytes;
    if (span < bytes)
        return nullptr;
    void* memory = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (start + chunkMask) & ~std::uintptr_t(chunkMask);
    if (aligned != start)
        munmap(memory, aligned - start);
    if (start + span != aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), start + span - (aligned + bytes));
    return keepCovered(reinterpret_cast<char*>(aligned), bytes);
}

std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) & ~(unit - 1); }

// Mappings no arena uses any more (empty chunks, large blocks' mappings,
// bookkeeping), kept for the next arenas, newest first, up to
// spareArenaBytesLimit in all: mapping them anew and touching their pages
// again cost a small model's upload more than the rest of its memory.
struct SpareMapping {
    SpareMapping* next;
    std::size_t bytes;
};
SpareMapping* spares = nullptr;
std::size_t spareBytes = 0;

void keepOrUnmap(void* memory, std::size_t bytes)
{
    if (bytes > spareArenaBytesLimit - spareBytes) {
        unmap(memory, bytes);
        return;
    }
    auto* spare = static_cast<SpareMapping*>(memory);
    unpoison(spare, sizeof(SpareMapping));
    spare->next = spares;
    spare->bytes = bytes;
    spares = spare;
    spareBytes += bytes;
}

// A kept mapping of exactly `bytes`, or a new one; null when the system
// maps no more.
char* takeMapping(std::size_t bytes)
{
    for (SpareMapping** link = &spares; *link != nullptr; link = &(*link)->next) {
        SpareMapping* spare = *link;
        if (spare->bytes == bytes) {
            *link = spare->next;
            spareBytes -= bytes;
            if constexpr (addressChecks) {
                givenBackStarts.removeAll(reinterpret_cast<std::uintptr_t>(spare), bytes);
                // Records left there would describe blocks never handed
                // out in the new chunk.
                unpoison(spare, bytes);
                std::memset(static_cast<void*>(spare), 0, bytes);
            }
            return reinterpret_cast<char*>(spare);
        }
    }
    return mapAligned(bytes);
}

} // namespace

bool releaseSpareArenaMemory() noexcept
{
    if (spares == nullptr)
        return false;
    while (spares != nullptr) {
        SpareMapping* spare = spares;
        spares = spare->next;
        unmap(spare, spare->bytes);
    }
    spareBytes = 0;
    unmapRun();
    return true;
}

struct ArenaState {
    // Per size class: the chunk blocks are taken from, and the list of the
    // others with free blocks.
    Chunk* current[sizeClasses];
    Chunk* withRoom[sizeClasses];
    // Every chunk handed out, small or large.
    Chunk* chunks;
};
static_assert(sizeof(ArenaState) <= pageBytes);

namespace {

ArenaState* currentArena = nullptr;

void linkChunk(ArenaState& arena, Chunk* chunk)
{
    chunk->arena = &arena;
    chunk->previous = nullptr;
    chunk->next = arena.chunks;
    if (arena.chunks != nullptr)
        arena.chunks->previous = chunk;
    arena.chunks = chunk;
}

void unlinkChunk(ArenaState& arena, Chunk* chunk)
{
    (chunk->previous != nullptr ? chunk->previous->next : arena.chunks) = chunk->next;
    if (chunk->next != nullptr)
        chunk->next->previous = chunk->previous;
}

void pushWithRoom(ArenaState& arena, Chunk* chunk)
{
    Chunk*& head = arena.withRoom[chunk->sizeClass];
    chunk->previousWithRoom = nullptr;
    chunk->nextWithRoom = head;
    if (head != nullptr)
        head->previousWithRoom = chunk;
    head = chunk;
    chunk->listed = true;
}

void unlinkWithRoom(ArenaState& arena, Chunk* chunk)
{
    (chunk->previousWithRoom != nullptr ? chunk->previousWithRoom->nextWithRoom : arena.withRoom[chunk->sizeClass]) =
        chunk->nextWithRoom;
    if (chunk->nextWithRoom != nullptr)
        chunk->nextWithRoom->previousWithRoom = chunk->previousWithRoom;
    chunk->listed = false;
}

// Mapped memory for a chunk of `bytes`, marked as a chunk's start, with
// all but the header's fields poisoned; null when the system maps no more
// even once the spare mappings are gone.
char* chunkMemory(std::size_t bytes)
{
    char* memory = takeMapping(bytes);
    if (memory == nullptr && releaseSpareArenaMemory())
        memory = mapAligned(bytes);
    if (memory == nullptr)
        return nullptr;
    if (!chunkStarts.add(reinterpret_cast<std::uintptr_t>(memory))) {
        keepOrUnmap(memory, bytes);
        return nullptr;
    }
    unpoison(memory, fieldBytes);
    poison(memory + fieldBytes, bytes - fieldBytes);
    return memory;
}

// A chunk's memory that nothing uses any more.
void giveBack(Chunk* chunk)
{
    chunkStarts.remove(reinterpret_cast<std::uintptr_t>(chunk));
    if constexpr (addressChecks)
        givenBackStarts.add(reinterpret_cast<std::uintptr_t>(chunk));
    keepOrUnmap(chunk, chunk->mappedBytes);
}

// A new current chunk for the size class, null when none can be mapped.
Chunk* startChunk(ArenaState& arena, int sizeClass)
{
    const bool only = arena.current[sizeClass] == nullptr && arena.withRoom[sizeClass] == nullptr;
    const std::size_t bytes = only ? firstChunkBytes : chunkBytes;
    char* memory = chunkMemory(bytes);
    if (memory == nullptr)
        return nullptr;
    auto* chunk = reinterpret_cast<Chunk*>(memory);
    const std::size_t size = blockSizes[sizeClass];
    chunk->freeBlocks = nullptr;
    chunk->untouched = memory + headerBytes;
    chunk->end = chunk->untouched + (bytes - headerBytes) / size * size;
    chunk->largeBlock = nullptr;
    chunk->mappedBytes = bytes;
    chunk->live = 0;
    chunk->sizeClass = std::uint16_t(sizeClass);
    chunk->listed = true;
    linkChunk(arena, chunk);
    return chunk;
}

void* takeBlock(Chunk* chunk, std::size_t size)
{
    void* block;
    if (chunk->freeBlocks != nullptr) {
        block = chunk->freeBlocks;
        chunk->freeBlocks = nextFree(chunk->freeBlocks);
    } else {
        block = chunk->untouched;
        chunk->untouched += size;
    }
    ++chunk->live;
    return block;
}

bool hasRoom(const Chunk* chunk) { return chunk->freeBlocks != nullptr || chunk->untouched != chunk->end; }

// The class's current chunk is full (or there is none): the next one with
// room becomes current, else a new one.
void* allocateFromNextChunk(ArenaState& arena, int sizeClass)
{
    Chunk*& current = arena.current[sizeClass];
    if (current != nullptr)
        current->listed = false;
    Chunk* next = arena.withRoom[sizeClass];
    if (next != nullptr) {
        unlinkWithRoom(arena, next);
        next->listed = true;
    } else {
        next = startChunk(arena, sizeClass);
        if (next == nullptr) {
            if (current != nullptr)
                current->listed = true;
            return nullptr;
        }
    }
    current = next;
    return takeBlock(current, blockSizes[sizeClass]);
}

void* allocateSmall(ArenaState& arena, int sizeClass)
{
    Chunk* current = arena.current[sizeClass];
    if (current != nullptr && hasRoom(current))
        return takeBlock(current, blockSizes[sizeClass]);
    return allocateFromNextChunk(arena, sizeClass);
}

// `bytes` counts the block's redzone.
void* allocateLarge(ArenaState& arena, std::size_t bytes, std::size_t alignment)
{
    const std::size_t offset = alignment > headerBytes ? alignment : headerBytes;
    // Even an empty block lies inside its mapping.
    if (bytes == 0)
        bytes = 1;
    if (bytes > SIZE_MAX - offset - chunkBytes)
        return nullptr;
    const std::size_t length = roundUp(offset + bytes, pageBytes);
    char* memory = chunkMemory(length);
    if (memory == nullptr)
        return nullptr;
    auto* chunk = reinterpret_cast<Chunk*>(memory);
    chunk->freeBlocks = nullptr;
    chunk->untouched = nullptr;
    chunk->end = nullptr;
    chunk->largeBlock = memory + offset;
    chunk->mappedBytes = length;
    chunk->live = 1;
    chunk->sizeClass = largeClass;
    chunk->listed = false;
    linkChunk(arena, chunk);
    return chunk->largeBlock;
}

// The last block of a small chunk was freed.
void chunkEmptied(Chunk* chunk)
{
    ArenaState* arena = chunk->arena;
    if (arena == nullptr) {
        giveBack(chunk);
        return;
    }
    if (arena->current[chunk->sizeClass] == chunk) {
        chunk->freeBlocks = nullptr;
        chunk->untouched = reinterpret_cast<char*>(chunk) + headerBytes;
        return;
    }
    if (chunk->listed)
        unlinkWithRoom(*arena, chunk);
    unlinkChunk(*arena, chunk);
    giveBack(chunk);
}

// The bytes a block's slot holds.
std::size_t slotBytes(const Chunk* chunk)
{
    return chunk->sizeClass == largeClass ? chunk->mappedBytes : blockSizes[chunk->sizeClass];
}

// Frees a block for good: it may be handed out again.
void release(Chunk* chunk, void* block)
{
    if (chunk->sizeClass == largeClass) {
        if (chunk->arena != nullptr)
            unlinkChunk(*chunk->arena, chunk);
        giveBack(chunk);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    linkFree(freed, chunk->freeBlocks);
    chunk->freeBlocks = freed;
    if (--chunk->live == 0)
        chunkEmptied(chunk);
    else if (!chunk->listed && chunk->arena != nullptr)
        pushWithRoom(*chunk->arena, chunk);
}

Chunk* chunkOf(const void* block)
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(chunkMask));
}

// Under AddressSanitizer freed blocks wait here, poisoned, before they are
// freed for good, oldest first, as in the sanitizer's own heap, whether
// their arena is current, open or closed: a use after the free meets
// poison rather than a new block. They still count as live in their
// chunks, and are linked through their first bytes, which no record
// covers. A block leaves once the slots of those freed after it take more
// bytes than the sanitizer's heap keeps in its own quarantine. (Its
// functions, checkFree and the blocks' records are compiled in every
// build, and called in that one alone.)
struct Quarantine {
    FreeBlock* oldest;
    FreeBlock* newest;
    // Of the blocks' slots.
    std::size_t bytes;
};
Quarantine quarantine = {};

// quarantine_size_mb of ASAN_OPTIONS, in bytes: 256 MiB when it is not
// set or negative, as the sanitizer's heap takes it.
std::size_t quarantineBytesLimit()
{
    static const std::size_t limit = [] {
        constexpr char name[] = "quarantine_size_mb=";
        long megabytes = -1;
        if (const char* options = std::getenv("ASAN_OPTIONS")) {
            // The last one counts, as in the sanitizer's parser.
            for (const char* at = std::strstr(options, name); at != nullptr; at = std::strstr(at + 1, name)) {
                if (at == options || std::strchr(" \t\n\r,:", at[-1]) != nullptr)
                    megabytes = std::strtol(at + sizeof name - 1, nullptr, 10);
            }
        }
        if (megabytes < 0)
            return std::size_t(256) << 20;
        return std::size_t(megabytes) > SIZE_MAX >> 20 ? SIZE_MAX : std::size_t(megabytes) << 20;
    }();
    return limit;
}

void releaseOldest()
{
    FreeBlock* block = quarantine.oldest;
    quarantine.oldest = nextFree(block);
    if (quarantine.oldest == nullptr)
        quarantine.newest = nullptr;
    quarantine.bytes -= slotBytes(chunkOf(block));
    release(chunkOf(block), block);
}

[[maybe_unused]] void putInQuarantine(void* block)
{
    auto* freed = static_cast<FreeBlock*>(block);
    linkFree(freed, nullptr);
    if (quarantine.newest != nullptr)
        linkFree(quarantine.newest, freed);
    else
        quarantine.oldest = freed;
    quarantine.newest = freed;
    quarantine.bytes += slotBytes(chunkOf(block));
    while (quarantine.bytes > quarantineBytesLimit())
        releaseOldest();
}

// Under AddressSanitizer, reports a free that the sanitizer's heap would
// report: of a block freed already, or of an address inside a block.
[[maybe_unused]] void checkFree(const Chunk* chunk, const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto first = reinterpret_cast<std::uintptr_t>(chunk) + headerBytes;
    if (chunk->sizeClass != largeClass && (address < first || (address - first) % blockSizes[chunk->sizeClass] != 0))
        reportBadFree("attempting free inside a memory arena's block", block);
    if (isPoisoned(block))
        reportBadFree("attempting double-free of a memory arena's block", block);
}

// Under AddressSanitizer the last bytes of every block's slot, in its
// redzone, tell how the block was made and whether it is live (freed
// blocks in the quarantine are not).
struct BlockRecord {
    std::size_t bytes;
    std::uint32_t alignment;
    AllocationKind kind;
    bool live;
    // Tells a record from the bytes of a slot never handed out.
    std::uint16_t mark;
};
constexpr std::uint16_t recordMark = 0xa7e4;
static_assert(!addressChecks || sizeof(BlockRecord) <= redzoneBytes);

// The end of the slot of `block`, a block of `chunk`.
[[maybe_unused]] char* slotEnd(Chunk* chunk, void* block)
{
    return chunk->sizeClass == largeClass ? reinterpret_cast<char*>(chunk) + chunk->mappedBytes
                                          : static_cast<char*>(block) + blockSizes[chunk->sizeClass];
}

// The record lies in poisoned bytes, which the arena alone may touch.
[[maybe_unused, gnu::no_sanitize_address]] BlockRecord readRecord(const char* end)
{
    return *reinterpret_cast<const BlockRecord*>(end - sizeof(BlockRecord));
}
[[maybe_unused, gnu::no_sanitize_address]] void writeRecord(char* end, const BlockRecord& record)
{
    *reinterpret_cast<BlockRecord*>(end - sizeof(BlockRecord)) = record;
}

// Gives back the arena's empty chunks, the current ones among them: an
// arena that is not current keeps no memory it does not use.
void trim(ArenaState& arena)
{
    for (Chunk*& current : arena.current) {
        if (current != nullptr && current->live == 0) {
            unlinkChunk(arena, current);
            giveBack(current);
            current = nullptr;
        }
    }
    unmapRun();
}

void close(ArenaState* arena)
{
    if (arena == nullptr)
        return;
    if (currentArena == arena)
        currentArena = nullptr;
    for (Chunk* chunk = arena->chunks; chunk != nullptr;) {
        Chunk* next = chunk->next;
        if (chunk->live == 0)
            giveBack(chunk);
        else
            chunk->arena = nullptr;
        chunk = next;
    }
    keepOrUnmap(arena, pageBytes);
    unmapRun();
}

void* handOut(std::size_t bytes, std::size_t alignment, [[maybe_unused]] const BlockForm& form)
{
    ArenaState* arena = currentArena;
    if (arena == nullptr)
        return nullptr;
    // Under AddressSanitizer an empty block keeps a byte, whose poison
    // tells a second free, and every slot holds at least 32 bytes: the
    // record then leaves the first 16 to the links of a freed block.
    const std::size_t slot = (addressChecks && bytes == 0 ? 1 : bytes) + redzoneBytes;
    if (slot < bytes)
        return nullptr;
    void* block;
    if (slot <= largestSmallBlock && alignment <= 16) {
        block = allocateSmall(*arena, classBySixteens[(slot + 15) / 16]);
    } else if (alignment > largestAlignment) {
        return nullptr;
    } else if (slot <= largestSmallBlock && alignment <= headerBytes) {
        // Blocks of a size that is a multiple of the alignment keep it; the
        // powers of two up to the largest small block are all sizes.
        int sizeClass = classBySixteens[roundUp(slot == 0 ? 1 : slot, alignment) / 16];
        while (blockSizes[sizeClass] % alignment != 0)
            ++sizeClass;
        block = allocateSmall(*arena, sizeClass);
    } else {
        block = allocateLarge(*arena, slot, alignment);
    }
    if (block == nullptr)
        return nullptr;
    unpoison(block, bytes == 0 ? 1 : bytes);
    if constexpr (addressChecks)
        writeRecord(slotEnd(chunkOf(block), block),
                    {bytes, std::uint32_t(form.alignment), form.kind, true, recordMark});
    return block;
}

bool takeBack(void* block, [[maybe_unused]] const BlockForm& form)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = address & ~std::uintptr_t(chunkMask);
    if (!covered(address) || !chunkStarts.contains(start))
        return false;
    auto* chunk = reinterpret_cast<Chunk*>(start);
    // The rest of the 64 KiB after a chunk's mapping is not the arena's.
    if (address - start >= chunk->mappedBytes)
        return false;
    if (chunk->sizeClass == largeClass && block != chunk->largeBlock)
        return false;
    if constexpr (addressChecks) {
        checkFree(chunk, block);
        char* end = slotEnd(chunk, block);
        BlockRecord record = readRecord(end);
        checkFreedForm(block, {record.kind, record.alignment, record.bytes}, form);
        record.live = false;
        writeRecord(end, record);
        poison(block, std::size_t(end - static_cast<char*>(block)));
        putInQuarantine(block);
        return true;
    }
    release(chunk, block);
    return true;
}

} // namespace

MemoryArena::MemoryArena() noexcept : state_(nullptr)
{
    char* memory = takeMapping(pageBytes);
    if (memory == nullptr && releaseSpareArenaMemory())
        memory = mapAligned(pageBytes);
    if (memory == nullptr)
        return;
    unpoison(memory, pageBytes);
    // No chunks.
    state_ = new (memory) ArenaState{};
}

MemoryArena::~MemoryArena() { close(state_); }

MemoryArena::MemoryArena(MemoryArena&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

MemoryArena& MemoryArena::operator=(MemoryArena&& other) noexcept
{
    if (this != &other) {
        close(state_);
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

void makeArenaCurrent(const MemoryArena* arena) noexcept
{
    ArenaState* next = arena != nullptr ? arena->state_ : nullptr;
    if (currentArena != nullptr && currentArena != next)
        trim(*currentArena);
    currentArena = next;
}

OutsideArenas::OutsideArenas() noexcept : current_(std::exchange(currentArena, nullptr)) {}

OutsideArenas::~OutsideArenas() { currentArena = current_; }

void* allocateInCurrentArena(std::size_t bytes, std::size_t alignment) noexcept
{
    return handOut(bytes, alignment, {AllocationKind::plain, 0, bytes});
}

bool freeArenaBlock(void* block) noexcept { return takeBack(block, {}); }

#ifdef BASE_ADDRESS_CHECKS

namespace {

// Calls visit(block, record) for every arena block still live, that is
// in a chunk not given back.
template <typename Visit>
void forEachLiveBlock(Visit visit)
{
    for (std::size_t leafIndex = 0; leafIndex < std::size(chunkStarts.leaves); ++leafIndex) {
        const std::uint64_t* leaf = chunkStarts.leaves[leafIndex];
        if (leaf == nullptr)
            continue;
        for (std::size_t word = 0; word < leafWords; ++word) {
            for (std::uint64_t starts = leaf[word]; starts != 0; starts &= starts - 1) {
                const std::size_t granule = word * 64 + std::size_t(std::countr_zero(starts));
                auto* chunk = reinterpret_cast<Chunk*>((std::uintptr_t(leafIndex) << leafShift) | (granule << 16));
                if (chunk->sizeClass == largeClass) {
                    const BlockRecord record = readRecord(slotEnd(chunk, chunk->largeBlock));
                    if (record.live)
                        visit(chunk->largeBlock, record);
                    continue;
                }
                const std::size_t size = blockSizes[chunk->sizeClass];
                for (char* block = reinterpret_cast<char*>(chunk) + headerBytes; block != chunk->untouched;
                     block += size) {
                    const BlockRecord record = readRecord(block + size);
                    if (record.live)
                        visit(block, record);
                }
            }
        }
    }
}

// Reports every block still live in an arena as a leak, then the heap's
// leaks, and aborts when there was any. The freed blocks' chunks and the
// mappings kept go back first: the leak checker reads the process's map
// of its memory once for every mapping it follows pointers in.
void reportLeaks()
{
    releaseQuarantinedArenaBlocks();
    releaseSpareArenaMemory();
    std::size_t blocks = 0;
    std::size_t bytes = 0;
    forEachLiveBlock([&](void*, const BlockRecord& record) {
        ++blocks;
        bytes += record.bytes;
    });
    if (blocks == 0)
        return;
    writeReport("ERROR: AddressSanitizer: detected memory leaks in memory arenas: %zu byte(s) in %zu block(s)\n",
                bytes, blocks);
    constexpr std::size_t listed = 100;
    std::size_t written = 0;
    forEachLiveBlock([&](void* block, const BlockRecord& record) {
        if (written++ < listed)
            writeReport("    leak of %zu byte(s) at %p, made by %s\n", record.bytes, block,
                        allocationName(record.kind));
    });
    if (blocks > listed)
        writeReport("    and %zu more block(s)\n", blocks - listed);
    // The heap's leaks, told before the process ends.
    __lsan_do_recoverable_leak_check();
    std::abort();
}

bool leaksReportedAtExit = false;

// Whether `record`, read at the end of a slot of `slot` bytes, is a block's.
bool isRecord(const BlockRecord& record, std::size_t slot)
{
    return record.mark == recordMark && record.bytes <= slot - redzoneBytes;
}

// The chunk, live or given back and still mapped, whose mapping holds
// `address`: the nearest one that begins at or below it. Null for none.
[[gnu::no_sanitize_address]] const Chunk* chunkHolding(std::uintptr_t address, bool& givenBack)
{
    if (!covered(address))
        return nullptr;
    constexpr int granulesPerLeafShift = leafShift - 16;
    for (std::uintptr_t granule = address >> 16;; --granule) {
        const std::uintptr_t start = granule << 16;
        const std::size_t leaf = start >> leafShift;
        if (chunkStarts.leaves[leaf] == nullptr && givenBackStarts.leaves[leaf] == nullptr) {
            // The whole leaf.
            granule &= ~((std::uintptr_t(1) << granulesPerLeafShift) - 1);
        } else if (chunkStarts.contains(start) || givenBackStarts.contains(start)) {
            givenBack = !chunkStarts.contains(start);
            const auto* chunk = reinterpret_cast<const Chunk*>(start);
            return address - start < chunk->mappedBytes ? chunk : nullptr;
        }
        if (granule == 0)
            return nullptr;
    }
}

// Writes which arena block `address` lies in or beside, as the sanitizer
// describes its heap's blocks, when it lies in a chunk. Touches no
// poison: it runs in the middle of a report.
[[gnu::no_sanitize_address]] void describeArenaAddress(std::uintptr_t address)
{
    bool givenBack = false;
    const Chunk* chunk = chunkHolding(address, givenBack);
    if (chunk == nullptr)
        return;
    char* block;
    BlockRecord record;
    if (chunk->sizeClass == largeClass) {
        block = static_cast<char*>(chunk->largeBlock);
        record = readRecord(slotEnd(const_cast<Chunk*>(chunk), block));
        if (!isRecord(record, std::size_t(reinterpret_cast<const char*>(chunk) + chunk->mappedBytes - block)))
            return;
    } else {
        // The slot the address lies in, the first for the header, the last
        // for the bytes after the slots; else the one before when no block
        // was handed out there.
        const std::size_t size = blockSizes[chunk->sizeClass];
        const auto first = reinterpret_cast<std::uintptr_t>(chunk) + headerBytes;
        const std::size_t slots = std::size_t(reinterpret_cast<std::uintptr_t>(chunk->end) - first) / size;
        std::size_t slot = address < first ? 0 : std::size_t(address - first) / size;
        if (slot >= slots)
            slot = slots - 1;
        block = reinterpret_cast<char*>(first + slot * size);
        record = readRecord(block + size);
        if (!isRecord(record, size) && slot > 0) {
            block -= size;
            record = readRecord(block + size);
        }
        if (!isRecord(record, size)) {
            writeReport("%p lies in a chunk of a memory arena, in a slot of %zu bytes never handed out\n",
                        reinterpret_cast<void*>(address), size);
            return;
        }
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const char* where = "inside of";
    std::uintptr_t distance = address - start;
    if (address < start) {
        where = "to the left of";
        distance = start - address;
    } else if (distance >= record.bytes) {
        where = "to the right of";
        distance -= record.bytes;
    }
    char form[64] = "";
    if (record.alignment != 0)
        std::snprintf(form, sizeof form, " aligned to %u", record.alignment);
    writeReport("%p is located %zu bytes %s %zu-byte region [%p,%p), a block of a memory arena, %s, made by %s%s%s\n",
                reinterpret_cast<void*>(address), std::size_t(distance), where, record.bytes, block,
                block + record.bytes, record.live ? "live" : "freed", allocationName(record.kind), form,
                givenBack ? ", in a chunk given back" : "");
}

} // namespace

} // namespace base

// The sanitizer's hook, called as it reports an error, before the report.
extern "C" void __asan_on_error()
{
    if (__asan_report_present())
        base::describeArenaAddress(reinterpret_cast<std::uintptr_t>(__asan_get_report_address()));
}

namespace base {

void* allocateInCurrentArena(std::size_t bytes, std::size_t alignment, const BlockForm& form) noexcept
{
    return handOut(bytes, alignment, form);
}

bool freeArenaBlock(void* block, const BlockForm& form) noexcept { return takeBack(block, form); }

void reportArenaLeaksAtExit() noexcept
{
    if (!leaksReportedAtExit)
        leaksReportedAtExit = std::atexit(reportLeaks) == 0;
}

void reportLeaksBeforeQuickExit() noexcept
{
    if (leaksReportedAtExit)
        reportLeaks();
    __lsan_do_leak_check();
}

#endif

void releaseQuarantinedArenaBlocks() noexcept
{
    while (quarantine.oldest != nullptr)
        releaseOldest();
}

std::size_t mappedArenaBytes() noexcept { return mapped; }

} // namespace base
