// Under AddressSanitizer an arena's blocks are checked as the sanitizer's
// heap checks its own: touching a block's redzone, a freed block or the
// chunk's bytes not handed out is reported, and so is freeing a block
// twice or an address inside one; freed blocks wait before they are handed
// out again, and the leak checker sees the heap's blocks that only arena
// blocks point to.

#include "base/MemoryArena.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sanitizer/lsan_interface.h>

namespace {

using base::MemoryArena;

// Each test with an arena of its own, current at the start.
class ArenaCheckTest : public testing::Test {
protected:
    void SetUp() override { base::makeArenaCurrent(&arena_); }
    void TearDown() override { base::makeArenaCurrent(nullptr); }

    char* block(std::size_t bytes)
    {
        auto* memory = static_cast<char*>(base::allocateInCurrentArena(bytes, 16));
        EXPECT_NE(memory, nullptr);
        return memory;
    }

    const MemoryArena& arena() const { return arena_; }

private:
    MemoryArena arena_;
};

using ArenaCheckDeathTest = ArenaCheckTest;

// Writes `bytes` at `memory` where the compiler cannot tell they are out
// of bounds.
void scribble(char* memory, std::size_t bytes) { std::memset(memory, 0x5a, bytes); }

TEST_F(ArenaCheckDeathTest, FreeingABlockTwiceIsReported)
{
    // A 48-byte block alone in its chunk, freed twice: the second free
    // would empty the chunk once more and hand out a live block anew.
    char* alone = block(48);
    ASSERT_TRUE(base::freeArenaBlock(alone));
    EXPECT_DEATH(base::freeArenaBlock(alone), "attempting double-free of a memory arena's block");
    // Also once it left the quarantine, beside a block in use.
    char* first = block(48);
    char* second = block(48);
    ASSERT_TRUE(base::freeArenaBlock(first));
    base::makeArenaCurrent(nullptr);
    EXPECT_DEATH(base::freeArenaBlock(first), "attempting double-free of a memory arena's block");
    EXPECT_DEATH(base::freeArenaBlock(second + 16), "attempting free inside a memory arena's block");
    // A large block's own mapping.
    base::makeArenaCurrent(&arena());
    char* large = block(100000);
    ASSERT_TRUE(base::freeArenaBlock(large));
    EXPECT_DEATH(base::freeArenaBlock(large), "attempting double-free of a memory arena's block");
}

TEST_F(ArenaCheckDeathTest, WritingPastABlockIsReported)
{
    for (std::size_t bytes : {std::size_t(1), std::size_t(48), std::size_t(100), std::size_t(8000),
                              std::size_t(100000)}) {
        char* memory = block(bytes);
        char* next = block(bytes);
        scribble(memory, bytes);
        scribble(next, bytes);
        EXPECT_DEATH(scribble(memory + bytes, 16), "use-after-poison") << bytes << " bytes";
        EXPECT_DEATH(scribble(memory + bytes - 1, 2), "use-after-poison") << bytes << " bytes";
    }
}

TEST_F(ArenaCheckDeathTest, TouchingAFreedBlockOrAChunkNotHandedOutIsReported)
{
    char* freed = block(64);
    char* last = block(64);
    ASSERT_TRUE(base::freeArenaBlock(freed));
    EXPECT_DEATH(scribble(freed, 1), "use-after-poison");
    // The chunk's next slot, not handed out.
    EXPECT_DEATH(scribble(last + 96, 1), "use-after-poison");
    // Still poisoned once out of the quarantine, in its free list.
    base::makeArenaCurrent(nullptr);
    EXPECT_DEATH(scribble(freed + 8, 1), "use-after-poison");
}

// A freed block is handed out again only once many others were freed
// after it, or its arena was made not current.
TEST_F(ArenaCheckTest, AFreedBlockWaitsBeforeItIsHandedOutAgain)
{
    char* freed = block(48);
    ASSERT_TRUE(base::freeArenaBlock(freed));
    std::vector<char*> blocks;
    for (int k = 0; k < 1000; ++k) {
        blocks.push_back(block(48));
        ASSERT_NE(blocks.back(), freed);
        ASSERT_TRUE(base::freeArenaBlock(blocks.back()));
    }
}

// Stores a new heap block in the arena's `holder` alone.
[[gnu::noinline]] void holdHeapBlock(void** holder) { *holder = std::malloc(100); }

[[gnu::noinline]] void freeHeldBlock(void** holder) { std::free(*holder); }

TEST_F(ArenaCheckTest, TheHeapsBlocksThatArenaBlocksPointToAreNoLeaks)
{
    auto* holder = static_cast<void**>(base::allocateInCurrentArena(sizeof(void*), 16));
    ASSERT_NE(holder, nullptr);
    holdHeapBlock(holder);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    freeHeldBlock(holder);
    base::freeArenaBlock(holder);
}

} // namespace
