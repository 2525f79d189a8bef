/*
 * Checks the word helpers: copying, filling and comparing runs of 32-bit words, sorting them, and
 * filling them from the C runtime's generator.
 */
#include "base/sort.h"
#include "base/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

TEST(Words, CopyAndFillTouchExactlyNWords)
{
    for (size_t n : {0u, 1u, 2u, 7u, 8u, 9u}) {
        // A sentinel word on each side of the range catches any write beyond its n words.
        std::vector<uint32_t> source(n + 2), target(n + 2, 0xdeadbeef);
        for (size_t k = 0; k < source.size(); ++k) {
            source[k] = uint32_t(k * 7 + 1);
        }
        base_copy_words(target.data() + 1, source.data() + 1, n);
        EXPECT_EQ(target.front(), 0xdeadbeefu) << n;
        EXPECT_EQ(target.back(), 0xdeadbeefu) << n;
        EXPECT_TRUE(std::equal(source.begin() + 1, source.begin() + 1 + long(n), target.begin() + 1)) << n;

        std::vector<int32_t> filled(n + 2, 5);
        base_fill_words(filled.data() + 1, n, -3);
        EXPECT_EQ(filled.front(), 5);
        EXPECT_EQ(filled.back(), 5);
        EXPECT_EQ(std::count(filled.begin(), filled.end(), -3), long(n)) << n;
    }
}

TEST(Words, EqualFindsADifferenceAtEveryPosition)
{
    // Zero words compare equal even when both pointers are null.
    EXPECT_TRUE(base_equal_words(static_cast<const uint32_t*>(nullptr), nullptr, 0));
    for (size_t n : {1u, 5u, 8u, 13u, 24u}) {
        std::vector<uint32_t> a(n), b(n);
        for (size_t k = 0; k < n; ++k) {
            a[k] = b[k] = uint32_t(k * 31);
        }
        EXPECT_TRUE(base_equal_words(a.data(), b.data(), n));
        for (size_t k = 0; k < n; ++k) {
            // Flipping only the top bit at each position in turn, then restoring it, checks that a
            // difference is found wherever it lies, the last word included.
            b[k] ^= 0x80000000u;
            EXPECT_FALSE(base_equal_words(a.data(), b.data(), n)) << n << " words, difference at " << k;
            b[k] = a[k];
        }
    }
}

TEST(Sort, SortsLikeTheStandardLibrary)
{
    // A fixed seed makes every failing pattern reproducible.
    std::srand(7);
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 10u, 100u, 1000u}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<uint32_t> words(n);
            for (size_t k = 0; k < n; ++k) {
                switch (pattern) {
                case 0: words[k] = uint32_t(std::rand()) * 2654435761u; break;  // random, full range
                case 1: words[k] = uint32_t(std::rand() % 3); break;           // many duplicates
                case 2: words[k] = uint32_t(k); break;                         // sorted
                default: words[k] = uint32_t(n - k) | 0x80000000u; break;      // reversed, high bit
                }
            }
            std::vector<uint32_t> expected = words;
            std::sort(expected.begin(), expected.end());
            // The result must equal std::sort's, so duplicates, sorted input and high-bit values
            // must all end up in unsigned order.
            base_sort_u32(words.data(), n);
            EXPECT_EQ(words, expected) << n << " words, pattern " << pattern;
        }
    }
}

TEST(Words, FillRandomFollowsTheRuntimeGenerator)
{
    std::srand(11);
    std::vector<uint32_t> expected(6);
    for (uint32_t& word : expected) {
        word = uint32_t(std::rand());
    }
    // Reseeding repeats the same rand sequence, so the fill must take one rand() per word, in
    // order, unchanged apart from the cast.
    std::srand(11);
    std::vector<uint32_t> words(6);
    base_fill_random(words.data(), words.size());
    EXPECT_EQ(words, expected);
}

} // namespace
