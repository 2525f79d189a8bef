// Under AddressSanitizer an arena's blocks are checked as the sanitizer's
// heap checks its own: touching a block's redzone, a freed block, the
// chunk's bytes not handed out or a mapping given back is reported, and so
// is freeing a block twice, an address inside one or a block in another
// form than it was made in; freed blocks wait before they are handed out
// again, whatever becomes of their arena; the blocks live at exit are
// reported as leaks, and the leak checker sees the heap's blocks that only
// arena blocks point to.

#include "base/MemoryArena.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
    base::releaseQuarantinedArenaBlocks();
    EXPECT_DEATH(base::freeArenaBlock(first), "attempting double-free of a memory arena's block");
    EXPECT_DEATH(base::freeArenaBlock(second + 16), "attempting free inside a memory arena's block");
    // A large block's own mapping.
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
    base::releaseQuarantinedArenaBlocks();
    EXPECT_DEATH(scribble(freed + 8, 1), "use-after-poison");
}

// The 48-byte blocks the next `allocations` hand out, each freed at once,
// are not `freed`.
void expectNotHandedOutAgain(const char* freed, int allocations = 1000)
{
    for (int k = 0; k < allocations; ++k) {
        void* next = base::allocateInCurrentArena(48, 16);
        ASSERT_NE(next, freed) << "allocation " << k;
        ASSERT_TRUE(base::freeArenaBlock(next));
    }
}

// A freed block is handed out again only once many others were freed
// after it, also when its arena stopped being current meanwhile (and its
// chunk, were the block freed for good, would be empty).
TEST_F(ArenaCheckTest, AFreedBlockWaitsBeforeItIsHandedOutAgain)
{
    for (bool switched : {false, true}) {
        for (bool toAnother : {false, true}) {
            SCOPED_TRACE(!switched ? "staying current" : toAnother ? "with another current" : "with none current");
            MemoryArena own;
            MemoryArena other;
            base::makeArenaCurrent(&own);
            char* freed = block(48);
            ASSERT_TRUE(base::freeArenaBlock(freed));
            if (switched)
                base::makeArenaCurrent(toAnother ? &other : nullptr);
            base::makeArenaCurrent(&own);
            expectNotHandedOutAgain(freed);
            base::makeArenaCurrent(&arena());
        }
    }
}

// The quarantine is bounded by the bytes of the blocks' slots, not by
// their count: a freed block still waits once 20,000 others were freed
// after it (four syntaxChecks of the three trains free some 4,500), and
// is still poisoned.
TEST_F(ArenaCheckDeathTest, AFreedBlockWaitsWhileManyThousandsAreFreedAfterIt)
{
    char* freed = block(48);
    ASSERT_TRUE(base::freeArenaBlock(freed));
    expectNotHandedOutAgain(freed, 20000);
    EXPECT_DEATH(scribble(freed, 1), "use-after-poison");
}

// The bound is the sanitizer heap's own, quarantine_size_mb: with 1 MiB a
// block of a 64-byte slot leaves once 16,384 more were freed after it, and
// its slot is then handed out again.
TEST_F(ArenaCheckDeathTest, TheQuarantineHoldsAsManyBytesAsTheSanitizersHeap)
{
    // The child starts anew, and reads the setting at its first free.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string saved = options != nullptr ? options : "";
    ASSERT_EQ(setenv("ASAN_OPTIONS", (saved + ":quarantine_size_mb=1").c_str(), 1), 0);
    EXPECT_EXIT(
        {
            char* freed = block(48);
            base::freeArenaBlock(freed);
            int handedOutAgain = -1;
            for (int k = 0; k < 50000 && handedOutAgain < 0; ++k) {
                void* next = base::allocateInCurrentArena(48, 16);
                if (next == freed)
                    handedOutAgain = k;
                base::freeArenaBlock(next);
            }
            std::fprintf(stderr, "handed out again after %d\n", handedOutAgain);
            std::exit(handedOutAgain >= 16383 && handedOutAgain < 20000 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    if (options != nullptr)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

// A closed arena's freed blocks, freed before or after the close, keep
// their chunk while they wait: it serves no other arena.
TEST_F(ArenaCheckDeathTest, AClosedArenasFreedBlocksWait)
{
    for (bool freedAfterTheClose : {false, true}) {
        SCOPED_TRACE(freedAfterTheClose ? "freed after the close" : "freed before the close");
        char* freed;
        {
            MemoryArena closing;
            base::makeArenaCurrent(&closing);
            freed = block(48);
            if (!freedAfterTheClose)
                ASSERT_TRUE(base::freeArenaBlock(freed));
        }
        if (freedAfterTheClose)
            ASSERT_TRUE(base::freeArenaBlock(freed));
        MemoryArena next;
        base::makeArenaCurrent(&next);
        expectNotHandedOutAgain(freed);
        EXPECT_DEATH(scribble(freed, 1), "use-after-poison");
        base::makeArenaCurrent(&arena());
    }
}

// A mapping given back once the kept ones are full is unmapped later, with
// its neighbours; until then it stays poisoned.
TEST_F(ArenaCheckDeathTest, AMappingGivenBackStaysPoisonedUntilUnmapped)
{
    base::releaseQuarantinedArenaBlocks();
    base::releaseSpareArenaMemory();
    char* kept = block(base::spareArenaBytesLimit - 65536);
    char* givenBack = block(200000);
    scribble(givenBack, 200000);
    ASSERT_TRUE(base::freeArenaBlock(kept));
    ASSERT_TRUE(base::freeArenaBlock(givenBack));
    base::releaseQuarantinedArenaBlocks();
    EXPECT_DEATH(scribble(givenBack, 1), "use-after-poison");
    EXPECT_DEATH(scribble(givenBack + 150000, 1), "use-after-poison");
}

// The sanitizer's report of an address in or beside an arena block names
// the block, its size, its state and the form that made it, as it names
// the heap's.
TEST_F(ArenaCheckDeathTest, ReportsNameTheBlockAnAddressLiesInOrBeside)
{
    // In a fresh chunk of 2048-byte slots, its first block.
    char* first = block(2000);
    EXPECT_DEATH(scribble(first - 16, 1),
                 "0x[0-9a-f]+ is located 16 bytes to the left of 2000-byte region \\[0x[0-9a-f]+,0x[0-9a-f]+\\), a "
                 "block of a memory arena, live, made by malloc\n.*use-after-poison");
    char* freed = block(64);
    char* last = block(64);
    ASSERT_TRUE(base::freeArenaBlock(freed));
    EXPECT_DEATH(scribble(freed + 8, 1), "is located 8 bytes inside of 64-byte region .*, a block of a memory arena, "
                                         "freed, made by malloc\n");
    EXPECT_DEATH(scribble(last + 64, 1), "is located 0 bytes to the right of 64-byte region");
    // The next slot of 80 bytes, not handed out: the block before it.
    EXPECT_DEATH(scribble(last + 96, 1), "is located 32 bytes to the right of 64-byte region .*, live");
    EXPECT_DEATH(scribble(last + 200, 1), "lies in a chunk of a memory arena, in a slot of 80 bytes never handed out");
    base::releaseQuarantinedArenaBlocks();
    EXPECT_DEATH(scribble(freed, 1), "is located 0 bytes inside of 64-byte region .*, freed, made by malloc\n");
    // A large block, and the form of new that made it.
    void* aligned = base::allocateInCurrentArena(100000, 64, {base::AllocationKind::arrayNew, 64, 100000});
    ASSERT_NE(aligned, nullptr);
    EXPECT_DEATH(scribble(static_cast<char*>(aligned) + 100005, 1),
                 "is located 5 bytes to the right of 100000-byte region .*, live, made by operator new \\[\\] "
                 "aligned to 64\n");
    // A freed block whose chunk went back.
    base::releaseSpareArenaMemory();
    char* kept = block(base::spareArenaBytesLimit - 65536);
    char* givenBack = block(200000);
    ASSERT_TRUE(base::freeArenaBlock(kept));
    ASSERT_TRUE(base::freeArenaBlock(givenBack));
    base::releaseQuarantinedArenaBlocks();
    EXPECT_DEATH(scribble(givenBack + 150000, 1),
                 "is located 150000 bytes inside of 200000-byte region .*, freed, made by malloc, in a chunk given "
                 "back");
    // The heap's blocks are the sanitizer's to name.
    char* heap = static_cast<char*>(std::malloc(48));
    std::free(heap);
    EXPECT_DEATH(scribble(heap, 1), "=+\n==[0-9]+==ERROR: AddressSanitizer: heap-use-after-free");
}

using base::AllocationKind;
using base::BlockForm;

constexpr BlockForm plain{AllocationKind::plain, 0, 0};

constexpr BlockForm scalar(std::size_t bytes, std::size_t alignment = 0)
{
    return {AllocationKind::scalarNew, alignment, bytes};
}

constexpr BlockForm array(std::size_t bytes, std::size_t alignment = 0)
{
    return {AllocationKind::arrayNew, alignment, bytes};
}

// A small and a large block made as `made` (whose size it gives) and freed
// as `freed`.
struct FormCase {
    BlockForm made;
    BlockForm freed;
    // The report; none when the forms agree.
    const char* report;
};

const FormCase formCases[] = {
    {array(24), scalar(0), "alloc-dealloc-mismatch \\(operator new \\[\\] vs operator delete\\)"},
    {scalar(24), array(0), "alloc-dealloc-mismatch \\(operator new vs operator delete \\[\\]\\)"},
    {{AllocationKind::plain, 0, 24}, scalar(0), "alloc-dealloc-mismatch \\(malloc vs operator delete\\)"},
    {scalar(24), plain, "alloc-dealloc-mismatch \\(operator new vs free\\)"},
    {scalar(24, 64), scalar(0), "new-delete-type-mismatch \\(made with alignment 64, freed with 0\\)"},
    {scalar(24), scalar(16), "new-delete-type-mismatch \\(made of (1000)?24 bytes, freed as (1000)?16\\)"},
    {array(24, 64), array(24, 32), "new-delete-type-mismatch"},
    {scalar(24), scalar(0), nullptr},
    {scalar(24), scalar(24), nullptr},
    {array(24, 64), array(24, 64), nullptr},
    {array(24, 64), array(0, 64), nullptr},
};

// The size of a case's large block, and the size a sized free tells.
BlockForm larger(BlockForm form)
{
    if (form.bytes != 0)
        form.bytes += 100000;
    return form;
}

TEST_F(ArenaCheckDeathTest, FreeingInAnotherFormIsReported)
{
    for (const FormCase& form : formCases) {
        for (bool large : {false, true}) {
            const BlockForm made = large ? larger(form.made) : form.made;
            const BlockForm freed = large ? larger(form.freed) : form.freed;
            SCOPED_TRACE(testing::Message() << (form.report ? form.report : "agreeing forms") << ", " << made.bytes
                                            << " bytes");
            void* memory = base::allocateInCurrentArena(made.bytes, made.alignment ? made.alignment : 16, made);
            ASSERT_NE(memory, nullptr);
            if (form.report != nullptr)
                EXPECT_DEATH(base::freeArenaBlock(memory, freed), form.report);
            else
                EXPECT_TRUE(base::freeArenaBlock(memory, freed));
        }
    }
}

TEST_F(ArenaCheckDeathTest, BlocksLiveAtExitAreReportedWithTheirSizes)
{
    // The child runs this test alone, without the blocks others left live.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            base::reportArenaLeaksAtExit();
            block(24);
            base::allocateInCurrentArena(100000, 16, scalar(100000));
            base::freeArenaBlock(block(48));
            std::exit(0);
        },
        "detected memory leaks in memory arenas: 100024 byte\\(s\\) in 2 block\\(s\\)\n"
        ".*leak of (24 byte\\(s\\) at 0x[0-9a-f]+, made by malloc|100000 byte\\(s\\) at 0x[0-9a-f]+, made by operator new)\n"
        ".*leak of (24|100000) byte");
    // A block that outlived its arena but was freed before the exit.
    EXPECT_EXIT(
        {
            base::reportArenaLeaksAtExit();
            char* survivor;
            {
                MemoryArena closing;
                base::makeArenaCurrent(&closing);
                survivor = block(24);
            }
            base::freeArenaBlock(survivor);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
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
