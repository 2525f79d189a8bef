/*
 * Tests DataAllocator, a pool that cuts blocks of 32-bit words one after another and keeps freed
 * blocks per size for reuse. The tests cover reuse order, alignment and overlap, refused sizes,
 * starting a new pool, the printed statistics, reset, and use through base_allocator_t callbacks.
 */
#include "base/DataAllocator.h"
#include "base/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(DataAllocator, FreedBlocksAreReusedBySize)
{
    DataAllocator pool;
    uint32_t* three = pool.allocate(3);
    uint32_t* five = pool.allocate(5);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(five, three + 3);  // cut one after the other
    pool.deallocate(three, 3);
    pool.deallocate(five, 5);
    // A freed block is handed out again only for a request of its own size.
    EXPECT_EQ(pool.allocate(5), five);
    EXPECT_EQ(pool.allocate(3), three);
    // With both freed blocks taken again, the next block is cut fresh right after five.
    EXPECT_EQ(pool.allocate(3), five + 5);  // the free list is empty again

    // Blocks of one word are as large as a free-list link.
    uint32_t* a = pool.allocate(1);
    uint32_t* b = pool.allocate(1);
    // On a platform with 8-byte pointers this is 2, so two one-word blocks lie at least 2 words
    // apart.
    constexpr long link_words = long(sizeof(void*) / 4);
    EXPECT_GE(b - a, link_words);
    pool.deallocate(a, 1);
    pool.deallocate(b, 1);
    // The block freed last comes back first.
    EXPECT_EQ(pool.allocate(1), b);
    EXPECT_EQ(pool.allocate(1), a);
}

TEST(DataAllocator, BlocksAreAlignedAndDoNotOverlap)
{
    DataAllocator pool;
    std::set<std::pair<uintptr_t, uintptr_t>> blocks;
    // Sizes run 1, 8, 15, … up to 295, and every size divisible by 3 is freed right away, so later
    // blocks may reuse those places.
    for (uint32_t words = 1; words < 300; words += 7) {
        uint32_t* block = pool.allocate(words);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(uint32_t), 0u);
        for (uint32_t k = 0; k < words; ++k) {
            block[k] = words;  // the whole block is writable
        }
        blocks.insert({reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block + words)});
        if (words % 3 == 0) {
            pool.deallocate(block, words);
            blocks.erase({reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block + words)});
        }
    }
    // The set orders pairs by start address, so each block must start at or after the end of the
    // one before.
    uintptr_t end = 0;
    for (const auto& [first, last] : blocks) {
        EXPECT_GE(first, end) << "blocks overlap";
        end = last;
    }
}

TEST(DataAllocator, RefusesEmptyAndOversizedRequests)
{
    DataAllocator pool;
    EXPECT_EQ(pool.allocate(0), nullptr);
    EXPECT_EQ(pool.allocate(DataAllocator::pool_words + 1), nullptr);
    EXPECT_EQ(pool.allocate(UINT32_MAX), nullptr);
    pool.deallocate(nullptr, 0);  // nothing

    // A whole pool can be had: it starts a new one.
    uint32_t* first = pool.allocate(10);
    uint32_t* whole = pool.allocate(DataAllocator::pool_words);
    ASSERT_NE(whole, nullptr);
    whole[DataAllocator::pool_words - 1] = 1;
    // The whole pool does not fit after the first 10 words, so it comes from a new pool.
    EXPECT_NE(whole, first + 10);
}

// What does not fit in the rest of the pool starts a new one; the rest
// serves a later request of exactly its size.
TEST(DataAllocator, TheRestOfAFullPoolIsKept)
{
    DataAllocator pool;
    uint32_t* big = pool.allocate(DataAllocator::pool_words - 100);
    uint32_t* next = pool.allocate(200);
    EXPECT_NE(next, big + (DataAllocator::pool_words - 100));
    // The 200-word block went to a second pool, leaving the first pool's last 100 words for this
    // request.
    EXPECT_EQ(pool.allocate(100), big + (DataAllocator::pool_words - 100));

    std::ostringstream stats;
    pool.printStats(stats);
    EXPECT_EQ(stats.str().substr(0, 43), "DataAllocator stats: 2 pools allocated\nTota");

    // After reset the statistics show a single pool with nothing allocated or free.
    pool.reset();
    std::ostringstream after;
    pool.printStats(after);
    EXPECT_EQ(after.str(),
              "DataAllocator stats: 1 pools allocated\n"
              "Total memory             : 16777216B\t= 16.0MB\n"
              "Memory allocated         : 0B\n"
              "Available in current pool: 16777216B\t= 16.0MB\n"
              "Deallocated available    : 0B\n"
              "Details of deallocated memory:\n");
}

TEST(DataAllocator, StatsCountFreeMemoryPerSize)
{
    DataAllocator pool;
    uint32_t* blocks[3] = {pool.allocate(4), pool.allocate(4), pool.allocate(300)};
    pool.allocate(2);
    pool.deallocate(blocks[0], 4);
    pool.deallocate(blocks[1], 4);
    pool.deallocate(blocks[2], 300);  // beyond the first table
    std::ostringstream stats;
    pool.printStats(stats);
    // Allocated is the 2-word block, 8B. Freed is 2 × 4 × 4 + 300 × 4 = 1232B. The pool has given
    // out 310 words, 1240B, leaving 16777216 − 1240 = 16775976B.
    EXPECT_EQ(stats.str(),
              "DataAllocator stats: 1 pools allocated\n"
              "Total memory             : 16777216B\t= 16.0MB\n"
              "Memory allocated         : 8B\n"
              "Available in current pool: 16775976B\t= 15.10MB\n"
              "Deallocated available    : 1232B\t= 1.2kB\n"
              "Details of deallocated memory: [4]=32B [300]=1.2kB\n");
    EXPECT_EQ(pool.allocate(300), blocks[2]);
}

TEST(DataAllocator, ServesAsAllocationCallbacks)
{
    DataAllocator pool;
    // The pool pointer rides in data and is handed back to each callback.
    base_allocator_t callbacks = {&pool, base_data_allocator_allocate, base_data_allocator_deallocate};
    uint32_t* block = callbacks.allocate(6, callbacks.data);
    callbacks.deallocate(block, 6, callbacks.data);
    // A block freed through the callback serves the next 6-word request directly.
    EXPECT_EQ(pool.allocate(6), block);
}

} // namespace
