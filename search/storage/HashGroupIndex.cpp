#include "search/storage/HashGroupIndex.h"

#include <algorithm>

namespace {

// Room for an eighth more at a time, and no more than a quarter to spare
// after a slot is taken out: groups are many and stay long.
template <typename T>
void pushTight(std::vector<T>& values, T value)
{
    if (values.size() == values.capacity())
        values.reserve(values.size() + values.size() / 8 + 4);
    values.push_back(value);
}

template <typename T>
void eraseTight(std::vector<T>& values, uint32_t at)
{
    values.erase(values.begin() + at);
    if (values.capacity() > values.size() + values.size() / 4 + 8)
        values.shrink_to_fit();
}

} // namespace

void HashGroupIndex::push(Group& group, uint64_t summary, uint32_t entry)
{
    pushTight(group.summaries, summary);
    pushTight(group.entries, entry);
}

uint32_t HashGroupIndex::slotOf(const Group& group, uint32_t entry)
{
    return uint32_t(std::find(group.entries.begin(), group.entries.end(), entry) - group.entries.begin());
}

void HashGroupIndex::takeOut(Group& group, uint32_t slot)
{
    eraseTight(group.summaries, slot);
    eraseTight(group.entries, slot);
}

void HashGroupIndex::reverseAll()
{
    for (auto& [hash, group] : groups_) {
        std::reverse(group.summaries.begin(), group.summaries.end());
        std::reverse(group.entries.begin(), group.entries.end());
    }
}
