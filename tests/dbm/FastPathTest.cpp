// The shortcuts of the zone library against the plain computations they
// stand for, on random zones: the lazy relation with an encoded minimal
// zone against dbm_relation with the decoded one, the closure of the plus
// extrapolations against a full closure, and the closure of loosened rows
// against dbm_close.

#include "dbm/dbm.h"
#include "dbm/encoded.h"
#include "dbm/extrapolation.h"

#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using zone_fixtures::Zone;
using zone_fixtures::describe;

namespace {

constexpr uint32_t dims[] = {2, 3, 4, 6, 9, 12};

// A zone related to `zone` in one of several ways: equal, delayed (it then
// includes it), tightened by one constraint (included), with a clock reset
// (often neither), or an unrelated random zone.
Zone relative(std::mt19937& random, const Zone& zone, int32_t max_constant)
{
    Zone other = zone;
    const uint32_t dim = zone.dim;
    switch (random() % 5) {
    case 0:
        return other;
    case 1:
        dbm_up(other.data(), dim);
        return other;
    case 2: {
        uint32_t i = 1 + uint32_t(random() % (dim - 1));
        dbm_bound_t upper = other.at(i, 0);
        dbm_bound_t lower = other.at(0, i);
        bool non_empty = upper != DBM_INFINITY && dbm_bound_constant(upper) + dbm_bound_constant(lower) > 0
                             ? other.le(i, 0, dbm_bound_constant(upper) - 1)
                             : other.le(0, i, dbm_bound_constant(lower) - 1);
        return non_empty ? other : zone;
    }
    case 3:
        dbm_reset_clock(other.data(), dim, 1 + uint32_t(random() % (dim - 1)), 0);
        return other;
    default:
        return zone_fixtures::random_zone(random, dim, max_constant);
    }
}

uint32_t* allocate_into(uint32_t words, void* data)
{
    auto* block = static_cast<std::vector<uint32_t>*>(data);
    block->assign(words, 0);
    return block->data();
}

std::vector<uint32_t> encode_minimal(const Zone& zone, bool try16)
{
    std::vector<uint32_t> block;
    EXPECT_NE(dbm_write_encoded(zone.data(), zone.dim, true, try16, &block, allocate_into, nullptr, 0), nullptr);
    return block;
}

TEST(FastPath, LazyEncodedRelationAnswersAsTheDecodedOne)
{
    std::mt19937 random(2024);
    std::map<int, int> seen;
    for (uint32_t dim : dims) {
        for (int round = 0; round < 400; ++round) {
            Zone stored = zone_fixtures::random_zone(random, dim, 6);
            Zone offered = relative(random, stored, 6);
            if (round % 2) {
                std::swap(stored, offered);
            }
            const int exact = dbm_relation(offered.data(), stored.data(), dim);
            Zone scratch(dim);
            for (bool try16 : {false, true}) {
                std::vector<uint32_t> encoded = encode_minimal(stored, try16);
                // Equal counts as included with a minimal form (small or
                // dense zones are written in full form).
                const bool minimal_form = ((encoded[0] >> 16) & 4) != 0;
                const int expected = minimal_form && (exact & DBM_SUBSET) ? DBM_SUBSET : exact;
                seen[expected] += minimal_form ? 1 : 0;
                ASSERT_EQ(dbm_relation_encoded_lazy(offered.data(), dim, encoded.data(), scratch.data()), expected)
                    << describe(offered) << "vs\n" << describe(stored);
            }
        }
    }
    // Every answer occurs, so every way out of the test is taken.
    EXPECT_GT(seen[DBM_SUBSET], 100);
    EXPECT_GT(seen[DBM_SUPERSET], 100);
    EXPECT_GT(seen[DBM_DIFFERENT], 100);
}

// The plus operators as defined, closed in full.
void lu_plus_plain(Zone& zone, const std::vector<int32_t>& lower, const std::vector<int32_t>& upper)
{
    const uint32_t dim = zone.dim;
    bool changed = false;
    auto below_minus = [](dbm_bound_t raw, int32_t c) { return int64_t(dbm_bound_constant(raw)) < -int64_t(c); };
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t lower_bound = zone.at(0, i);
        if (below_minus(lower_bound, lower[i])) {
            for (uint32_t j = 0; j < dim; ++j) {
                zone.at(i, j) = i == j ? DBM_ZERO_WEAK : DBM_INFINITY;
            }
            changed = true;
        }
        if (below_minus(lower_bound, upper[i])) {
            zone.at(0, i) = upper[i] < 0 ? DBM_ZERO_WEAK : dbm_bound_strict(-upper[i]);
            for (uint32_t j = 1; j < dim; ++j) {
                zone.at(j, i) = i == j ? DBM_ZERO_WEAK : DBM_INFINITY;
            }
            changed = true;
        }
    }
    for (uint32_t i = 1; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t raw = zone.at(i, j);
            if (i != j && raw != DBM_INFINITY && dbm_bound_constant(raw) > lower[i]) {
                zone.at(i, j) = DBM_INFINITY;
                changed = true;
            }
        }
    }
    if (changed) {
        dbm_close(zone.data(), dim);
    }
}

int32_t random_constant(std::mt19937& random, int32_t max_constant)
{
    switch (random() % 4) {
    case 0:
        return DBM_UNUSED_CLOCK;
    case 1:
        return -1;
    default:
        return int32_t(random() % uint32_t(max_constant + 1));
    }
}

TEST(FastPath, PlusExtrapolationsCloseAsAFullClosureWould)
{
    std::mt19937 random(99);
    for (uint32_t dim : dims) {
        for (int round = 0; round < 300; ++round) {
            Zone zone = zone_fixtures::random_zone(random, dim, 12);
            if (round % 3 == 0) {
                dbm_up(zone.data(), dim);
            }
            std::vector<int32_t> lower(dim, 0), upper(dim, 0), max(dim, 0);
            for (uint32_t k = 1; k < dim; ++k) {
                lower[k] = random_constant(random, 8);
                upper[k] = random_constant(random, 8);
                max[k] = std::max(lower[k], upper[k]);
            }
            Zone lu = zone, lu_plain = zone, m = zone, m_plain = zone;
            dbm_extrapolate_lu_bounds_plus(lu.data(), dim, lower.data(), upper.data());
            lu_plus_plain(lu_plain, lower, upper);
            ASSERT_EQ(lu, lu_plain) << describe(zone) << "gave\n" << describe(lu) << "not\n" << describe(lu_plain);
            // The maximal-bound operator is the one with equal constants.
            dbm_extrapolate_max_bounds_plus(m.data(), dim, max.data());
            lu_plus_plain(m_plain, max, max);
            ASSERT_EQ(m, m_plain) << describe(zone) << "gave\n" << describe(m) << "not\n" << describe(m_plain);
        }
    }
}

TEST(FastPath, ClosingLoosenedRowsIsAFullClosure)
{
    std::mt19937 random(5);
    for (uint32_t dim : dims) {
        for (int round = 0; round < 200; ++round) {
            Zone zone = zone_fixtures::random_zone(random, dim, 10);
            uint32_t rows[dbm_touched_words(64)] = {};
            for (uint32_t i = 0; i < dim; ++i) {
                if (random() % 3 != 0) {
                    continue;
                }
                rows[i / 32] |= 1u << (i % 32);
                for (uint32_t j = 0; j < dim; ++j) {
                    dbm_bound_t& raw = zone.at(i, j);
                    if (i != j && raw != DBM_INFINITY && random() % 2) {
                        raw = random() % 2 ? DBM_INFINITY : dbm_bound_add_finite(raw, dbm_bound_weak(3));
                    }
                }
            }
            Zone full = zone;
            ASSERT_TRUE(dbm_close(full.data(), dim));
            ASSERT_TRUE(dbm_close_loosened_rows(zone.data(), dim, rows));
            ASSERT_EQ(zone, full) << describe(zone);
        }
    }
}

} // namespace
