// The shortcuts of the zone library against the plain computations they
// stand for, on random zones: the lazy relation with an encoded minimal
// zone against dbm_relation with the decoded one, the closure of the plus
// extrapolations against a full closure, the closure of loosened rows
// against dbm_close, the signatures and the relation they narrow against
// dbm_relation, and the quick disjointness test against the intersection.

#include "dbm/dbm.h"
#include "dbm/encoded.h"
#include "dbm/extrapolation.h"
#include "dbm/signature.h"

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

// Some clocks tied to others by a fixed difference (zero-weight cycles in
// the zone's graph); the zone itself when that leaves nothing.
Zone with_equal_clocks(std::mt19937& random, const Zone& zone)
{
    Zone tied = zone;
    const uint32_t dim = zone.dim;
    for (int pair = 0; pair < 2; ++pair) {
        uint32_t i = 1 + uint32_t(random() % (dim - 1));
        uint32_t j = uint32_t(random() % dim);
        if (i == j) {
            continue;
        }
        dbm_bound_t upper = tied.at(i, j);
        int32_t c = upper == DBM_INFINITY ? int32_t(random() % 5) : dbm_bound_constant(upper);
        Zone next = tied;
        if (next.le(i, j, c) && next.le(j, i, -c)) {
            tied = next;
        }
    }
    return tied;
}

// Pairs of zones of every dimension, related in every way, with small,
// 16-bit and wider constants.
struct ZonePair {
    Zone stored;
    Zone offered;
};

std::vector<ZonePair> zone_pairs(std::mt19937& random, int rounds)
{
    std::vector<ZonePair> pairs;
    for (uint32_t dim : {2u, 3u, 5u, 6u, 9u, 10u, 16u}) {
        for (int round = 0; round < rounds; ++round) {
            const int32_t max_constant = round % 3 == 0 ? 6 : round % 3 == 1 ? 100 : 40000;
            Zone stored = zone_fixtures::random_zone(random, dim, max_constant);
            if (round % 4 == 1) {
                stored = with_equal_clocks(random, stored);
            }
            Zone offered = relative(random, stored, max_constant);
            if (round % 5 == 2) {
                offered = with_equal_clocks(random, offered);
            }
            if (round % 2) {
                std::swap(stored, offered);
            }
            pairs.push_back({stored, offered});
        }
    }
    return pairs;
}

uint64_t signature(const Zone& zone) { return dbm_signature(zone.data(), zone.dim); }

TEST(FastPath, SignatureBitsAreTheEntriesThatMayBePositive)
{
    Zone zone(3);
    zone.le(1, 0, 4);
    zone.le(2, 1, 0);
    zone.lt(0, 2, -1);
    // 1 < x2 <= x1 <= 4: x1, x1 - x2 and x2 may be positive. Bits are the
    // entries of rows 1 on in order, the diagonal left out.
    uint64_t expected = 0;
    uint32_t k = 0;
    for (uint32_t i = 1; i < 3; ++i) {
        for (uint32_t j = 0; j < 3; ++j) {
            if (j != i) {
                expected |= uint64_t(zone.at(i, j) > DBM_ZERO_WEAK) << k++;
            }
        }
    }
    EXPECT_EQ(signature(zone), expected);
    EXPECT_EQ(expected, 7u);
    // Nine clocks fill the word, x8 - x7 is its last bit; with ten, x9 - x8
    // is past it.
    Zone full(9);
    EXPECT_EQ(signature(full), ~uint64_t(0));
    ASSERT_TRUE(full.le(8, 7, 0));
    EXPECT_EQ(signature(full), ~uint64_t(0) >> 1);
    Zone wide(10);
    ASSERT_TRUE(wide.le(9, 8, 0));
    EXPECT_EQ(signature(wide), signature(Zone(10)));
}

TEST(FastPath, SignaturesRuleOutOnlyRelationsThatDoNotHold)
{
    std::mt19937 random(77);
    int ruled_out = 0;
    int different = 0;
    for (const ZonePair& pair : zone_pairs(random, 300)) {
        const uint32_t dim = pair.stored.dim;
        const int exact = dbm_relation(pair.offered.data(), pair.stored.data(), dim);
        const int possible = dbm_signature_relation(signature(pair.offered), signature(pair.stored));
        ASSERT_EQ(possible & exact, exact) << describe(pair.offered) << "vs\n" << describe(pair.stored);
        different += exact == DBM_DIFFERENT;
        ruled_out += possible == DBM_DIFFERENT;
    }
    // Many unrelated pairs are ruled out (on random zones; on a search's
    // zones of one discrete part nearly all).
    EXPECT_GT(ruled_out, different / 5);
}

TEST(FastPath, RelationWithinWhatSignaturesAllowAnswersAsThePlainOne)
{
    std::mt19937 random(78);
    std::map<uint32_t, int> forms;
    std::map<int, int> answers;
    for (const ZonePair& pair : zone_pairs(random, 200)) {
        const uint32_t dim = pair.stored.dim;
        const int exact = dbm_relation(pair.offered.data(), pair.stored.data(), dim);
        const int by_signature = dbm_signature_relation(signature(pair.offered), signature(pair.stored));
        Zone scratch(dim);
        for (bool minimal : {false, true}) {
            for (bool try16 : {false, true}) {
                std::vector<uint32_t> encoded;
                ASSERT_NE(dbm_write_encoded(pair.stored.data(), dim, minimal, try16, &encoded, allocate_into,
                                            nullptr, 0),
                          nullptr);
                forms[((encoded[0] >> 16) & 7) | (minimal ? 8u : 0u)] += 1;
                SCOPED_TRACE(describe(pair.offered) + "vs\n" + describe(pair.stored));
                const int lazy = dbm_relation_encoded_lazy(pair.offered.data(), dim, encoded.data(), scratch.data());
                // Every mask holding the relation, the signatures' among them.
                for (int possible = 0; possible <= DBM_EQUAL; ++possible) {
                    if ((possible & exact) != exact) {
                        continue;
                    }
                    const int plain = possible == DBM_EQUAL ? lazy : exact;
                    ASSERT_EQ(dbm_relation_encoded_within(pair.offered.data(), dim, encoded.data(), scratch.data(),
                                                          possible, true),
                              plain)
                        << possible;
                    ASSERT_EQ(dbm_relation_encoded_within(pair.offered.data(), dim, encoded.data(), scratch.data(),
                                                          possible, false),
                              exact)
                        << possible;
                }
                answers[dbm_relation_encoded_within(pair.offered.data(), dim, encoded.data(), scratch.data(),
                                                    by_signature, false)] += 1;
            }
        }
    }
    // Full forms with 32-bit and 16-bit bounds, also where the minimal
    // writer chose them, and both minimal forms.
    for (uint32_t form : {uint32_t(DBM_ENCODED_FULL32), uint32_t(DBM_ENCODED_FULL16), DBM_ENCODED_FULL32 | 8u,
                          DBM_ENCODED_FULL16 | 8u, DBM_ENCODED_BITS16 | 8u, DBM_ENCODED_COUPLES32 | 8u,
                          DBM_ENCODED_COUPLES16 | 8u}) {
        EXPECT_GT(forms[form], 10) << form;
    }
    for (int answer : {DBM_DIFFERENT, DBM_SUPERSET, DBM_SUBSET, DBM_EQUAL}) {
        EXPECT_GT(answers[answer], 50) << answer;
    }
}

TEST(FastPath, QuickDisjointnessNeverRulesOutZonesThatMeet)
{
    std::mt19937 random(79);
    int disjoint = 0;
    int ruled_out = 0;
    for (const ZonePair& pair : zone_pairs(random, 300)) {
        const uint32_t dim = pair.stored.dim;
        Zone meet = pair.offered;
        const bool meets = dbm_intersect(meet.data(), pair.stored.data(), dim);
        const bool may = dbm_may_intersect(pair.offered.data(), pair.stored.data(), dim);
        ASSERT_TRUE(may || !meets) << describe(pair.offered) << "and\n" << describe(pair.stored);
        disjoint += !meets;
        ruled_out += !may;
    }
    // Nearly every disjoint pair is ruled out.
    EXPECT_GT(disjoint, 100);
    EXPECT_GT(ruled_out, disjoint * 9 / 10);
}

} // namespace
