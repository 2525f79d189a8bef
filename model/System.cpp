/*
 * Lays out and pools the model's state blocks. layout() takes the process count and the current
 * variable and clock tables and works out where the integer vector, the meta vector and the zone
 * sit after the GlobalState header. constructState builds each part at those offsets. newState
 * hands back a released state if there is one, and otherwise carves a fresh block. Blocks come
 * from chunks aligned to stateAlignment that live until the destructor.
 */
#include "model/System.h"

#include "model/ClockInfo.h"
#include "model/GlobalState.h"
#include "model/Region.h"
#include "model/VariableInfo.h"
#include "model/VariableVector.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace {

// Chunks grow from a few blocks to about this size, then stay there.
constexpr size_t chunkBytesLimit = size_t(1) << 20;

constexpr size_t roundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

} // namespace

System::System(int processCount, int locationCount)
    : processCount_(processCount), locations_(locationCount)
{
}

System::~System()
{
    for (void* chunk : chunks_)
        ::operator delete(chunk, std::align_val_t(stateAlignment));
}

System::Layout System::layout() const
{
    Layout l;
    l.integers = uint32_t(VariableInfo::integers().size());
    l.metas = uint32_t(VariableInfo::metas().size());
    l.dimension = uint32_t(ClockInfo::size());
    assert(l.dimension <= region::maxDimension);
    constexpr size_t word = sizeof(uint32_t);
    l.integersOffset = sizeof(GlobalState) + size_t(processCount_) * word;
    l.metasOffset = l.integersOffset + VariableVector::words(l.integers) * word;
    // For example, if the metas end at byte 100, zoneOffset is roundUp(104, 32) - 4 = 124. The
    // dimension word then fills bytes 124 to 127 and the bounds start at byte 128, a multiple of
    // 32 from the block's start.
    size_t zoneStart = l.metasOffset + VariableVector::words(l.metas) * word;
    // The bounds follow the dimension word on an alignment boundary.
    l.zoneOffset = roundUp(zoneStart + word, stateAlignment) - word;
    // Rounding the size up to 32 keeps aligned every block that freshBlock cuts back to back from
    // an aligned chunk.
    l.bytes = roundUp(l.zoneOffset + region::words(l.dimension) * word, stateAlignment);
    return l;
}

uint32_t System::getStateSize() const { return uint32_t(layout().bytes / sizeof(uint32_t)); }

size_t System::getStateBytes() const { return layout().bytes; }

GlobalState* System::constructState(void* block)
{
    if (!block)
        return nullptr;
    Layout l = layout();
    auto* base = static_cast<char*>(block);
    VariableVector* integers = VariableVector::construct(l.integers, base + l.integersOffset);
    VariableVector* metas = VariableVector::construct(l.metas, base + l.metasOffset);
    Region* zone = region::construct(l.dimension, false, base + l.zoneOffset);
    return new (block) GlobalState(this, processCount_, integers, metas, zone);
}

GlobalState* System::newState()
{
    if (!freeStates_.empty()) {
        GlobalState* state = freeStates_.back();
        freeStates_.pop_back();
        return state;
    }
    return constructState(freshBlock(layout().bytes));
}

void* System::freshBlock(size_t bytes)
{
    if (size_t(chunkEnd_ - chunkNext_) < bytes) {
        size_t blocks = nextChunkBlocks_;
        // Room for every block on the free list at once, so that release
        // never allocates.
        size_t needed = blocksMade_ + blocks;
        // Every block ever made may sit on the free list at once. For example, with 8 blocks made
        // and a chunk of 16 coming, there must be room for 24 pointers.
        if (freeStates_.capacity() < needed)
            freeStates_.reserve(std::max(needed, 2 * freeStates_.capacity()));
        // Reserved before the allocation, so the push_back after it cannot throw and leave the new
        // chunk unowned.
        chunks_.reserve(chunks_.size() + 1);
        auto* chunk = static_cast<char*>(::operator new(blocks * bytes, std::align_val_t(stateAlignment)));
        chunks_.push_back(chunk);
        chunkNext_ = chunk;
        chunkEnd_ = chunk + blocks * bytes;
        // Chunk sizes double (8, 16, 32 blocks and on) until one reaches the limit. With 256-byte
        // blocks that happens at 4096 blocks, and every later chunk keeps that count.
        if (blocks * bytes < chunkBytesLimit)
            nextChunkBlocks_ = blocks * 2;
    }
    void* block = chunkNext_;
    chunkNext_ += bytes;
    ++blocksMade_;
    return block;
}
