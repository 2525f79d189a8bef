/*
 * Keeps the nonzero hashes of recorded states in a linear-probing table whose size is a power of
 * two. The table grows before it would become more than half full.
 */
#include "search/successor/RevisitDetector.h"

#include "search/storage/StateHash.h"

namespace {

constexpr size_t initialSlots = 1024;

// The slot of the hash or the empty slot where it belongs.
size_t slotOf(const std::vector<uint32_t>& slots, uint32_t hash)
{
    // The mask works only because the size is a power of two; for example, 1024 slots give mask
    // 1023, and hash 1025 starts at slot 1.
    const size_t mask = slots.size() - 1;
    // The low bits of base_hash32 are mixed as well as the high ones.
    size_t slot = hash & mask;
    while (slots[slot] != 0 && slots[slot] != hash)
        slot = (slot + 1) & mask;
    return slot;
}

uint32_t nonZeroHash(const GlobalState* state)
{
    const uint32_t hash = hashWithZone(state);
    return hash == 0 ? 1 : hash;
}

} // namespace

bool RevisitDetector::record(const GlobalState* state)
{
    const uint32_t hash = nonZeroHash(state);
    // Growth happens before probing, so an empty slot always remains and the probe loop ends. With
    // 1024 slots the 512th record fits, and the 513th grows the table to 2048; a duplicate can
    // trigger growth too.
    if (2 * (used_ + 1) > slots_.size())
        grow();
    const size_t slot = slotOf(slots_, hash);
    if (slots_[slot] == hash)
        return true;
    slots_[slot] = hash;
    ++used_;
    return false;
}

bool RevisitDetector::recorded(const GlobalState* state) const
{
    if (slots_.empty())
        return false;
    const uint32_t hash = nonZeroHash(state);
    return slots_[slotOf(slots_, hash)] == hash;
}

void RevisitDetector::clear()
{
    std::vector<uint32_t>().swap(slots_);
    used_ = 0;
}

void RevisitDetector::grow()
{
    std::vector<uint32_t> larger(slots_.empty() ? initialSlots : 2 * slots_.size(), 0);
    for (uint32_t hash : slots_)
        if (hash != 0)
            larger[slotOf(larger, hash)] = hash;
    slots_.swap(larger);
}
