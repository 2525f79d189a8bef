/*
 * Keeps each hash's group as two parallel arrays of summaries and pool references that always
 * change together, so a slot index names the same entry in both. push adds a slot at the top,
 * takeOut erases one and leaves the lower slots in place, and reverse flips both arrays.
 * lastRelated scans downwards from a given end for a summary that is a subset or superset of the
 * offered one.
 */
#include "search/storage/HashGroupIndex.h"

#include "dbm/vectorised.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for an eighth more at a time, and no more than a quarter to spare
// after a slot is taken out: groups are many and stay long.
template <typename T>
void pushTight(std::vector<T>& values, T value)
{
    // Growth is about an eighth rather than a doubling: a full vector of 64 slots gets a capacity
    // of 64 + 8 + 4 = 76.
    if (values.size() == values.capacity())
        values.reserve(values.size() + values.size() / 8 + 4);
    values.push_back(value);
}

template <typename T>
void eraseTight(std::vector<T>& values, uint32_t at)
{
    values.erase(values.begin() + at);
    // Shrinks only when the spare room exceeds a quarter plus eight: at 40 slots a capacity up to
    // 58 is kept, and 59 is shrunk.
    if (values.capacity() > values.size() + values.size() / 4 + 8)
        values.shrink_to_fit();
}

// Related when either bit set lies within the other, so equal summaries are related and a zero
// summary is related to any.
bool related(uint64_t summary, uint64_t offered) { return (offered & ~summary) == 0 || (summary & ~offered) == 0; }

// Four summaries a step, from the top down; nearly all are unrelated.
DBM_VECTORISED
uint32_t lastRelatedIn(const uint64_t* summaries, uint32_t end, uint64_t offered)
{
    using Lanes = uint64_t __attribute__((vector_size(32)));
    const Lanes mine = {offered, offered, offered, offered};
    for (; end >= 4; end -= 4) {
        Lanes lanes;
        std::memcpy(&lanes, summaries + end - 4, sizeof lanes);
        const auto hit = ((mine & ~lanes) == 0) | ((lanes & ~mine) == 0);
        if ((hit[0] | hit[1] | hit[2] | hit[3]) == 0)
            continue;
        // Lanes are checked from the highest, so the topmost related slot of the four wins, as in
        // the tail loop.
        for (uint32_t k = 4; k-- > 0;)
            if (hit[k])
                return end - 4 + k;
    }
    // These are the 0 to 3 lowest slots left over after the steps of four.
    while (end-- > 0)
        if (related(summaries[end], offered))
            return end;
    return HashGroupIndex::none;
}

} // namespace

uint32_t HashGroupIndex::lastRelated(const Group& group, uint32_t end, uint64_t offered)
{
    return lastRelatedIn(group.summaries.data(), end, offered);
}

void HashGroupIndex::push(Group& group, uint64_t summary, uint32_t entry)
{
    pushTight(group.summaries, summary);
    pushTight(group.entries, entry);
}

uint32_t HashGroupIndex::slotOf(const Group& group, uint32_t entry)
{
    // Answers group.size() when the entry is not in the group.
    return uint32_t(std::find(group.entries.begin(), group.entries.end(), entry) - group.entries.begin());
}

void HashGroupIndex::takeOut(Group& group, uint32_t slot)
{
    eraseTight(group.summaries, slot);
    eraseTight(group.entries, slot);
}

void HashGroupIndex::reverse(Group& group)
{
    std::reverse(group.summaries.begin(), group.summaries.end());
    std::reverse(group.entries.begin(), group.entries.end());
}

void HashGroupIndex::reverseAll()
{
    for (auto& [hash, group] : groups_)
        reverse(group);
}
