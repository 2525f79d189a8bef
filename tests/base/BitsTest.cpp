/*
 * Tests the base bit helpers (setting random bits, shifting bits below a position, checking bit
 * indices) and base_file_name_from_path. Guard words placed after or around the buffers catch
 * writes beyond the word count given.
 */
#include "base/bits.h"
#include "base/path.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sums std::popcount over every word.
size_t set_bits(const std::vector<uint32_t>& words)
{
    size_t n = 0;
    for (uint32_t word : words) {
        n += size_t(std::popcount(word));
    }
    return n;
}

TEST(Bits, RandomBitsSetTheCountAskedFor)
{
    // A fixed seed makes every run draw the same sequence from std::rand.
    std::srand(7);
    // Three words hold 96 bits, so counts above 96 expect all 96 set. Each count is tried with
    // both mask values, and the expected count does not depend on the mask.
    for (uint32_t count : {0u, 1u, 5u, 40u, 95u, 96u, 200u}) {
        for (uint32_t mask : {0u, 0x80000001u}) {
            // One guard word on each side.
            std::vector<uint32_t> words(5, 0xdeadbeef);
            base_random_bits(words.data() + 1, 3, count, mask);
            EXPECT_EQ(words.front(), 0xdeadbeefu);
            EXPECT_EQ(words.back(), 0xdeadbeefu);
            std::vector<uint32_t> inside(words.begin() + 1, words.end() - 1);
            EXPECT_EQ(set_bits(inside), std::min<size_t>(count, 96)) << count << " " << mask;
        }
    }
}

TEST(Bits, ShiftBelowMovesTheBitsUnderThePosition)
{
    struct Case {
        std::vector<uint32_t> before;
        size_t position;
        std::vector<uint32_t> after;
    };
    const Case cases[] = {
        {{0x000000f0, 0}, 6, {0x0000003c, 0}},          // 4, 5 stay; 6, 7 go to 2, 3
        {{0x00000001, 0x00000003}, 32, {0xc0000001, 0}},  // from the next word down
        {{0x00000004, 0x80000000}, 3, {0x00000006, 0}},    // over a set bit
        {{0x0000000f, 0xffffffff}, 2, {0x00000003, 0}},   // no room below: bits are lost
        {{0x00000001, 0x00000001}, 64, {0x00000001, 0x00000001}},  // beyond the vector
        {{0xffffffff, 0}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = c.before;
        words.push_back(0xdeadbeef);
        // Only the words of before are passed, so the appended guard word must come back
        // unchanged.
        base_shift_bits_below(words.data(), c.before.size(), c.position);
        EXPECT_EQ(words.back(), 0xdeadbeefu);
        words.pop_back();
        EXPECT_EQ(words, c.after) << "position " << c.position;
    }
}

TEST(Bits, IndicesNumberTheSetBitsInOrder)
{
    std::vector<uint32_t> words = {0x00000005, 0x80000000};  // positions 0, 2, 63
    // Positions with a clear bit hold 99. The set bits at 0, 2 and 63 hold 0, 1 and 2, which
    // passes for a count of 3. A count of 4, or index 3 at position 63, fails. No words with a
    // count of 0 passes.
    std::vector<uint32_t> indices(64, 99);
    indices[0] = 0;
    indices[2] = 1;
    indices[63] = 2;
    EXPECT_TRUE(base_check_bit_indices(words.data(), 2, indices.data(), 3));
    EXPECT_FALSE(base_check_bit_indices(words.data(), 2, indices.data(), 4));
    indices[63] = 3;
    EXPECT_FALSE(base_check_bit_indices(words.data(), 2, indices.data(), 3));
    EXPECT_TRUE(base_check_bit_indices(words.data(), 0, indices.data(), 0));
}

TEST(Path, LastComponents)
{
    // Each case is a path, a prefix and the expected tail. With prefix "src", "/a/b/c/file.cpp"
    // keeps "c/file.cpp", while a directory whose name starts with "src", such as "srcdbm", keeps
    // one component more.
    const std::vector<std::tuple<const char*, const char*, std::string>> cases = {
        {"file.cpp", "src", "file.cpp"},
        {"dir/file.cpp", "src", "dir/file.cpp"},
        {"/a/b/c/file.cpp", "src", "c/file.cpp"},
        {"/a/b/srcdbm/file.cpp", "src", "b/srcdbm/file.cpp"},
        {"srcdbm/file.cpp", "src", "srcdbm/file.cpp"},
        {"b/srcdbm/file.cpp", "src", "b/srcdbm/file.cpp"},
        {"/a/sr/file.cpp", "src", "sr/file.cpp"},  // shorter than the prefix
        {"/a/b/", "src", "b/"},
    };
    for (const auto& [path, prefix, tail] : cases) {
        const char* result = base_file_name_from_path(path, prefix);
        EXPECT_EQ(result, tail) << path;
        // The result is a pointer into path itself, somewhere from its start to its end.
        EXPECT_TRUE(result >= path && result <= path + std::string(path).size());
    }
}

} // namespace
