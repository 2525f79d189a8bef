#ifndef SEARCH_STORAGE_HASH_GROUP_INDEX_H
#define SEARCH_STORAGE_HASH_GROUP_INDEX_H

#include <cstdint>
#include <unordered_map>
#include <vector>

// For the hashes whose chains hold many entries, those entries side by
// side in chain order, each as its summary and its 32-bit pool reference,
// so that a walk over them reads two arrays instead of following the
// chain. The index owns no entry; its owner keeps every group in step
// with the table: an entry pushed at the head of its chain is pushed
// here, an entry taken out of the table is taken out here, and a table
// that reverses its chains reverses the groups.
class HashGroupIndex {
public:
    // Slot k is summaries[k] and entries[k], in reverse chain order: the
    // first entry of the chain is the last slot.
    struct Group {
        std::vector<uint64_t> summaries;
        std::vector<uint32_t> entries;

        uint32_t size() const { return uint32_t(entries.size()); }
    };

    // The group of a hash; null when it has none.
    Group* find(uint32_t hash)
    {
        auto found = groups_.find(hash);
        return found == groups_.end() ? nullptr : &found->second;
    }
    // A new empty group for a hash that has none. Groups stay where they
    // are until erased.
    Group& create(uint32_t hash) { return groups_[hash]; }
    void erase(uint32_t hash) { groups_.erase(hash); }

    // The highest slot below end whose summary and offered do not each
    // hold a bit the other lacks; none when there is none.
    static constexpr uint32_t none = UINT32_MAX;
    static uint32_t lastRelated(const Group& group, uint32_t end, uint64_t offered);

    // The entry became the first of its chain.
    static void push(Group& group, uint64_t summary, uint32_t entry);
    // The slot holding an entry of the group.
    static uint32_t slotOf(const Group& group, uint32_t entry);
    // Takes a slot out; the slots below it keep their places.
    static void takeOut(Group& group, uint32_t slot);

    // Reverses the slots of one group, and of every group (every chain of
    // the table reversed its order).
    static void reverse(Group& group);
    void reverseAll();
    // Keeps the entries that keep() accepts, in reverse order, and drops
    // the groups left empty.
    template <typename Keep>
    void keepReversed(Keep keep);
    // Calls visit(entry) for every entry and drops every group.
    template <typename Visit>
    void dropAll(Visit visit);

private:
    std::unordered_map<uint32_t, Group> groups_;
};

template <typename Keep>
void HashGroupIndex::keepReversed(Keep keep)
{
    // In place: clearing a set never needs memory.
    for (auto found = groups_.begin(); found != groups_.end();) {
        Group& group = found->second;
        uint32_t kept = 0;
        for (uint32_t slot = 0; slot < group.size(); ++slot) {
            if (keep(group.entries[slot])) {
                group.summaries[kept] = group.summaries[slot];
                group.entries[kept] = group.entries[slot];
                ++kept;
            }
        }
        if (kept == 0) {
            found = groups_.erase(found);
            continue;
        }
        group.summaries.resize(kept);
        group.entries.resize(kept);
        reverse(group);
        ++found;
    }
}

template <typename Visit>
void HashGroupIndex::dropAll(Visit visit)
{
    for (auto& [hash, group] : groups_)
        for (uint32_t entry : group.entries)
            visit(entry);
    groups_.clear();
}

#endif
