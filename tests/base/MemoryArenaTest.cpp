// An arena hands out aligned, distinct blocks while it is current, and
// gives its address space back: a chunk once nothing in it lives, a block
// that outlived its arena when it is freed, to the mappings kept for the
// next arenas, which are few and serve them.

#include "base/MemoryArena.h"
#include "tests/Sanitized.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace {

using base::MemoryArena;

struct Block {
    char* memory;
    std::size_t bytes;
};

bool aligned(const void* memory, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(memory) % alignment == 0;
}

using base::spareArenaBytesLimit;

// Closes every arena a test leaves current or open before the next. The
// freed blocks that wait under AddressSanitizer before they are freed for
// good are freed for good before the mappings are counted.
class MemoryArenaTest : public testing::Test {
protected:
    void SetUp() override
    {
        base::releaseQuarantinedArenaBlocks();
        base::releaseSpareArenaMemory();
        before_ = base::mappedArenaBytes();
    }
    void TearDown() override { base::makeArenaCurrent(nullptr); }

    // What is mapped for arenas beyond what was before the test.
    std::size_t extra() const
    {
        base::releaseQuarantinedArenaBlocks();
        return base::mappedArenaBytes() - before_;
    }
    // The same without the mappings kept for the next arenas.
    std::size_t extraInUse() const
    {
        base::releaseQuarantinedArenaBlocks();
        base::releaseSpareArenaMemory();
        return extra();
    }

private:
    std::size_t before_ = 0;
};

TEST_F(MemoryArenaTest, ServesNothingWithoutACurrentArena)
{
    EXPECT_EQ(base::allocateInCurrentArena(16, 16), nullptr);
    MemoryArena arena;
    EXPECT_EQ(base::allocateInCurrentArena(16, 16), nullptr);
    base::makeArenaCurrent(&arena);
    void* block = base::allocateInCurrentArena(16, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(base::freeArenaBlock(block));
    base::makeArenaCurrent(nullptr);
    EXPECT_EQ(base::allocateInCurrentArena(16, 16), nullptr);
    // Closing the current arena leaves none current.
    base::makeArenaCurrent(&arena);
    {
        MemoryArena closed = std::move(arena);
    }
    EXPECT_EQ(base::allocateInCurrentArena(16, 16), nullptr);
}

// Every size up to beyond the largest small block, under every alignment
// the server's operator new asks for: aligned, writable, not overlapping,
// and all of it unmapped once freed and closed.
TEST_F(MemoryArenaTest, BlocksOfEverySizeAndAlignmentAreDistinctAndGoBack)
{
    std::vector<Block> blocks;
    {
        MemoryArena arena;
        base::makeArenaCurrent(&arena);
        for (std::size_t alignment : {std::size_t(8), std::size_t(16), std::size_t(32), std::size_t(64),
                                      std::size_t(128), std::size_t(256), std::size_t(4096), std::size_t(32768)}) {
            for (std::size_t bytes = 0; bytes <= 20000; bytes += bytes < 300 ? 1 : 997) {
                auto* memory = static_cast<char*>(base::allocateInCurrentArena(bytes, alignment));
                ASSERT_NE(memory, nullptr) << bytes << " bytes aligned to " << alignment;
                EXPECT_TRUE(aligned(memory, alignment < 16 ? 16 : alignment)) << bytes << " / " << alignment;
                std::memset(memory, int(blocks.size() % 251), bytes);
                blocks.push_back({memory, bytes});
            }
        }
        EXPECT_EQ(base::allocateInCurrentArena(16, 65536), nullptr);
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            for (std::size_t i = 0; i < blocks[k].bytes; ++i)
                ASSERT_EQ(blocks[k].memory[i], char(k % 251)) << "block " << k << " overwritten";
        }
        for (const Block& block : blocks)
            EXPECT_TRUE(base::freeArenaBlock(block.memory));
    }
    EXPECT_LE(extra(), spareArenaBytesLimit);
    EXPECT_EQ(extraInUse(), 0u);
}

TEST_F(MemoryArenaTest, AFreedBlockIsReused)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "under AddressSanitizer a freed block waits in a quarantine (ArenaCheckTest)";
    MemoryArena arena;
    base::makeArenaCurrent(&arena);
    void* first = base::allocateInCurrentArena(40, 16);
    ASSERT_TRUE(base::freeArenaBlock(first));
    EXPECT_EQ(base::allocateInCurrentArena(48, 16), first);
    EXPECT_TRUE(base::freeArenaBlock(first));
}

// The heap's blocks, other memory and the inside of a large block are not
// an arena's, also while arenas have chunks mapped.
TEST_F(MemoryArenaTest, LeavesOtherMemoryAlone)
{
    MemoryArena arena;
    base::makeArenaCurrent(&arena);
    auto* large = static_cast<char*>(base::allocateInCurrentArena(100000, 16));
    void* small = base::allocateInCurrentArena(24, 16);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    void* heap = std::malloc(24);
    int local = 0;
    EXPECT_FALSE(base::freeArenaBlock(heap));
    EXPECT_FALSE(base::freeArenaBlock(&local));
    EXPECT_FALSE(base::freeArenaBlock(nullptr));
    EXPECT_FALSE(base::freeArenaBlock(large + 16));
    EXPECT_FALSE(base::freeArenaBlock(large + 70000));
    // Other memory mapped just after a short chunk, in the same 64 KiB.
    const std::uintptr_t granule = reinterpret_cast<std::uintptr_t>(small) & ~std::uintptr_t(0xffff);
    void* after = mmap(reinterpret_cast<void*>(granule + 0x8000), 4096, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (after != MAP_FAILED) {
        EXPECT_FALSE(base::freeArenaBlock(after));
        munmap(after, 4096);
    }
    std::free(heap);
    EXPECT_TRUE(base::freeArenaBlock(large));
    EXPECT_TRUE(base::freeArenaBlock(small));
}

// A model's many small blocks, freed while their arena is open: all but a
// few empty chunks go back at once, and the rest when another arena is
// made current; a few are kept.
TEST_F(MemoryArenaTest, AnOpenArenaGivesBackChunksNothingLivesIn)
{
    {
        MemoryArena arena;
        base::makeArenaCurrent(&arena);
        std::vector<void*> blocks;
        for (int k = 0; k < 200000; ++k)
            blocks.push_back(base::allocateInCurrentArena(std::size_t(16 + 16 * (k % 7)), 16));
        EXPECT_GT(extra(), std::size_t(10) << 20);
        for (void* block : blocks)
            ASSERT_TRUE(base::freeArenaBlock(block));
        EXPECT_LT(extra(), spareArenaBytesLimit + (std::size_t(1) << 20));
        // Made not current, it keeps only its bookkeeping.
        base::makeArenaCurrent(nullptr);
        EXPECT_LE(extra(), spareArenaBytesLimit + 4096);
        EXPECT_EQ(extraInUse(), 4096u);
    }
    EXPECT_EQ(extraInUse(), 0u);
}

// The memory that closed arenas gave back serves the next ones: arenas
// made and closed one after another, each with the blocks of a small
// model, map no more than the first; what is kept for them stays within
// its limit.
TEST_F(MemoryArenaTest, TheNextArenasReuseWhatTheLastGaveBack)
{
    const std::size_t sizes[] = {16, 24, 40, 64, 100, 200, 1000, 5000, 20000, 300000};
    std::size_t afterFirst = 0;
    for (int round = 0; round < 5; ++round) {
        MemoryArena arena;
        base::makeArenaCurrent(&arena);
        std::vector<void*> blocks;
        for (int k = 0; k < 200; ++k) {
            for (std::size_t bytes : sizes) {
                if (bytes < 10000 || k == 0)
                    blocks.push_back(base::allocateInCurrentArena(bytes, 16));
            }
        }
        if (round == 0)
            afterFirst = extra();
        else
            EXPECT_EQ(extra(), afterFirst) << "round " << round;
        for (void* block : blocks)
            ASSERT_TRUE(base::freeArenaBlock(block));
        base::releaseQuarantinedArenaBlocks();
        base::makeArenaCurrent(nullptr);
    }
    EXPECT_LE(extra(), spareArenaBytesLimit);
    EXPECT_EQ(extraInUse(), 0u);
    // A large model's arena keeps no more than the limit either.
    {
        MemoryArena arena;
        base::makeArenaCurrent(&arena);
        std::vector<void*> blocks;
        for (int k = 0; k < 100000; ++k)
            blocks.push_back(base::allocateInCurrentArena(48, 16));
        for (void* block : blocks)
            ASSERT_TRUE(base::freeArenaBlock(block));
    }
    EXPECT_LE(extra(), spareArenaBytesLimit);
}

// Blocks that outlive their arena keep their chunks only until freed, and
// a closed arena's chunks never serve again.
TEST_F(MemoryArenaTest, BlocksThatOutliveTheirArenaGoBackWhenFreed)
{
    std::vector<void*> survivors;
    void* large = nullptr;
    {
        MemoryArena arena;
        base::makeArenaCurrent(&arena);
        std::vector<void*> blocks;
        for (int k = 0; k < 50000; ++k)
            blocks.push_back(base::allocateInCurrentArena(64, 16));
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            if (k % 1000 == 0)
                survivors.push_back(blocks[k]);
            else
                base::freeArenaBlock(blocks[k]);
        }
        large = base::allocateInCurrentArena(1 << 20, 16);
        ASSERT_NE(large, nullptr);
    }
    EXPECT_GT(extra(), 0u);
    MemoryArena next;
    base::makeArenaCurrent(&next);
    for (int k = 0; k < 1000; ++k) {
        void* block = base::allocateInCurrentArena(64, 16);
        for (void* survivor : survivors)
            ASSERT_NE(reinterpret_cast<std::uintptr_t>(block) >> 16, reinterpret_cast<std::uintptr_t>(survivor) >> 16);
        base::freeArenaBlock(block);
    }
    base::makeArenaCurrent(nullptr);
    {
        MemoryArena closed = std::move(next);
    }
    for (void* survivor : survivors)
        EXPECT_TRUE(base::freeArenaBlock(survivor));
    EXPECT_TRUE(base::freeArenaBlock(large));
    EXPECT_EQ(extraInUse(), 0u);
}

} // namespace
