#include "search/storage/HashGroupIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

bool related(uint64_t summary, uint64_t offered) { return (offered & ~summary) == 0 || (summary & ~offered) == 0; }

// The scan four summaries a step finds, from every end down, the slot the
// plain scan finds, on groups of every length modulo four and with the
// related slots in every lane.
TEST(HashGroupIndex, LastRelatedIsThePlainScansAnswer)
{
    std::mt19937_64 random(5);
    int found = 0;
    for (uint32_t size = 0; size < 40; ++size) {
        for (int round = 0; round < 20; ++round) {
            const uint64_t offered = random() & random();
            HashGroupIndex::Group group;
            for (uint32_t k = 0; k < size; ++k) {
                // About one in eight related: a subset or a superset.
                const uint64_t noise = random();
                uint64_t summary = noise;
                if (noise % 8 == 0)
                    summary = offered & random();
                else if (noise % 8 == 1)
                    summary = offered | random();
                HashGroupIndex::push(group, summary, k);
            }
            for (uint32_t end = 0; end <= size; ++end) {
                uint32_t expected = HashGroupIndex::none;
                for (uint32_t slot = end; slot-- > 0;) {
                    if (related(group.summaries[slot], offered)) {
                        expected = slot;
                        break;
                    }
                }
                ASSERT_EQ(HashGroupIndex::lastRelated(group, end, offered), expected) << size << " " << end;
                found += expected != HashGroupIndex::none;
            }
        }
    }
    EXPECT_GT(found, 1000);
}

// Slots follow the chain reversed: pushes go on top, taking out keeps the
// order of the rest, reversal and a clear's filter reverse it.
TEST(HashGroupIndex, SlotsKeepTheirOrderThroughEveryChange)
{
    HashGroupIndex index;
    HashGroupIndex::Group& group = index.create(7);
    for (uint32_t entry = 0; entry < 6; ++entry)
        HashGroupIndex::push(group, entry * 10, entry);
    EXPECT_EQ(HashGroupIndex::slotOf(group, 4), 4u);
    HashGroupIndex::takeOut(group, 1);
    EXPECT_EQ(group.entries, (std::vector<uint32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(group.summaries, (std::vector<uint64_t>{0, 20, 30, 40, 50}));

    index.reverseAll();
    EXPECT_EQ(group.entries, (std::vector<uint32_t>{5, 4, 3, 2, 0}));
    EXPECT_EQ(group.summaries, (std::vector<uint64_t>{50, 40, 30, 20, 0}));

    HashGroupIndex::push(index.create(9), 1, 100);
    index.keepReversed([](uint32_t entry) { return entry % 2 == 0; });
    ASSERT_NE(index.find(7), nullptr);
    EXPECT_EQ(index.find(7)->entries, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(index.find(7)->summaries, (std::vector<uint64_t>{0, 20, 40}));
    EXPECT_NE(index.find(9), nullptr);
    index.keepReversed([](uint32_t entry) { return entry != 100; });
    EXPECT_EQ(index.find(9), nullptr);

    std::vector<uint32_t> visited;
    index.dropAll([&visited](uint32_t entry) { visited.push_back(entry); });
    EXPECT_EQ(visited, (std::vector<uint32_t>{4, 2, 0}));
    EXPECT_EQ(index.find(7), nullptr);
}

} // namespace
