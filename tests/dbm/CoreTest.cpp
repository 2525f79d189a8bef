#include "dbm/dbm.h"

#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

using zone_fixtures::Zone;
using zone_fixtures::describe;
using zone_fixtures::is_closed;

namespace {

TEST(Bound, EncodingsNegationAndSums)
{
    EXPECT_EQ(dbm_bound_weak(3), 7);
    EXPECT_EQ(dbm_bound_strict(3), 6);
    EXPECT_EQ(dbm_bound_weak(-3), -5);
    EXPECT_EQ(dbm_bound_strict(-3), -6);
    EXPECT_EQ(dbm_bound_weak(0), DBM_ZERO_WEAK);
    EXPECT_EQ(dbm_bound_strict(0), DBM_ZERO_STRICT);
    EXPECT_EQ(dbm_bound_strict(1073741823), DBM_INFINITY);
    EXPECT_EQ(uint32_t(DBM_MINUS_INFINITY), 0x80000002u);
    EXPECT_EQ(dbm_bound_constant(-5), -3);
    EXPECT_EQ(dbm_bound_constant(-6), -3);
    EXPECT_TRUE(dbm_bound_is_strict(-6));
    EXPECT_FALSE(dbm_bound_is_strict(-5));
    // Tighter bounds are smaller: (c, <) < (c, <=) < (c + 1, <).
    EXPECT_LT(dbm_bound_strict(2), dbm_bound_weak(2));
    EXPECT_LT(dbm_bound_weak(2), dbm_bound_strict(3));

    EXPECT_EQ(dbm_bound_negate(dbm_bound_weak(3)), dbm_bound_strict(-3));
    EXPECT_EQ(dbm_bound_negate(dbm_bound_strict(3)), dbm_bound_weak(-3));

    const struct {
        dbm_bound_t a, b, sum;
    } sums[] = {
        {dbm_bound_weak(2), dbm_bound_weak(3), dbm_bound_weak(5)},
        {dbm_bound_weak(2), dbm_bound_strict(3), dbm_bound_strict(5)},
        {dbm_bound_strict(-2), dbm_bound_strict(3), dbm_bound_strict(1)},
        {dbm_bound_weak(-4), dbm_bound_weak(4), DBM_ZERO_WEAK},
        {dbm_bound_weak(7), DBM_INFINITY, DBM_INFINITY},
        {DBM_INFINITY, dbm_bound_weak(-7), DBM_INFINITY},
        // Sums beyond the word saturate instead of overflowing.
        {0x7ffffffd, 0x7ffffffd, DBM_INFINITY},
        {INT32_MIN, INT32_MIN, DBM_BOUND_MIN},
    };
    for (const auto& s : sums) {
        EXPECT_EQ(dbm_bound_add(s.a, s.b), s.sum) << s.a << " + " << s.b;
    }
    EXPECT_EQ(dbm_bound_negate(INT32_MIN), DBM_INFINITY);
    EXPECT_EQ(dbm_bound_shift(dbm_bound_weak(2), 3), dbm_bound_weak(5));
    EXPECT_EQ(dbm_bound_shift(DBM_INFINITY, -3), DBM_INFINITY);
    EXPECT_EQ(dbm_bound_shift(0x7ffffff0, 0x40000000), DBM_INFINITY);
}

TEST(Core, DimensionOne)
{
    dbm_bound_t a[1], b[1];
    dbm_init(a, 1);
    dbm_init(b, 1);
    EXPECT_EQ(a[0], DBM_ZERO_WEAK);
    EXPECT_TRUE(dbm_close(a, 1));
    EXPECT_EQ(dbm_relation(a, b, 1), DBM_EQUAL);
    EXPECT_TRUE(dbm_is_unconstrained(a, 1));
    EXPECT_TRUE(dbm_has_no_upper_bounds(a, 1));
}

TEST(Core, InitialZones)
{
    Zone zone(3);
    EXPECT_TRUE(dbm_is_unconstrained(zone.data(), 3));
    EXPECT_TRUE(dbm_has_no_upper_bounds(zone.data(), 3));
    EXPECT_EQ(zone.at(0, 2), DBM_ZERO_WEAK);
    EXPECT_EQ(zone.at(2, 0), DBM_INFINITY);
    EXPECT_EQ(zone.at(1, 2), DBM_INFINITY);
    zone.le(2, 0, 4);
    EXPECT_FALSE(dbm_is_unconstrained(zone.data(), 3));
    EXPECT_FALSE(dbm_has_no_upper_bounds(zone.data(), 3));

    // Every clock 0 except x2, which is free: x1 = 0, x2 >= 0.
    dbm_init_zero_except(zone.data(), 3, 2);
    EXPECT_TRUE(is_closed(zone));
    const int32_t on[] = {0, 0, 9};
    const int32_t off[] = {0, 1, 9};
    EXPECT_TRUE(dbm_contains_point(on, zone.data(), 3));
    EXPECT_FALSE(dbm_contains_point(off, zone.data(), 3));
    EXPECT_EQ(zone.at(2, 0), DBM_INFINITY);
    EXPECT_EQ(zone.at(2, 2), DBM_ZERO_WEAK);

    // No clock but the reference clock excepted: every clock is 0 (row 0
    // keeps the lower bounds, so no clock can go below 0).
    for (uint32_t k : {0u, 3u}) {
        dbm_init_zero_except(zone.data(), 3, k);
        for (dbm_bound_t entry : zone.bounds) {
            EXPECT_EQ(entry, DBM_ZERO_WEAK) << k;
        }
    }
}

TEST(Core, ConstrainToAPointAndPastIt)
{
    Zone zone(2);
    EXPECT_TRUE(zone.le(1, 0, 3));
    EXPECT_EQ(zone.at(1, 0), 7);
    EXPECT_TRUE(dbm_constrain_one(zone.data(), 2, 0, 1, -5));  // x1 >= 3
    EXPECT_EQ(zone.at(0, 1), -5);
    EXPECT_FALSE(dbm_is_empty(zone.data(), 2));

    Zone empty(2);
    EXPECT_TRUE(empty.le(1, 0, 3));
    EXPECT_FALSE(dbm_constrain_one(empty.data(), 2, 0, 1, -6));  // x1 > 3
    EXPECT_EQ(empty.at(0, 0), -1);
    EXPECT_TRUE(dbm_is_empty(empty.data(), 2));
}

TEST(Core, ConstraintThatIsNotTighterChangesNothing)
{
    Zone zone(3);
    zone.le(1, 0, 3);
    zone.le(1, 2, 1);
    Zone before = zone;
    EXPECT_TRUE(zone.le(1, 0, 3));
    EXPECT_TRUE(zone.le(1, 0, 8));
    EXPECT_TRUE(zone.lt(1, 2, 2));
    EXPECT_TRUE(dbm_constrain_one(zone.data(), 3, 2, 1, DBM_INFINITY));
    EXPECT_EQ(zone, before);
}

// What each operation leaves behind when it finds the zone empty: later
// code reads the emptiness mark.
TEST(Core, WhatEmptyResultsLeaveInTheMatrix)
{
    Zone base(3);
    base.le(1, 0, 3);
    base.le(2, 1, 0);  // x2 <= x1 <= 3

    Zone one = base;
    EXPECT_FALSE(one.lt(0, 2, -4));  // x2 > 4
    EXPECT_EQ(one.at(0, 0), -1) << describe(one);

    Zone diagonal = base;
    EXPECT_FALSE(dbm_constrain_one(diagonal.data(), 3, 1, 1, DBM_ZERO_STRICT));
    EXPECT_EQ(diagonal.at(1, 1), -1);

    Zone intersected = base;
    Zone other(3);
    other.lt(0, 1, -3);  // x1 > 3
    EXPECT_FALSE(dbm_intersect(intersected.data(), other.data(), 3));
    EXPECT_EQ(intersected.at(0, 0), -1) << describe(intersected);

    // A list only finds direct contradictions; the mark is not written.
    Zone listed = base;
    const dbm_constraint_t direct[] = {{0, 2, dbm_bound_weak(-1)}, {2, 0, dbm_bound_strict(1)}};
    EXPECT_FALSE(dbm_constrain_list(listed.data(), 3, direct, 2));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(listed.at(i, i), DBM_ZERO_WEAK);
    }
    EXPECT_EQ(listed.at(2, 0), dbm_bound_strict(1));  // partly tightened

    // A contradiction between two constraints of the list is found by the
    // closure: x2 <= x1 <= 1 and x2 >= 2.
    Zone closed = base;
    const dbm_constraint_t indirect[] = {{1, 0, dbm_bound_weak(1)}, {0, 2, dbm_bound_weak(-2)}};
    EXPECT_FALSE(dbm_constrain_list(closed.data(), 3, indirect, 2));
    EXPECT_TRUE(dbm_is_empty(closed.data(), 3));

    uint32_t touched[1] = {0};
    Zone marked = base;
    EXPECT_FALSE(dbm_constrain_touched(marked.data(), 3, 0, 1, dbm_bound_strict(-3), touched));
    EXPECT_EQ(touched[0], 0u);
    EXPECT_EQ(marked.at(0, 0), DBM_ZERO_WEAK);

    Zone raw(3);
    raw.at(1, 2) = dbm_bound_weak(-2);
    raw.at(2, 1) = dbm_bound_weak(1);
    EXPECT_FALSE(dbm_close(raw.data(), 3));
    EXPECT_TRUE(dbm_is_empty(raw.data(), 3));
}

TEST(Core, RelationOfZoneAndItsFuture)
{
    Zone zone(3);
    zone.le(1, 0, 4);
    zone.le(2, 1, 1);
    Zone future = zone;
    dbm_up(future.data(), 3);
    EXPECT_EQ(dbm_relation(zone.data(), future.data(), 3), DBM_SUBSET);
    EXPECT_EQ(dbm_relation(future.data(), zone.data(), 3), DBM_SUPERSET);
    EXPECT_EQ(dbm_relation(zone.data(), zone.data(), 3), DBM_EQUAL);

    Zone a(3), b(3);
    a.le(1, 0, 2);
    b.le(2, 0, 2);
    EXPECT_EQ(dbm_relation(a.data(), b.data(), 3), DBM_DIFFERENT);
    EXPECT_EQ(dbm_relation(b.data(), a.data(), 3), DBM_DIFFERENT);
}

// The relation compares the raw entries from index 1 to dim * dim - 2 and
// nothing else: one looser entry anywhere makes an inclusion, and a tighter
// one anywhere else, before or after it, makes the zones unrelated.
TEST(Core, RelationComparesEveryEntryButTheFirstAndLast)
{
    std::mt19937 random(77);
    for (uint32_t dim : {2u, 3u, 4u, 5u, 9u, 12u}) {
        const uint32_t last = dim * dim - 1;
        std::vector<dbm_bound_t> a(size_t(dim) * dim);
        for (dbm_bound_t& raw : a) {
            raw = dbm_bound_t(random() % 41) - 20;
        }
        std::vector<dbm_bound_t> b = a;
        b[0] += 2;
        b[last] -= 2;
        ASSERT_EQ(dbm_relation(a.data(), b.data(), dim), DBM_EQUAL) << dim;
        for (uint32_t looser = 1; looser < last; ++looser) {
            std::vector<dbm_bound_t> c = b;
            c[looser] += 1;
            ASSERT_EQ(dbm_relation(a.data(), c.data(), dim), DBM_SUBSET) << dim << " " << looser;
            ASSERT_EQ(dbm_relation(c.data(), a.data(), dim), DBM_SUPERSET) << dim << " " << looser;
            for (uint32_t tighter = 1; tighter < last; ++tighter) {
                if (tighter == looser) {
                    continue;
                }
                std::vector<dbm_bound_t> d = c;
                d[tighter] -= 1;
                ASSERT_EQ(dbm_relation(a.data(), d.data(), dim), DBM_DIFFERENT)
                    << dim << " " << looser << " " << tighter;
                ASSERT_EQ(dbm_relation(d.data(), a.data(), dim), DBM_DIFFERENT)
                    << dim << " " << looser << " " << tighter;
            }
        }
    }
}

TEST(Core, ResetToZeroAndDown)
{
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        Zone zone = zone_fixtures::random_zone(random, 4, 5);
        dbm_reset_clock(zone.data(), 4, 2, 0);
        EXPECT_EQ(zone.at(2, 0), DBM_ZERO_WEAK);
        EXPECT_EQ(zone.at(0, 2), DBM_ZERO_WEAK);
        EXPECT_TRUE(is_closed(zone)) << describe(zone);
    }

    Zone window(2);
    window.le(1, 0, 7);
    window.le(0, 1, -5);
    dbm_down(window.data(), 2);
    EXPECT_EQ(window.at(0, 1), DBM_ZERO_WEAK);
    EXPECT_EQ(window.at(1, 0), dbm_bound_weak(7));
}

TEST(Core, WeakenUpperAndLowerBounds)
{
    // Non-strict bounds only: nothing changes and nothing is re-closed
    // (the deliberately unclosed entry stays).
    Zone weak(3);
    weak.at(1, 0) = dbm_bound_weak(3);
    weak.at(1, 2) = dbm_bound_weak(9);
    Zone before = weak;
    EXPECT_TRUE(dbm_weaken_upper_bounds(weak.data(), 3));
    EXPECT_EQ(weak, before);

    Zone strict(3);
    strict.lt(1, 0, 3);
    strict.le(2, 1, 0);
    EXPECT_EQ(strict.at(2, 0), dbm_bound_strict(3));
    EXPECT_TRUE(dbm_weaken_upper_bounds(strict.data(), 3));
    EXPECT_EQ(strict.at(1, 0), dbm_bound_weak(3));
    EXPECT_EQ(strict.at(2, 0), dbm_bound_weak(3));
    EXPECT_TRUE(is_closed(strict));

    // x1 > 3 and x2 - x1 >= 0 give x2 > 3; weakened, both are >= 3.
    Zone above(3);
    above.lt(0, 1, -3);
    above.le(1, 2, 0);
    EXPECT_EQ(above.at(0, 2), dbm_bound_strict(-3));
    EXPECT_TRUE(dbm_weaken_lower_bounds(above.data(), 3));
    EXPECT_EQ(above.at(0, 1), dbm_bound_weak(-3));
    EXPECT_EQ(above.at(0, 2), dbm_bound_weak(-3));
    EXPECT_TRUE(is_closed(above));
}

TEST(Core, KeepLowerBoundsAndHull)
{
    Zone zone(3);
    zone.le(0, 1, -2);
    zone.le(1, 0, 5);
    zone.le(2, 1, -1);
    dbm_keep_lower_bounds(zone.data(), 3);
    EXPECT_EQ(zone.at(0, 1), dbm_bound_weak(-2));
    EXPECT_EQ(zone.at(0, 2), DBM_ZERO_WEAK);
    EXPECT_EQ(zone.at(1, 0), DBM_INFINITY);
    EXPECT_EQ(zone.at(2, 1), DBM_INFINITY);
    EXPECT_TRUE(is_closed(zone));

    Zone low(2), high(2);
    low.le(0, 1, -1);
    low.le(1, 0, 2);
    high.lt(0, 1, -4);
    high.le(1, 0, 5);
    dbm_convex_hull(low.data(), high.data(), 2);
    EXPECT_EQ(low.at(0, 1), dbm_bound_weak(-1));
    EXPECT_EQ(low.at(1, 0), dbm_bound_weak(5));
}

TEST(Core, MayIntersect)
{
    Zone below(3), above(3), overlap(3);
    below.le(1, 0, 2);
    above.le(0, 1, -3);
    overlap.le(0, 1, -2);
    EXPECT_FALSE(dbm_may_intersect(below.data(), above.data(), 3));
    EXPECT_FALSE(dbm_may_intersect(above.data(), below.data(), 3));
    EXPECT_TRUE(dbm_may_intersect(below.data(), overlap.data(), 3));
    Zone touching(3);
    touching.lt(0, 1, -2);  // x1 > 2 against x1 <= 2
    EXPECT_FALSE(dbm_may_intersect(below.data(), touching.data(), 3));
}

// Cutting by another zone's upper bounds is intersecting with the zone
// those bounds alone make, for random closed zones of every size.
TEST(Core, IntersectUpperBoundsIsTheIntersectionWithTheBoundsAlone)
{
    std::mt19937 random(41);
    for (uint32_t dim = 1; dim <= 6; ++dim)
        for (int round = 0; round < 300; ++round) {
            const Zone a = zone_fixtures::random_zone(random, dim, 6);
            const Zone b = zone_fixtures::random_zone(random, dim, 6, round % 2 == 0);
            Zone bounds(dim);
            for (uint32_t i = 1; i < dim; ++i)
                if (b.at(i, 0) < bounds.at(i, 0))
                    bounds.at(i, 0) = b.at(i, 0);
            ASSERT_TRUE(dbm_close(bounds.data(), dim));
            Zone expected = a;
            const bool meets = dbm_intersect(expected.data(), bounds.data(), dim);
            Zone cut = a;
            ASSERT_EQ(dbm_intersect_upper_bounds(cut.data(), b.data(), dim), meets) << zone_fixtures::describe(a) << zone_fixtures::describe(b);
            if (meets) {
                EXPECT_EQ(cut, expected) << zone_fixtures::describe(a) << zone_fixtures::describe(b);
            }
        }
}

// The past within a horizon stops at the horizon's upper bounds, weak or
// strict, and cuts nothing else: its differences stay with the zone.
TEST(Core, PastWithinAHorizonStopsAtItsUpperBounds)
{
    Zone horizon(2);
    ASSERT_TRUE(horizon.le(1, 0, 5));  // x1 <= 5
    Zone atEdge(2);
    ASSERT_TRUE(atEdge.le(0, 1, -5));  // x1 >= 5
    ASSERT_TRUE(dbm_past_within(atEdge.data(), horizon.data(), 2));
    EXPECT_EQ(atEdge, horizon);
    Zone beyond(2);
    ASSERT_TRUE(beyond.lt(0, 1, -5));  // x1 > 5
    EXPECT_FALSE(dbm_past_within(beyond.data(), horizon.data(), 2));
    Zone strict(2);
    ASSERT_TRUE(strict.lt(1, 0, 5));  // x1 < 5
    Zone reached(2);
    ASSERT_TRUE(reached.le(0, 1, -5));
    EXPECT_FALSE(dbm_past_within(reached.data(), strict.data(), 2));

    // Horizon x1 <= 5 and x1 <= x2; pre-image x1 >= 3 and x1 - x2 >= 2,
    // beyond the horizon's difference.
    Zone wide(3);
    ASSERT_TRUE(wide.le(1, 0, 5));
    ASSERT_TRUE(wide.le(1, 2, 0));
    Zone apart(3);
    ASSERT_TRUE(apart.le(0, 1, -3));
    ASSERT_TRUE(apart.le(2, 1, -2));
    Zone expected = apart;
    ASSERT_TRUE(expected.le(1, 0, 5));
    dbm_down(expected.data(), 3);
    ASSERT_TRUE(dbm_past_within(apart.data(), wide.data(), 3));
    EXPECT_EQ(apart, expected) << zone_fixtures::describe(apart);
    EXPECT_EQ(apart.at(2, 1), dbm_bound_weak(-2));
    EXPECT_EQ(apart.at(0, 1), dbm_bound_weak(-2));
}

// The point tests take DBM_INFINITY as no bound and cannot overflow on
// large coordinates.
TEST(Core, PointTestsWithInfiniteEntriesAndLargeCoordinates)
{
    Zone free(3);
    const int32_t far[] = {0, 2000000000, 0};
    const int32_t extreme[] = {0, INT32_MAX, INT32_MIN + 1};
    EXPECT_TRUE(dbm_contains_point(far, free.data(), 3));
    const double far_real[] = {0.0, 1.5e9, 0.0};
    EXPECT_TRUE(dbm_contains_real_point(far_real, free.data(), 3));

    Zone bounded(3);
    bounded.le(1, 0, 5);
    EXPECT_FALSE(dbm_contains_point(far, bounded.data(), 3));
    EXPECT_FALSE(dbm_contains_point(extreme, bounded.data(), 3));
    EXPECT_FALSE(dbm_contains_real_point(far_real, bounded.data(), 3));

    const double edge[] = {0.0, 5.0, 0.0};
    const double strict_edge[] = {0.0, 5.0 - 1e-9, 0.0};
    EXPECT_TRUE(dbm_contains_real_point(edge, bounded.data(), 3));
    Zone strict(3);
    strict.lt(1, 0, 5);
    EXPECT_FALSE(dbm_contains_real_point(edge, strict.data(), 3));
    EXPECT_TRUE(dbm_contains_real_point(strict_edge, strict.data(), 3));
}

// Constants near the limits of the word: the sums saturate (no undefined
// behaviour) and an unrepresentable bound is simply dropped.
TEST(Core, ClosureWithHugeConstants)
{
    Zone zone(3);
    zone.at(1, 2) = 0x7ffffffd;
    zone.at(2, 0) = 0x7ffffffd;
    zone.at(0, 1) = INT32_MIN;
    zone.at(2, 1) = INT32_MIN + 1;
    dbm_close(zone.data(), 3);
    EXPECT_EQ(zone.at(1, 0), DBM_INFINITY);
    Zone shifted(2);
    shifted.le(1, 0, 1000);
    dbm_shift_clock(shifted.data(), 2, 1, INT32_MAX);
    EXPECT_EQ(shifted.at(1, 0), DBM_INFINITY);
    dbm_reset_clock(shifted.data(), 2, 1, INT32_MIN);
    EXPECT_EQ(shifted.at(0, 1), DBM_INFINITY);
}

// Incremental closure (one entry, a touched set, a list) gives the same
// matrix as tightening and closing in full.
TEST(Core, IncrementalClosureAgreesWithFullClosure)
{
    std::mt19937 random(1234);
    for (uint32_t dim : {2u, 3u, 4u, 6u, 10u}) {
        for (int round = 0; round < 200; ++round) {
            Zone zone = zone_fixtures::random_zone(random, dim, 8);
            uint32_t i = random() % dim;
            uint32_t j = random() % dim;
            int32_t c = int32_t(random() % 17) - 8;
            dbm_bound_t raw = random() % 2 ? dbm_bound_weak(c) : dbm_bound_strict(c);

            Zone full = zone;
            bool full_ok = true;
            if (raw < full.at(i, j)) {
                full.at(i, j) = raw;
                full_ok = dbm_close(full.data(), dim);
            }
            Zone one = zone;
            bool one_ok = dbm_constrain_one(one.data(), dim, i, j, raw);
            ASSERT_EQ(one_ok, full_ok) << describe(zone) << i << " " << j << " " << raw;
            if (one_ok) {
                ASSERT_EQ(one, full) << describe(zone) << i << " " << j << " " << raw;
            }

            // Two constraints through a list and through touched pivots.
            uint32_t k = random() % dim;
            dbm_bound_t second = dbm_bound_weak(int32_t(random() % 9) - 2);
            const dbm_constraint_t list[] = {{int32_t(i), int32_t(j), raw}, {int32_t(k), 0, second}};
            Zone reference = zone;
            bool reference_ok = dbm_constrain_one(reference.data(), dim, i, j, raw)
                             && dbm_constrain_one(reference.data(), dim, k, 0, second);
            Zone listed = zone;
            bool listed_ok = dbm_constrain_list(listed.data(), dim, list, 2);
            ASSERT_EQ(listed_ok, reference_ok);
            if (listed_ok) {
                ASSERT_EQ(listed, reference);
            }
            const uint32_t reversed[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            Zone indexed = zone;
            EXPECT_EQ(dbm_constrain_list_indexed(indexed.data(), dim, reversed, list, 0), true);
            EXPECT_EQ(indexed, zone);
        }
    }
}

// One pass of the closure applies the paths through its pivot and no
// other: worked by hand on x1 <= 2, x2 >= 1, x2 <= x1.
TEST(Core, ClosePivotAppliesOnlyItsPivot)
{
    const dbm_bound_t inf = DBM_INFINITY;
    const dbm_bound_t open[] = {
        dbm_bound_weak(0), dbm_bound_weak(0), dbm_bound_weak(-1),
        dbm_bound_weak(2), dbm_bound_weak(0), inf,
        inf,               dbm_bound_weak(0), dbm_bound_weak(0),
    };
    // Through x0: x1 - x2 <= 2 - 1.
    const dbm_bound_t through0[] = {
        dbm_bound_weak(0), dbm_bound_weak(0), dbm_bound_weak(-1),
        dbm_bound_weak(2), dbm_bound_weak(0), dbm_bound_weak(1),
        inf,               dbm_bound_weak(0), dbm_bound_weak(0),
    };
    // Then through x1: x2 <= x1 <= 2, and x0 - x1 <= x0 - x2 + x2 - x1 is
    // not through x1; x0 - x2 <= 0 + 0 is no tighter than -1.
    const dbm_bound_t through1[] = {
        dbm_bound_weak(0), dbm_bound_weak(0), dbm_bound_weak(-1),
        dbm_bound_weak(2), dbm_bound_weak(0), dbm_bound_weak(1),
        dbm_bound_weak(2), dbm_bound_weak(0), dbm_bound_weak(0),
    };
    // Through x2 last: x0 - x1 <= -1 + 0.
    const dbm_bound_t through2[] = {
        dbm_bound_weak(0), dbm_bound_weak(-1), dbm_bound_weak(-1),
        dbm_bound_weak(2), dbm_bound_weak(0), dbm_bound_weak(1),
        dbm_bound_weak(2), dbm_bound_weak(0), dbm_bound_weak(0),
    };
    Zone zone(3);
    std::copy(std::begin(open), std::end(open), zone.bounds.begin());
    ASSERT_TRUE(dbm_close_pivot(zone.data(), 3, 0));
    EXPECT_EQ(zone.bounds, std::vector<dbm_bound_t>(std::begin(through0), std::end(through0)));
    ASSERT_TRUE(dbm_close_pivot(zone.data(), 3, 1));
    EXPECT_EQ(zone.bounds, std::vector<dbm_bound_t>(std::begin(through1), std::end(through1)));
    ASSERT_TRUE(dbm_close_pivot(zone.data(), 3, 2));
    EXPECT_EQ(zone.bounds, std::vector<dbm_bound_t>(std::begin(through2), std::end(through2)));
    EXPECT_TRUE(is_closed(zone));

    // Pivot 2 on its own, from the open matrix: only x0 - x1 changes.
    Zone alone(3);
    std::copy(std::begin(open), std::end(open), alone.bounds.begin());
    ASSERT_TRUE(dbm_close_pivot(alone.data(), 3, 2));
    std::vector<dbm_bound_t> expected(std::begin(open), std::end(open));
    expected[1] = dbm_bound_weak(-1);
    EXPECT_EQ(alone.bounds, expected);

    // A negative cycle x1 - x2 < 0, x2 - x1 <= 0 is found by a pass through
    // either of its clocks, not by one through x0.
    for (uint32_t pivot : {0u, 1u, 2u}) {
        Zone cycle(3);
        cycle.at(1, 2) = dbm_bound_strict(0);
        cycle.at(2, 1) = dbm_bound_weak(0);
        EXPECT_EQ(dbm_close_pivot(cycle.data(), 3, pivot), pivot == 0) << pivot;
    }
    Zone one(1);
    EXPECT_TRUE(dbm_close_pivot(one.data(), 1, 0));
}

// Closing over the touched clocks, in every word of the set, gives what
// the full closure gives after tightening their rows and columns; clocks
// not in the set are no pivots, and bits at or beyond dim are ignored.
TEST(Core, CloseTouchedUsesExactlyTheTouchedPivots)
{
    std::mt19937 random(99);
    for (uint32_t dim : {3u, 10u, 33u, 40u, 64u, 65u}) {
        for (int round = 0; round < 30; ++round) {
            Zone zone = zone_fixtures::random_zone(random, dim, 8);
            std::vector<uint32_t> touched(dbm_touched_words(dim) + 1, 0);
            Zone tightened = zone;
            bool empty = false;
            for (int n = 0; n < 3; ++n) {
                uint32_t i = random() % dim;
                uint32_t j = random() % dim;
                dbm_bound_t raw = dbm_bound_weak(int32_t(random() % 17) - 8);
                if (i == j || raw >= tightened.at(i, j)) {
                    continue;
                }
                tightened.at(i, j) = raw;
                empty |= dbm_bound_add(raw, tightened.at(j, i)) < DBM_ZERO_WEAK;
                touched[i / 32] |= 1u << (i % 32);
                touched[j / 32] |= 1u << (j % 32);
            }
            // Bits past the last clock, in its word and the word after it.
            if (dim % 32 != 0) {
                touched[dim / 32] |= ~0u << (dim % 32);
            }
            touched.back() = ~0u;
            Zone full = tightened;
            bool full_ok = dbm_close(full.data(), dim);
            Zone partial = tightened;
            bool partial_ok = dbm_close_touched(partial.data(), dim, touched.data());
            ASSERT_EQ(partial_ok, full_ok) << dim << " round " << round;
            if (empty) {
                ASSERT_FALSE(partial_ok);
            }
            if (full_ok) {
                ASSERT_EQ(partial, full) << dim << " round " << round;
            }
        }
    }

    // With pivot 2 left out, the path x0 - x2 + x2 - x1 stays unused.
    Zone zone(3);
    zone.at(0, 2) = dbm_bound_weak(-1);
    zone.at(2, 1) = dbm_bound_weak(0);
    const uint32_t only1 = 1u << 1;
    ASSERT_TRUE(dbm_close_touched(zone.data(), 3, &only1));
    EXPECT_EQ(zone.at(0, 1), dbm_bound_weak(0));
    const uint32_t only2 = 1u << 2;
    ASSERT_TRUE(dbm_close_touched(zone.data(), 3, &only2));
    EXPECT_EQ(zone.at(0, 1), dbm_bound_weak(-1));
}

TEST(Core, IndexedListMapsClocks)
{
    Zone zone(4);
    const uint32_t table[] = {0, 3, 1, 2};  // model clock 1 is zone clock 3, ...
    const dbm_constraint_t list[] = {{1, 0, dbm_bound_weak(4)}, {0, 2, dbm_bound_weak(-1)}};
    EXPECT_TRUE(dbm_constrain_list_indexed(zone.data(), 4, table, list, 2));
    EXPECT_EQ(zone.at(3, 0), dbm_bound_weak(4));
    EXPECT_EQ(zone.at(0, 1), dbm_bound_weak(-1));
    EXPECT_EQ(zone.at(1, 0), DBM_INFINITY);
}

// Zones wider than the fixed touched set are closed in full instead.
TEST(Core, WideZonesCloseThroughTheFallback)
{
    const uint32_t dim = 300;
    Zone zone(dim);
    for (uint32_t k = 1; k + 1 < dim; ++k) {
        ASSERT_TRUE(zone.le(k, k + 1, 1));
    }
    const dbm_constraint_t list[] = {{int32_t(dim - 1), 0, dbm_bound_weak(2)}, {0, 1, dbm_bound_weak(-1)}};
    Zone listed = zone;
    ASSERT_TRUE(dbm_constrain_list(listed.data(), dim, list, 2));
    Zone reference = zone;
    ASSERT_TRUE(reference.le(dim - 1, 0, 2));
    ASSERT_TRUE(reference.le(0, 1, -1));
    EXPECT_EQ(listed, reference);
    EXPECT_EQ(listed.at(1, 0), dbm_bound_weak(int32_t(dim - 2 + 2)));

    Zone intersected = zone;
    ASSERT_TRUE(dbm_intersect(intersected.data(), reference.data(), dim));
    EXPECT_EQ(intersected, reference);
}

} // namespace
