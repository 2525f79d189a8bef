/*
 * Tests the encoded zone format, in which dbm_write_encoded writes a zone into one block from a
 * caller-supplied allocator, after a given number of reserved leading words. Other calls read that
 * block back, or compare it with a live zone. RecordingAllocator captures the single block, so
 * encode can strip the reserved words and compare the payload word for word against hand-worked
 * encodings. Round trips over random zones check that the full, bit-matrix and couple forms are
 * each reached in both widths and decode to the same matrix. Death tests check that reading or
 * relating forms 2 and 3 exits with code 2 and an exact message.
 */
#include "dbm/encoded.h"
#include "dbm/minimal.h"

#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

using zone_fixtures::Zone;
using zone_fixtures::describe;

namespace {

// Records every block it hands out; the words before the offset are
// filled with a sentinel.
struct RecordingAllocator {
    // Each allocation is kept as its own vector so its buffer outlives the call; encode expects
    // exactly one entry here after a write.
    std::vector<std::vector<uint32_t>> blocks;
    // When set, allocate returns null so the writer's failure path can be exercised.
    bool fail = false;

    // Callback shape taken by dbm_write_encoded: a word count and the opaque data pointer, which
    // is this recorder.
    static uint32_t* allocate(uint32_t words, void* data)
    {
        auto* self = static_cast<RecordingAllocator*>(data);
        if (self->fail) {
            return nullptr;
        }
        // Filling the whole block with the sentinel lets encode check that the writer left the
        // reserved leading words untouched.
        self->blocks.emplace_back(words, 0xabababab);
        return self->blocks.back().data();
    }
    // Writes in these tests must not release a block; any call is reported as a test failure and
    // frees nothing.
    static void deallocate(uint32_t*, uint32_t, void*) { ADD_FAILURE() << "deallocate called"; }
};

// Leading words the writer must reserve before the encoding; encode checks both still hold the
// sentinel and strips them.
constexpr uint32_t offset = 2;

// The encoding of the zone (after the offset) as a vector of words.
std::vector<uint32_t> encode(const Zone& zone, bool minimal, bool try16)
{
    RecordingAllocator allocator;
    // The returned pointer is the start of the block, not of the encoding, which begins offset
    // words in.
    uint32_t* block = dbm_write_encoded(zone.data(), zone.dim, minimal, try16, &allocator,
                                        RecordingAllocator::allocate, RecordingAllocator::deallocate, offset);
    EXPECT_EQ(allocator.blocks.size(), 1u);
    EXPECT_EQ(block, allocator.blocks.front().data());
    EXPECT_EQ(block[0], 0xababababu);
    EXPECT_EQ(block[1], 0xababababu);
    // Everything from the offset to the block's end is returned, so any extra words the writer
    // allocated would show up in the comparisons.
    return std::vector<uint32_t>(allocator.blocks.front().begin() + offset, allocator.blocks.front().end());
}

// The form sits in the three bits above the low 16 of the header; the low bits hold the dimension,
// as the headers built as dim | form << 16 below show.
uint32_t form_of(const std::vector<uint32_t>& encoded) { return (encoded[0] >> 16) & 7; }

TEST(Encoded, WorkedEncodings)
{
    Zone equal(3);
    equal.le(1, 2, 0);
    equal.le(2, 1, 0);
    // Two constraints, (1,2) and (2,1), bit form (a tie with the couples).
    EXPECT_EQ(encode(equal, true, false), (std::vector<uint32_t>{0x00840003, 1, 1, 0xa0}));
    // This header differs from the 32-bit one only in the form's low bit, and the two bound words
    // 1, 1 pack into one word.
    EXPECT_EQ(encode(equal, true, true), (std::vector<uint32_t>{0x00850003, 0x00010001, 0xa0}));

    Zone bounded(3);
    bounded.le(1, 0, 5);
    // A weak bound c is stored as 2c + 1 (compare "raw 16385" for 8192 below), so x1 <= 5 becomes
    // 11.
    EXPECT_EQ(encode(bounded, true, false), (std::vector<uint32_t>{0x00440003, 11, 0x8}));

    // Full forms: the six off-diagonal entries, row by row.
    EXPECT_EQ(encode(bounded, false, false),
              (std::vector<uint32_t>{0x3, 1, 1, 11, 11, uint32_t(DBM_INFINITY), uint32_t(DBM_INFINITY)}));
    // With try16 the six entries pack two per word in the same row order; the last word holds the
    // two infinite entries.
    EXPECT_EQ(encode(bounded, false, true), (std::vector<uint32_t>{0x10003, 0x00010001, 0x000b000b, 0x7ffe7ffe}));

    // Sparse constraints of a wide zone go into couples: x3 <= 2 and
    // x5 - x4 <= 1 in dimension 17 use 8-bit indices.
    Zone wide(17);
    wide.le(3, 0, 2);
    wide.le(5, 4, 1);
    std::vector<uint32_t> couples = encode(wide, true, false);
    // The bound words 5 and 3 are 2 and 1 stored raw; the last word gives each constraint's row
    // and column as a byte pair: (3,0), then (5,4).
    EXPECT_EQ(couples, (std::vector<uint32_t>{17 | 6u << 16 | 1u << 19 | 2u << 22, 5, 3, 3 | 0u << 8 | 5u << 16 | 4u << 24}));
    std::vector<uint32_t> couples16 = encode(wide, true, true);
    // The same two bounds share one word, and the index bytes sit in the header's dimension word's
    // lower bits instead of a separate word.
    EXPECT_EQ(couples16, (std::vector<uint32_t>{17 | 7u << 16 | 1u << 19 | 2u << 22, 0x00030005, 3 | 5u << 16 | 4u << 24}));

    // The same three constraints: in dimension 5 the bit matrix is one word
    // and wins the tie; in dimension 16 it takes 8 words and 4-bit couples
    // win.
    for (uint32_t dim : {5u, 16u}) {
        Zone narrow(dim);
        narrow.le(3, 0, 2);
        narrow.le(2, 4, 1);
        narrow.le(4, 1, 1);
        // Bits are numbered i * dim + j row by row: (2,4), (3,0) and (4,1) give 14, 15 and 21 in
        // dimension 5, and the bounds 3, 5, 3 follow in that bit order.
        std::vector<uint32_t> expected{dim | 4u << 16 | 3u << 22, 3, 5, 3, 1u << 14 | 1u << 15 | 1u << 21};
        if (dim == 16) {
            // In dimension 16 each couple is one byte with the row in the low nibble and the
            // column in the high one, so (2,4) is 0x42.
            expected = {dim | 6u << 16 | 3u << 22, 3, 5, 3, 0x42 | 0x03 << 8 | 0x14 << 16};
        }
        EXPECT_EQ(encode(narrow, true, false), expected) << dim;
    }
}

TEST(Encoded, SmallDimensionsAndTheUnconstrainedZone)
{
    Zone one(1);
    // Dimension 1 has no off-diagonal entries, so the header alone is the encoding.
    EXPECT_EQ(encode(one, true, true), (std::vector<uint32_t>{1}));
    for (uint32_t dim : {2u, 3u, 17u, 40u}) {
        Zone free(dim);
        // For every dimension tried, 2 included, the unconstrained zone encodes as a header with
        // no further words.
        EXPECT_EQ(encode(free, true, false), (std::vector<uint32_t>{dim | 0x60000})) << dim;
        Zone decoded(dim);
        // A stray finite entry in the target checks that reading overwrites entries the encoding
        // does not list.
        decoded.at(1, 0) = 3;
        EXPECT_EQ(dbm_read_encoded(decoded.data(), std::vector<uint32_t>{dim | 0x60000}.data()), dim);
        EXPECT_TRUE(dbm_is_unconstrained(decoded.data(), dim));
    }
    // Dimension 2 never uses a minimal form.
    Zone two(2);
    two.le(1, 0, 3);
    // Even with minimal requested, dimension 2 gets a full form; its two off-diagonal entries, 1
    // and 7, share one word.
    EXPECT_EQ(encode(two, true, false), (std::vector<uint32_t>{0x10002, 0x00070001}));
    two.le(1, 0, 20000);
    Zone big(2);
    big.le(1, 0, 20000);
    // 20000 is stored as 40001, which does not fit 16 bits, so even with try16 each entry takes
    // its own word.
    EXPECT_EQ(encode(big, true, true), (std::vector<uint32_t>{0x2, 1, 40001}));
}

TEST(Encoded, SixteenBitFormsOnlyWhenEveryBoundFits)
{
    Zone small(3);
    small.le(1, 0, 8000);
    small.le(2, 0, 100);
    EXPECT_EQ(form_of(encode(small, false, true)), DBM_ENCODED_FULL16);
    EXPECT_EQ(form_of(encode(small, false, false)), DBM_ENCODED_FULL32);
    // With minimal requested the form varies with the zone, but its low bit marks 16-bit bounds.
    EXPECT_EQ(form_of(encode(small, true, true)) & 1, 1u);

    Zone large(3);
    large.le(1, 0, 20000);
    EXPECT_EQ(form_of(encode(large, false, true)), DBM_ENCODED_FULL32);
    EXPECT_EQ(form_of(encode(large, true, true)) & 1, 0u);

    // Each bound fits, but their magnitudes OR to 32767.
    Zone mixed(3);
    mixed.le(1, 0, 8192);   // raw 16385
    mixed.lt(2, 0, 8191);   // raw 16382
    // Each raw value fits alone, but 16385 | 16382 = 32767, and the OR of magnitudes decides the
    // width, so the full form falls back to 32 bits.
    EXPECT_GE(dbm_bound_magnitude(mixed.data(), 3), 32766u);
    EXPECT_EQ(form_of(encode(mixed, false, true)), DBM_ENCODED_FULL32);
}

// 32 clocks with pairwise difference bounds, the given number of them with
// an upper bound, and the rest of the 39 clocks free: 992 + upper minimal
// constraints in dimension 40.
Zone dense(uint32_t upper)
{
    Zone zone(40);
    for (uint32_t i = 1; i <= 32; ++i) {
        for (uint32_t j = 1; j <= 32; ++j) {
            if (i != j) {
                zone.le(i, j, 1);
            }
        }
    }
    for (uint32_t i = 1; i <= upper; ++i) {
        zone.le(i, 0, 10);
    }
    return zone;
}

TEST(Encoded, CountWordFrom1024Constraints)
{
    std::vector<uint32_t> below = encode(dense(31), true, false);
    EXPECT_EQ(form_of(below), DBM_ENCODED_BITS32);
    // Below 1024 the constraint count sits in the header's top bits shifted left one with the low
    // bit clear: 1023 reads back as 2046.
    EXPECT_EQ(below[0] >> 21, 1023u << 1);
    // Size is the header, one word per 32-bit bound and the bit matrix.
    EXPECT_EQ(below.size(), 1 + 1023 + dbm_bit_matrix_words(40));

    std::vector<uint32_t> at = encode(dense(32), true, false);
    EXPECT_EQ(form_of(at), DBM_ENCODED_BITS32);
    // At 1024 the top bits hold only the value 1 and the count moves into the next word, which
    // adds one word to the size.
    EXPECT_EQ(at[0] >> 21, 1u);
    EXPECT_EQ(at[1], 1024u);
    EXPECT_EQ(at.size(), 2 + 1024 + dbm_bit_matrix_words(40));

    Zone decoded(40);
    dbm_read_encoded(decoded.data(), at.data());
    EXPECT_EQ(decoded, dense(32));
    std::vector<uint32_t> at16 = encode(dense(32), true, true);
    // With 16-bit bounds two share a word, so the 1024 bounds take 512 words.
    EXPECT_EQ(at16.size(), 2 + 512 + dbm_bit_matrix_words(40));
    dbm_read_encoded(decoded.data(), at16.data());
    EXPECT_EQ(decoded, dense(32));
}

// Random zones of the named dimensions through every form and back.
TEST(Encoded, RoundTrips)
{
    std::mt19937 random(2024);
    for (uint32_t dim : {1u, 2u, 3u, 17u, 40u}) {
        std::set<uint32_t> forms;
        for (int round = 0; round < 60; ++round) {
            // Every fourth round allows constants up to 30000, whose raw bounds exceed 16 bits, so
            // the 32-bit forms are reached as well.
            int32_t constant = round % 4 == 3 ? 30000 : 6;
            Zone zone = zone_fixtures::random_zone(random, dim, constant);
            for (bool minimal : {false, true}) {
                for (bool try16 : {false, true}) {
                    std::vector<uint32_t> encoded = encode(zone, minimal, try16);
                    forms.insert(form_of(encoded));
                    Zone decoded(dim);
                    // A stray diagonal value checks that the reader rewrites the diagonal too.
                    decoded.at(0, 0) = 77;
                    ASSERT_EQ(dbm_read_encoded(decoded.data(), encoded.data()), dim);
                    ASSERT_EQ(decoded, zone) << describe(zone) << "minimal " << minimal << " try16 " << try16;
                }
            }
        }
        // Only dimensions from 3 up must reach both full and both bit forms, and only 17 and 40
        // the couple forms.
        if (dim >= 3) {
            EXPECT_TRUE(forms.count(DBM_ENCODED_FULL32) && forms.count(DBM_ENCODED_FULL16)) << dim;
            EXPECT_TRUE(forms.count(DBM_ENCODED_BITS32) && forms.count(DBM_ENCODED_BITS16)) << dim;
        }
        if (dim >= 17) {
            EXPECT_TRUE(forms.count(DBM_ENCODED_COUPLES32) && forms.count(DBM_ENCODED_COUPLES16)) << dim;
        }
    }
}

TEST(Encoded, AnalyzedWriterMatchesTheDirectOne)
{
    std::mt19937 random(8);
    for (int round = 0; round < 30; ++round) {
        Zone zone = zone_fixtures::random_zone(random, 6, 5);
        std::vector<uint32_t> bits(dbm_bit_matrix_words(6));
        uint32_t n = dbm_minimal_graph(zone.data(), 6, bits.data());
        RecordingAllocator allocator;
        // The analyzed writer takes the minimal graph's bit matrix and count precomputed and is
        // asked for 16-bit bounds, so its output must equal a direct minimal write with try16.
        dbm_write_encoded_analyzed(zone.data(), 6, bits.data(), n, true, &allocator, RecordingAllocator::allocate,
                                   RecordingAllocator::deallocate, offset);
        std::vector<uint32_t> analyzed(allocator.blocks.front().begin() + offset, allocator.blocks.front().end());
        EXPECT_EQ(analyzed, encode(zone, true, true));
    }
}

// The default allocator pair, and a zone wider than the stack scratch
// space of the writer (its bit matrix and class arrays come from the heap).
TEST(Encoded, DefaultAllocatorAndWideZones)
{
    for (uint32_t dim : {5u, 300u}) {
        Zone zone(dim);
        for (uint32_t k = 1; k < dim; ++k) {
            ASSERT_TRUE(zone.le(k, 0, int32_t(k)));
        }
        ASSERT_TRUE(zone.le(2, 1, 0));
        ASSERT_TRUE(zone.le(1, 2, 0));  // one class {1, 2}
        // Null data with the default allocator pair and one reserved word; dimension 300 takes the
        // writer's heap path.
        uint32_t* block = dbm_write_encoded(zone.data(), dim, true, true, nullptr, base_default_allocator.allocate,
                                            base_default_allocator.deallocate, 1);
        ASSERT_NE(block, nullptr);
        Zone decoded(dim);
        EXPECT_EQ(dbm_read_encoded(decoded.data(), block + 1), dim);
        EXPECT_EQ(decoded, zone) << dim;
        Zone scratch(dim);
        EXPECT_EQ(dbm_relation_encoded(zone.data(), dim, block + 1, scratch.data()), DBM_EQUAL);
        base_default_allocator.deallocate(block, 0, nullptr);

        std::vector<uint32_t> bits(dbm_bit_matrix_words(dim));
        // Leaders 1, 3, 4, ...: a lower and an upper bound each, and the
        // cycle of the class {1, 2}.
        EXPECT_EQ(dbm_minimal_graph(zone.data(), dim, bits.data()), 2 * (dim - 2) + 2) << dim;
    }
}

TEST(Encoded, FailedAllocationWritesNothing)
{
    RecordingAllocator allocator;
    allocator.fail = true;
    Zone free(3), bounded(3), one(1), two(2);
    bounded.le(1, 0, 4);
    two.le(1, 0, 4);
    // The unconstrained, bounded, one-clock and two-clock zones take different writer paths, and
    // each must return null once allocation fails.
    for (const Zone* zone : {&free, &bounded, &one, &two}) {
        for (bool minimal : {false, true}) {
            EXPECT_EQ(dbm_write_encoded(zone->data(), zone->dim, minimal, true, &allocator, RecordingAllocator::allocate,
                                        RecordingAllocator::deallocate, offset),
                      nullptr);
        }
    }
}

TEST(Encoded, DimensionZeroReadsIntoNothing)
{
    const uint32_t header = 0;
    // With dimension 0 the reader is given no matrix and returns 0.
    EXPECT_EQ(dbm_read_encoded(nullptr, &header), 0u);
    Zone zero(3);
    std::vector<uint32_t> encoded = encode(Zone(0), true, true);
    EXPECT_EQ(encoded, (std::vector<uint32_t>{0}));
}

TEST(Encoded, RelationWithAndWithoutScratch)
{
    Zone zone(4);
    zone.le(1, 0, 4);
    zone.le(2, 3, 1);
    std::vector<uint32_t> minimal = encode(zone, true, false);
    std::vector<uint32_t> full = encode(zone, false, false);
    Zone scratch(4);
    EXPECT_EQ(dbm_relation_encoded(zone.data(), 4, minimal.data(), scratch.data()), DBM_EQUAL);
    // Without scratch space only inclusion is reported, so an equal zone comes back as DBM_SUBSET
    // in either form.
    EXPECT_EQ(dbm_relation_encoded(zone.data(), 4, minimal.data(), nullptr), DBM_SUBSET);
    EXPECT_EQ(dbm_relation_encoded(zone.data(), 4, full.data(), scratch.data()), DBM_EQUAL);
    EXPECT_EQ(dbm_relation_encoded(zone.data(), 4, full.data(), nullptr), DBM_SUBSET);

    // Dimension 1 and mismatched dimensions.
    Zone one(1);
    std::vector<uint32_t> one_encoded{1};
    EXPECT_EQ(dbm_relation_encoded(one.data(), 1, one_encoded.data(), scratch.data()), DBM_EQUAL);
    EXPECT_EQ(dbm_relation_encoded(one.data(), 1, one_encoded.data(), nullptr), DBM_SUBSET);
    // A dimension that differs from the encoding's header gives DBM_DIFFERENT in both directions.
    EXPECT_EQ(dbm_relation_encoded(zone.data(), 4, one_encoded.data(), scratch.data()), DBM_DIFFERENT);
    EXPECT_EQ(dbm_relation_encoded(one.data(), 1, minimal.data(), scratch.data()), DBM_DIFFERENT);

    std::mt19937 random(31);
    for (int round = 0; round < 300; ++round) {
        Zone a = zone_fixtures::random_zone(random, 4, 3);
        Zone b = round % 2 ? zone_fixtures::random_zone(random, 4, 3) : a;
        if (round % 4 == 0) {
            // Delaying b every fourth round makes it include a more often, so supersets and
            // inclusions both occur.
            dbm_up(b.data(), 4);
        }
        int exact = dbm_relation(a.data(), b.data(), 4);
        // Without scratch only the inclusion bit of the exact answer is expected.
        int included = (exact & DBM_SUBSET) ? DBM_SUBSET : DBM_DIFFERENT;
        for (bool minimal_form : {false, true}) {
            for (bool try16 : {false, true}) {
                std::vector<uint32_t> encoded = encode(b, minimal_form, try16);
                SCOPED_TRACE(describe(a) + "vs\n" + describe(b));
                EXPECT_EQ(dbm_relation_encoded(a.data(), 4, encoded.data(), scratch.data()), exact);
                EXPECT_EQ(dbm_relation_encoded(a.data(), 4, encoded.data(), nullptr), included);
                EXPECT_EQ(dbm_relation_encoded_lazy(a.data(), 4, encoded.data(), nullptr), included);
                int lazy = dbm_relation_encoded_lazy(a.data(), 4, encoded.data(), scratch.data());
                // With scratch, the lazy variant stops at DBM_SUBSET only for minimal forms; full
                // forms still give the exact relation.
                bool cheap_decides = minimal_form && (exact & DBM_SUBSET);
                EXPECT_EQ(lazy, cheap_decides ? DBM_SUBSET : exact);
            }
        }
    }
}

const char read_message[] = "\033[1;31mVAKORU 3.5.3 fatal error: invalid encoded DBM to read\033[0;0m\n";
const char relation_message[] =
    "\033[1;31mVAKORU 3.5.3 fatal error: invalid encoded DBM to compute relation with\033[0;0m\n";

// The exact text as a POSIX regular expression.
std::string exactly(const char* text)
{
    // Escapes each regular-expression metacharacter and anchors both ends, so the death tests
    // match only the whole message.
    std::string pattern = "^";
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::strchr("[].\\()*+?{}|^$", *c) != nullptr) {
            pattern += '\\';
        }
        pattern += *c;
    }
    return pattern + "$";
}

TEST(EncodedDeathTest, InvalidFormsEndTheProcess)
{
    // The lengths pin the messages byte for byte, terminal escape sequences included.
    EXPECT_EQ(std::strlen(read_message), 67u);
    EXPECT_EQ(std::strlen(relation_message), 84u);
    Zone zone(3);
    for (uint32_t form : {2u, 3u}) {
        // Dimension 3 with form 2 or 3 and zero words after the header.
        const uint32_t invalid[] = {3 | form << 16, 0, 0, 0, 0, 0, 0};
        Zone target(3);
        EXPECT_EXIT(dbm_read_encoded(target.data(), invalid), ::testing::ExitedWithCode(2), exactly(read_message));
        EXPECT_EXIT(dbm_relation_encoded(zone.data(), 3, invalid, nullptr), ::testing::ExitedWithCode(2),
                    exactly(relation_message));
        EXPECT_EXIT(dbm_relation_encoded_lazy(zone.data(), 3, invalid, target.data()), ::testing::ExitedWithCode(2),
                    exactly(relation_message));
        // The form is checked for the smallest dimensions too.
        for (uint32_t dim : {0u, 1u}) {
            // A header alone, so the form is rejected before any entries would be read.
            const uint32_t small[] = {dim | form << 16};
            EXPECT_EXIT(dbm_read_encoded(target.data(), small), ::testing::ExitedWithCode(2), exactly(read_message))
                << dim;
        }
    }
}

} // namespace
