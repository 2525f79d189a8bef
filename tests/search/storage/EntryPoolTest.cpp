#include "search/storage/EntryPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr size_t unit = 8;

// Blocks come back by size only, never split or joined, so that a search
// repeated over the same pool takes no more memory than the first one.
TEST(EntryPool, FreeBlocksServeRequestsOfTheirSize)
{
    EntryPool pool(unit);
    void* ten = pool.allocate(10);
    void* twenty = pool.allocate(20);
    pool.deallocate(ten, 10);
    pool.deallocate(twenty, 20);
    EXPECT_EQ(pool.bytesInUse(), 0u);
    EXPECT_EQ(pool.peakBytesInUse(), 30 * unit);
    const size_t reserved = pool.bytesReserved();

    void* six = pool.allocate(6);
    EXPECT_NE(six, ten);
    EXPECT_NE(six, twenty);
    EXPECT_EQ(pool.allocate(20), twenty);
    EXPECT_EQ(pool.allocate(10), ten);
    EXPECT_EQ(pool.bytesInUse(), 36 * unit);
    EXPECT_EQ(pool.peakBytesInUse(), 36 * unit);

    for (int round = 0; round < 100; ++round) {
        void* a = pool.allocate(7);
        void* b = pool.allocate(9);
        pool.deallocate(a, 7);
        pool.deallocate(b, 9);
    }
    EXPECT_EQ(pool.bytesReserved(), reserved);
}

// Every block, from chunks of every size (growing ones, full ones, the
// rest of a chunk served from a free list, a block with a chunk of its
// own), has a reference of its own that leads back to it.
TEST(EntryPool, EveryBlockHasAReferenceThatLeadsBackToIt)
{
    for (size_t unitBytes : {size_t(8), size_t(16)}) {
        EntryPool pool(unitBytes);
        std::vector<void*> blocks;
        for (size_t k = 0; k < 40000; ++k)
            blocks.push_back(pool.allocate(1 + k % 13));
        blocks.push_back(pool.allocate((size_t(3) << 20) / unitBytes));
        blocks.push_back(pool.allocate(5));
        pool.deallocate(blocks[7], 1 + 7 % 13);
        blocks.push_back(pool.allocate(1 + 7 % 13));

        std::set<uint32_t> seen;
        for (void* block : blocks) {
            const uint32_t reference = pool.referenceOf(block);
            ASSERT_NE(reference, EntryPool::noReference);
            EXPECT_EQ(pool.blockAt(reference), block);
            seen.insert(reference);
        }
        // The block given back and handed out again is the one counted twice.
        EXPECT_EQ(seen.size(), blocks.size() - 1);
        EXPECT_GT(pool.bytesReserved(), size_t(4) << 20);
    }
}

} // namespace
