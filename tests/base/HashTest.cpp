#include "base/hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HashCase {
    const char* name;
    std::vector<uint32_t> key;
    uint32_t with_zero;       // initval 0
    uint32_t with_seed;       // initval 0x12345678
};

std::vector<uint32_t> spread(size_t n)
{
    std::vector<uint32_t> words;
    for (size_t i = 0; i < n; ++i) {
        words.push_back(uint32_t(i * 2654435761u));
    }
    return words;
}

// Values computed independently from the published mixing schedule. The
// lengths cover every tail size path: none, one group, a full block of
// nine, nine plus one, and two blocks plus a tail of eight.
TEST(Hash32, KnownValues)
{
    const HashCase cases[] = {
        {"empty", {}, 0x0, 0x12345678},
        {"one word", {1}, 0xaf93dea3, 0x3df645a9},
        {"three words", {1, 2, 3}, 0x7c2ba399, 0x63329ecd},
        {"nine words", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0x3994fdf1, 0xe2d26671},
        {"ten words", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0x2bbf4906, 0x1e68ef1f},
        {"seventeen words", spread(17), 0x19f0ce68, 0xb1f36949},
        {"extreme words", {0xffffffff, 0x80000000, 0x7ffffffe, 0}, 0x983dcfe3, 0x60fecd79},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base_hash32(c.key.data(), c.key.size(), 0), c.with_zero);
        EXPECT_EQ(base_hash32(c.key.data(), c.key.size(), 0x12345678), c.with_seed);
    }
}

// Every tail length after zero, one and two blocks of nine: the tail's
// groups of three are added from the last group down, the last group
// possibly short (words 0x01000193 * k + 7, initval 0xdeadbeef).
TEST(Hash32, EveryTailLength)
{
    const struct {
        size_t length;
        uint32_t hash;
    } cases[] = {{2, 0xfc2b7c71}, {4, 0x258eb10e}, {5, 0x4ebddf44}, {6, 0x2a4c0d6b}, {7, 0xdac153e2},
                 {8, 0x344edd75}, {11, 0x7c16154e}, {18, 0x3e2ffd80}, {26, 0x4f1df97c}};
    for (const auto& c : cases) {
        std::vector<uint32_t> key;
        for (uint32_t k = 0; k < c.length; ++k) {
            key.push_back(k * 0x01000193u + 7);
        }
        EXPECT_EQ(base_hash32(key.data(), key.size(), 0xdeadbeef), c.hash) << c.length << " words";
    }
}

TEST(Hash32, ChainingDiffersFromConcatenation)
{
    const uint32_t first[] = {1, 2, 3};
    const uint32_t second[] = {4, 5, 6};
    const uint32_t both[] = {1, 2, 3, 4, 5, 6};
    uint32_t chained = base_hash32(second, 3, base_hash32(first, 3, 0));
    EXPECT_EQ(chained, 0x7505703cu);
    EXPECT_EQ(base_hash32(both, 6, 0), 0xf2ec52c5u);
}

TEST(Hash32, ReadsOnlyTheGivenWords)
{
    uint32_t words[12] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint32_t before = base_hash32(words, 10, 3);
    words[10] = 99;
    words[11] = 98;
    EXPECT_EQ(base_hash32(words, 10, 3), before);
    words[9] = 0;
    EXPECT_NE(base_hash32(words, 10, 3), before);
}

TEST(Hash16, KnownValuesForEveryTailLength)
{
    const uint32_t expected[] = {0x7, 0x17c73033, 0x95a9f663, 0xdb5ac6b7,
                                 0xe053ed7e, 0xb17f2a8a, 0x3276a25f, 0x3a5aa753};
    for (uint16_t n = 0; n < 8; ++n) {
        std::vector<uint16_t> units;
        for (uint16_t u = 1; u <= n; ++u) {
            units.push_back(u);
        }
        EXPECT_EQ(base_hash16(units.data(), n, 7), expected[n]) << n << " units";
    }
    std::vector<uint16_t> thirteen;
    for (uint32_t i = 0; i < 13; ++i) {
        thirteen.push_back(uint16_t(i * 40503));
    }
    EXPECT_EQ(base_hash16(thirteen.data(), 13, 0), 0xc2013e9eu);
}

TEST(Hash8, KnownValuesForBlocksAndTails)
{
    uint8_t bytes[25];
    for (uint8_t k = 0; k < 25; ++k) {
        bytes[k] = uint8_t(k + 1);
    }
    const struct {
        size_t length;
        uint32_t hash;
    } cases[] = {{0, 0x0}, {1, 0xaf93dea3}, {5, 0x66699b38}, {11, 0xc3087488},
                 {12, 0x2f12f2bf}, {13, 0x407838fd}, {25, 0x1fd2b494}};
    for (const auto& c : cases) {
        EXPECT_EQ(base_hash8(bytes, c.length, 0), c.hash) << c.length << " bytes";
    }
}

} // namespace
