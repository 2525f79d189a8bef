#include "base/MemoryArena.h"

#include <array>
#include <cstdint>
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
// Empty 64 KiB chunks the current arena keeps for reuse.
constexpr int spareLimit = 4;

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

std::size_t mapped = 0;

// Which 64 KiB granules of the address space begin a chunk: one bit each,
// in leaves of 64 GiB mapped when first needed and kept.
constexpr int addressBits = 47;
constexpr int leafShift = 36;
constexpr std::size_t leafWords = (std::size_t(1) << (leafShift - 16)) / 64;
std::uint64_t* leaves[std::size_t(1) << (addressBits - leafShift)] = {};

bool covered(std::uintptr_t address) { return (address >> addressBits) == 0; }

bool isChunkStart(std::uintptr_t address)
{
    const std::uint64_t* leaf = leaves[address >> leafShift];
    if (leaf == nullptr)
        return false;
    const std::size_t granule = (address & ((std::uintptr_t(1) << leafShift) - 1)) >> 16;
    return (leaf[granule / 64] >> (granule % 64)) & 1;
}

bool markChunkStart(std::uintptr_t address)
{
    std::uint64_t*& leaf = leaves[address >> leafShift];
    if (leaf == nullptr) {
        void* memory = mmap(nullptr, leafWords * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        leaf = static_cast<std::uint64_t*>(memory);
    }
    const std::size_t granule = (address & ((std::uintptr_t(1) << leafShift) - 1)) >> 16;
    leaf[granule / 64] |= std::uint64_t(1) << (granule % 64);
    return true;
}

void unmarkChunkStart(std::uintptr_t address)
{
    std::uint64_t* leaf = leaves[address >> leafShift];
    const std::size_t granule = (address & ((std::uintptr_t(1) << leafShift) - 1)) >> 16;
    leaf[granule / 64] &= ~(std::uint64_t(1) << (granule % 64));
}

// Memory given back is unmapped in runs of neighbours, up to this many
// bytes a call: one call per chunk costs about ten times as much.
constexpr std::size_t largestRun = 16 * chunkBytes;
char* runStart = nullptr;
std::size_t runBytes = 0;

void unmapRun()
{
    if (runBytes != 0)
        munmap(runStart, runBytes);
    runBytes = 0;
}

void unmap(void* memory, std::size_t bytes)
{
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
char* keepCovered(char* memory, std::size_t bytes)
{
    mapped += bytes;
    if (covered(reinterpret_cast<std::uintptr_t>(memory) + bytes - 1))
        return lastMapping = memory;
    unmap(memory, bytes);
    return nullptr;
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

} // namespace

struct ArenaState {
    // Per size class: the chunk blocks are taken from, and the list of the
    // others with free blocks.
    Chunk* current[sizeClasses];
    Chunk* withRoom[sizeClasses];
    // Every chunk handed out, small or large.
    Chunk* chunks;
    // Empty chunks kept mapped, unmarked.
    Chunk* spares[spareLimit];
    int spareCount;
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

void releaseSpares(ArenaState& arena)
{
    while (arena.spareCount > 0)
        unmap(arena.spares[--arena.spareCount], chunkBytes);
}

// Mapped memory for a new chunk of `bytes`: a spare when it is a whole
// chunk, else a new mapping.
char* freshChunkMemory(ArenaState& arena, std::size_t bytes)
{
    if (bytes == chunkBytes && arena.spareCount > 0)
        return reinterpret_cast<char*>(arena.spares[--arena.spareCount]);
    return mapAligned(bytes);
}

// A new current chunk for the size class, null when none can be mapped.
Chunk* startChunk(ArenaState& arena, int sizeClass)
{
    const bool only = arena.current[sizeClass] == nullptr && arena.withRoom[sizeClass] == nullptr;
    const std::size_t bytes = only ? firstChunkBytes : chunkBytes;
    char* memory = freshChunkMemory(arena, bytes);
    if (memory == nullptr)
        return nullptr;
    if (!markChunkStart(reinterpret_cast<std::uintptr_t>(memory))) {
        unmap(memory, bytes);
        return nullptr;
    }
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

void unmapChunk(Chunk* chunk)
{
    unmarkChunkStart(reinterpret_cast<std::uintptr_t>(chunk));
    unmap(chunk, chunk->mappedBytes);
}

void* takeBlock(Chunk* chunk, std::size_t size)
{
    void* block;
    if (chunk->freeBlocks != nullptr) {
        block = chunk->freeBlocks;
        chunk->freeBlocks = chunk->freeBlocks->next;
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
            releaseSpares(arena);
            next = startChunk(arena, sizeClass);
        }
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

void* allocateLarge(ArenaState& arena, std::size_t bytes, std::size_t alignment)
{
    const std::size_t offset = alignment > headerBytes ? alignment : headerBytes;
    // Even an empty block lies inside its mapping.
    if (bytes == 0)
        bytes = 1;
    if (bytes > SIZE_MAX - offset - chunkBytes)
        return nullptr;
    const std::size_t length = roundUp(offset + bytes, pageBytes);
    char* memory = mapAligned(length);
    if (memory == nullptr) {
        releaseSpares(arena);
        memory = mapAligned(length);
    }
    if (memory == nullptr)
        return nullptr;
    if (!markChunkStart(reinterpret_cast<std::uintptr_t>(memory))) {
        unmap(memory, length);
        return nullptr;
    }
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
        unmapChunk(chunk);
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
    unmarkChunkStart(reinterpret_cast<std::uintptr_t>(chunk));
    if (chunk->mappedBytes == chunkBytes && arena->spareCount < spareLimit)
        arena->spares[arena->spareCount++] = chunk;
    else
        unmap(chunk, chunk->mappedBytes);
}

// Unmaps the arena's empty chunks, the current ones among them, and its
// spares: an arena that is not current keeps no memory it does not use.
void trim(ArenaState& arena)
{
    for (Chunk*& current : arena.current) {
        if (current != nullptr && current->live == 0) {
            unlinkChunk(arena, current);
            unmapChunk(current);
            current = nullptr;
        }
    }
    releaseSpares(arena);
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
            unmapChunk(chunk);
        else
            chunk->arena = nullptr;
        chunk = next;
    }
    releaseSpares(*arena);
    unmap(arena, pageBytes);
    unmapRun();
}

} // namespace

MemoryArena::MemoryArena() noexcept : state_(nullptr)
{
    void* memory = mmap(nullptr, pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    mapped += pageBytes;
    // A fresh mapping reads as zeros: no chunks, no spares.
    state_ = static_cast<ArenaState*>(memory);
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

void* allocateInCurrentArena(std::size_t bytes, std::size_t alignment) noexcept
{
    ArenaState* arena = currentArena;
    if (arena == nullptr)
        return nullptr;
    if (bytes <= largestSmallBlock && alignment <= 16)
        return allocateSmall(*arena, classBySixteens[(bytes + 15) / 16]);
    if (alignment > largestAlignment)
        return nullptr;
    if (bytes <= largestSmallBlock && alignment <= headerBytes) {
        // Blocks of a size that is a multiple of the alignment keep it; the
        // powers of two up to the largest small block are all sizes.
        int sizeClass = classBySixteens[roundUp(bytes == 0 ? 1 : bytes, alignment) / 16];
        while (blockSizes[sizeClass] % alignment != 0)
            ++sizeClass;
        return allocateSmall(*arena, sizeClass);
    }
    return allocateLarge(*arena, bytes, alignment);
}

bool freeArenaBlock(void* block) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = address & ~std::uintptr_t(chunkMask);
    if (!covered(address) || !isChunkStart(start))
        return false;
    auto* chunk = reinterpret_cast<Chunk*>(start);
    // The rest of the 64 KiB after a chunk's mapping is not the arena's.
    if (address - start >= chunk->mappedBytes)
        return false;
    if (chunk->sizeClass == largeClass) {
        if (block != chunk->largeBlock)
            return false;
        if (chunk->arena != nullptr)
            unlinkChunk(*chunk->arena, chunk);
        unmapChunk(chunk);
        return true;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = chunk->freeBlocks;
    chunk->freeBlocks = freed;
    if (--chunk->live == 0)
        chunkEmptied(chunk);
    else if (!chunk->listed && chunk->arena != nullptr)
        pushWithRoom(*chunk->arena, chunk);
    return true;
}

std::size_t mappedArenaBytes() noexcept { return mapped; }

} // namespace base
