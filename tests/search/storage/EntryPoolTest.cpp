#include "search/storage/EntryPool.h"

#include <gtest/gtest.h>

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

} // namespace
