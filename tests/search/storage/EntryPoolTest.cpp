#include "search/storage/EntryPool.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t unit = 8;

char* at(void* block, size_t units) { return static_cast<char*>(block) + units * unit; }

TEST(EntryPool, FreeBlocksAreReusedBySizeOrSplit)
{
    EntryPool pool(unit);
    void* ten = pool.allocate(10);
    void* far = pool.allocate(20);
    const size_t reserved = pool.bytesReserved();
    pool.deallocate(ten, 10);
    pool.deallocate(far, 20);
    EXPECT_EQ(pool.bytesInUse(), 0u);
    EXPECT_EQ(pool.peakBytesInUse(), 30 * unit);

    // The 10-unit block split in 6 and 4 units; the 20-unit one is too
    // large to split for 5 and serves a request of its own size.
    EXPECT_EQ(pool.allocate(6), ten);
    EXPECT_EQ(pool.allocate(4), at(ten, 6));
    void* fresh = pool.allocate(5);
    EXPECT_NE(fresh, far);
    EXPECT_EQ(pool.allocate(20), far);
    EXPECT_EQ(pool.bytesInUse(), 35 * unit);
    EXPECT_EQ(pool.peakBytesInUse(), 35 * unit);
    EXPECT_EQ(pool.bytesReserved(), reserved);
}

} // namespace
