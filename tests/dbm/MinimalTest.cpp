/*
 * Checks the minimal constraint graph of a zone. dbm_minimal_graph marks the entries needed to
 * rebuild the zone in a bit matrix, where entry (i, j) is bit i * dim + j, and returns how many it
 * marked; dbm_drop_implicit_lower and dbm_minimal_constraints are checked on the same encoding.
 * set_bits reads the marks back as indices, and rebuilt closes a zone that holds only those
 * entries. With these, the random test checks that the marked edges rebuild the zone and that none
 * of them can be left out.
 */
#include "dbm/minimal.h"

#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using zone_fixtures::Zone;
using zone_fixtures::describe;

namespace {

std::vector<uint32_t> set_bits(const std::vector<uint32_t>& bits, uint32_t dim)
{
    std::vector<uint32_t> indices;
    // Scans all dim * dim indices in order, so the result comes out sorted.
    for (uint32_t index = 0; index < dim * dim; ++index) {
        if (dbm_bit_is_set(bits.data(), index)) {
            indices.push_back(index);
        }
    }
    return indices;
}

// The closure of the given entries of the zone alone (everything else
// unbounded).
Zone rebuilt(const Zone& zone, const std::vector<uint32_t>& indices)
{
    Zone result(zone.dim);
    // Every entry starts unbounded and each diagonal entry at weak zero, so only the chosen
    // entries constrain the closure.
    for (dbm_bound_t& raw : result.bounds) {
        raw = DBM_INFINITY;
    }
    for (uint32_t i = 0; i < zone.dim; ++i) {
        result.at(i, i) = DBM_ZERO_WEAK;
    }
    for (uint32_t index : indices) {
        result.bounds[index] = zone.bounds[index];
    }
    dbm_close(result.data(), zone.dim);
    return result;
}

TEST(MinimalGraph, ClassOfEqualClocks)
{
    Zone zone(3);
    zone.le(1, 2, 0);
    zone.le(2, 1, 0);  // x1 = x2
    std::vector<uint32_t> bits(dbm_bit_matrix_words(3));
    EXPECT_EQ(dbm_minimal_graph(zone.data(), 3, bits.data()), 3u);
    // The cycle x1 -> x2 -> x1 keeps the class of equal clocks, plus the lower bound (0, 1) that
    // ties the class to the reference clock.
    EXPECT_EQ(set_bits(bits, 3), (std::vector<uint32_t>{0 * 3 + 1, 1 * 3 + 2, 2 * 3 + 1}));
    // Given the 3 edges found, it clears the lower bound (0, 1), keeps the cycle and returns 2.
    EXPECT_EQ(dbm_drop_implicit_lower(zone.data(), 3, bits.data(), 3), 2u);
    EXPECT_EQ(set_bits(bits, 3), (std::vector<uint32_t>{1 * 3 + 2, 2 * 3 + 1}));
}

TEST(MinimalGraph, PathThroughTheReferenceClockDropsTheDirectEdge)
{
    Zone zone(3);
    zone.le(1, 0, 5);
    std::vector<uint32_t> bits(dbm_bit_matrix_words(3));
    EXPECT_EQ(dbm_minimal_graph(zone.data(), 3, bits.data()), 3u);
    EXPECT_EQ(set_bits(bits, 3), (std::vector<uint32_t>{1, 2, 3}));  // (0,1), (0,2), (1,0)
    // Both lower bounds (0, 1) and (0, 2) are cleared, leaving x1 <= 5 alone.
    EXPECT_EQ(dbm_drop_implicit_lower(zone.data(), 3, bits.data(), 3), 1u);
    EXPECT_EQ(set_bits(bits, 3), (std::vector<uint32_t>{3}));
}

TEST(MinimalGraph, ClassesWithTheReferenceClockAndThreeMembers)
{
    Zone zone(5);
    zone.le(1, 0, 3);
    zone.le(0, 1, -3);  // x1 = 3: in the class of the reference clock
    zone.le(2, 3, 1);
    zone.le(3, 2, -1);
    zone.le(3, 4, 0);
    zone.le(4, 3, 0);   // x2 = x3 + 1 = x4 + 1
    std::vector<uint32_t> bits(dbm_bit_matrix_words(5));
    uint32_t n = dbm_minimal_graph(zone.data(), 5, bits.data());
    std::vector<uint32_t> indices = set_bits(bits, 5);
    EXPECT_EQ(n, indices.size());
    // Cycles 0 -> 1 -> 0 and 2 -> 3 -> 4 -> 2, and the lower bound of the
    // class of x2 against the reference clock's class.
    for (uint32_t index : {0 * 5 + 1, 1 * 5 + 0, 2 * 5 + 3, 3 * 5 + 4, 4 * 5 + 2, 0 * 5 + 2}) {
        EXPECT_TRUE(dbm_bit_is_set(bits.data(), index)) << index;
    }
    EXPECT_EQ(n, 6u);
}

TEST(MinimalGraph, DimensionTwoConstraints)
{
    Zone zone(2);
    // All bits are set beforehand, to show that the call overwrites the word rather than adding to
    // it.
    uint32_t bits[1] = {0xffffffff};
    EXPECT_EQ(dbm_minimal_constraints(zone.data(), 2, bits), 1u);
    // A zone made by Zone(2) needs only its (0, 1) entry, which is bit 1.
    EXPECT_EQ(bits[0], 1u << 1);
    zone.le(1, 0, 4);
    EXPECT_EQ(dbm_minimal_constraints(zone.data(), 2, bits), 2u);
    // Adding x1 <= 4 also marks (1, 0), which is bit 2 for dimension 2.
    EXPECT_EQ(bits[0], (1u << 1) | (1u << 2));
    bits[0] = 0xffffffff;
    // Dimension 1 has no constraints, and the call clears the word.
    EXPECT_EQ(dbm_minimal_constraints(zone.data(), 1, bits), 0u);
    EXPECT_EQ(bits[0], 0u);
}

// The minimal graph of random zones rebuilds the zone, and no edge of it
// can be left out.
TEST(MinimalGraph, DescribesTheZoneAndEveryEdgeIsNeeded)
{
    std::mt19937 random(77);
    for (uint32_t dim : {2u, 3u, 4u, 6u, 9u}) {
        for (int round = 0; round < 60; ++round) {
            Zone zone = zone_fixtures::random_zone(random, dim, 4);
            if (round % 3 == 0 && dim > 2) {
                // Equal clocks make classes.
                if (!zone.le(1, 2, 1) || !zone.le(2, 1, -1)) {
                    continue;
                }
            }
            std::vector<uint32_t> bits(dbm_bit_matrix_words(dim));
            uint32_t n = dbm_minimal_graph(zone.data(), dim, bits.data());
            std::vector<uint32_t> indices = set_bits(bits, dim);
            ASSERT_EQ(n, indices.size());
            ASSERT_EQ(rebuilt(zone, indices), zone) << describe(zone);
            for (size_t left_out = 0; left_out < indices.size(); ++left_out) {
                std::vector<uint32_t> fewer = indices;
                fewer.erase(fewer.begin() + long(left_out));
                // Leaving out any one marked edge must change the rebuilt zone.
                ASSERT_NE(rebuilt(zone, fewer), zone) << describe(zone) << "edge " << indices[left_out];
            }
        }
    }
}

} // namespace
