/*
 * Checks the diagram operations of the library with three clocks: apply under AND and XOR, with r
 * ^ 1 as the complement of r, the interval and bound constructors, and conversion between zones
 * and diagrams in both directions. Because results are canonical, many checks compare references
 * directly. The others compare membership point by point over a grid of doubled valuations,
 * against the operands or against the zone. Results are held in CDD handles before collect_all
 * runs, and raw results are first checked not dead, so a collection cannot free what a test still
 * reads. check_store closes most tests by checking the store against the references listed as
 * held.
 */
#include "CddTesting.h"

#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cdd_testing;

namespace {

// Three clocks and the reference clock: levels (1,0) 0, (2,0) 1, (2,1) 2,
// (3,0) 3, (3,1) 4, (3,2) 5.
class CddOperationsTest : public Library {
protected:
    CddOperationsTest() : Library(4) {}

    // Doubled valuations over x1..x3 in half steps 0 .. 8.
    static std::vector<std::vector<int64_t>> points()
    {
        // Index 0 is the reference clock at 0. x1 and x2 take every doubled value 0 to 16, and x3
        // only every fourth one (0, 2, 4, 6, 8 in real terms), giving 17 * 17 * 5 = 1445 points.
        std::vector<std::vector<int64_t>> all;
        for (int64_t a = 0; a <= 16; ++a)
            for (int64_t b = 0; b <= 16; ++b)
                for (int64_t c = 0; c <= 16; c += 4)
                    all.push_back({0, a, b, c});
        return all;
    }

    // x_i - x_j <= up as a held diagram.
    static CDD bound(uint32_t i, uint32_t j, dbm_bound_t up) { return CDD(cdd_bound_clocks(i, j, up)); }
};

TEST_F(CddOperationsTest, ApplyIdentities)
{
    CDD x = bound(1, 0, le(3));
    CDD y = bound(2, 1, lt(-1));
    cdd_ref_t xy = cdd_apply(x.ref(), y.ref(), CDD_AND);
    // Held so that the further apply calls below cannot let a collection free it.
    CDD held(xy);
    for (cdd_ref_t r : {x.ref(), y.ref(), xy}) {
        // Each identity must return exactly the canonical reference: r and not r is false, r xor
        // not r is true, and xor with true is the complement r ^ 1.
        EXPECT_EQ(cdd_apply(r, r ^ 1, CDD_AND), cdd_false);
        EXPECT_EQ(cdd_apply(r, cdd_true, CDD_AND), r);
        EXPECT_EQ(cdd_apply(r, cdd_false, CDD_AND), cdd_false);
        EXPECT_EQ(cdd_apply(r, r, CDD_XOR), cdd_false);
        EXPECT_EQ(cdd_apply(r, r ^ 1, CDD_XOR), cdd_true);
        EXPECT_EQ(cdd_apply(r, cdd_true, CDD_XOR), r ^ 1);
    }
    // Commutativity holds as equality of references because equal functions share one canonical
    // node.
    EXPECT_EQ(cdd_apply(x.ref(), y.ref(), CDD_AND), cdd_apply(y.ref(), x.ref(), CDD_AND));
    // De Morgan and xor through conjunctions give the same canonical node.
    cdd_ref_t either = cdd_apply(x.ref() ^ 1, y.ref() ^ 1, CDD_AND) ^ 1;
    CDD heldEither(either);
    // onlyOne is (x or y) and not (x and y), which is x xor y, so it must be the very node that
    // XOR returns.
    cdd_ref_t onlyOne = cdd_apply(either, xy ^ 1, CDD_AND);
    EXPECT_EQ(cdd_apply(x.ref(), y.ref(), CDD_XOR), onlyOne);
    EXPECT_EQ(check_store({x.ref(), y.ref(), xy, either}), "");
}

TEST_F(CddOperationsTest, ContradictionOnOneLevelIsFalseAtOnce)
{
    CDD atMost3 = bound(1, 0, le(3));
    CDD above5 = bound(0, 1, lt(-5));
    // bound(0, 1, lt(-5)) is 0 - x1 < -5, that is x1 > 5. Both bounds sit on level (1,0), so apply
    // alone finds the empty intersection without cdd_reduce.
    EXPECT_EQ(cdd_apply(atMost3.ref(), above5.ref(), CDD_AND), cdd_false);
}

TEST_F(CddOperationsTest, ApplyMatchesTheOperandsPointwise)
{
    CDD a = bound(1, 0, le(3));
    // a is x1 <= 3 and not (x2 - x1 < 1), that is x2 - x1 >= 1.
    a = cdd_apply(a.ref(), bound(2, 1, lt(1)).ref() ^ 1, CDD_AND);
    CDD b = bound(2, 0, lt(5));
    // b is x2 < 5 and 0 - x3 <= -2, that is x3 >= 2.
    b = cdd_apply(b.ref(), bound(0, 3, le(-2)).ref(), CDD_AND);
    CDD both(cdd_apply(a.ref(), b.ref(), CDD_AND));
    CDD either(cdd_apply(a.ref() ^ 1, b.ref() ^ 1, CDD_AND) ^ 1);
    CDD differ(cdd_apply(a.ref(), b.ref(), CDD_XOR));
    // choice is ite(a, b, not (a or b)): where a holds it follows b, and elsewhere a is false, so
    // it is not b.
    CDD choice(cdd_if_then_else(a.ref(), b.ref(), either.ref() ^ 1));
    for (const auto& p : points()) {
        bool inA = contains_doubled(a.ref(), p);
        bool inB = contains_doubled(b.ref(), p);
        ASSERT_EQ(contains_doubled(both.ref(), p), inA && inB);
        ASSERT_EQ(contains_doubled(either.ref(), p), inA || inB);
        ASSERT_EQ(contains_doubled(differ.ref(), p), inA != inB);
        ASSERT_EQ(contains_doubled(choice.ref(), p), inA ? inB : !(inA || inB));
    }
}

TEST_F(CddOperationsTest, BasicDiagrams)
{
    // 2 < x1 <= 5 is the path [(false, 2), (true, 5), (false, INF)].
    cdd_ref_t interval = cdd_make_interval(0, le(2), le(5));
    // The lower argument le(2) excludes every value up to 2, so the first pair runs to bound le(2)
    // with child false.
    ASSERT_FALSE(cdd_is_complemented(interval));
    const cdd_pair_t* pairs = cdd_pairs(cdd_node(interval));
    EXPECT_EQ(cdd_node_width(cdd_node(interval)), 3u);
    EXPECT_EQ(pairs[0].child, cdd_false);
    EXPECT_EQ(pairs[0].bound, le(2));
    EXPECT_EQ(pairs[1].child, cdd_true);
    EXPECT_EQ(pairs[1].bound, le(5));
    EXPECT_EQ(pairs[2].bound, DBM_INFINITY);
    // An upper bound is the complement of [(false, up), (true, INF)].
    cdd_ref_t up = cdd_upper_bound(0, lt(4));
    EXPECT_TRUE(cdd_is_complemented(up));
    EXPECT_EQ(cdd_make_interval(0, DBM_MINUS_INFINITY, lt(4)), up);
    // Unbounded above is true and bounded by minus infinity is false. Likewise, an interval whose
    // lower bound le(5) excludes everything its upper bound le(5) admits is false.
    EXPECT_EQ(cdd_upper_bound(0, DBM_INFINITY), cdd_true);
    EXPECT_EQ(cdd_upper_bound(0, DBM_MINUS_INFINITY), cdd_false);
    EXPECT_EQ(cdd_make_interval(0, le(5), le(5)), cdd_false);
    // x1 - x2 <= 3 lives on the level of x2 - x1 as its complement half.
    EXPECT_EQ(cdd_bound_clocks(1, 2, le(3)), cdd_upper_bound(2, lt(-3)) ^ 1);
    // Worked: x1 - x2 in [0, 3] is x2 - x1 in [-3, 0] on level (2,1). The bounds swap, negate and
    // trade strictness: lower lt(0) becomes upper le(0), and upper le(3) becomes lower lt(-3).
    EXPECT_EQ(cdd_interval_clocks(1, 2, lt(0), le(3)), cdd_make_interval(2, lt(-3), le(0)));
    // Asking in the level's own orientation, (2,1), passes the bounds through unchanged.
    EXPECT_EQ(cdd_interval_clocks(2, 1, lt(0), le(3)), cdd_make_interval(2, lt(0), le(3)));
    CDD held(interval);
    // Level 3 is (3,0). An interval unbounded on both sides adds nothing, so the very same
    // reference comes back.
    EXPECT_EQ(cdd_and_interval(held.ref(), 3, DBM_MINUS_INFINITY, DBM_INFINITY), held.ref());
    CDD narrowed(cdd_and_interval(held.ref(), 0, le(3), DBM_INFINITY));
    // Narrowing the lower bound from le(2) to le(3) gives 3 < x1 <= 5 in one node.
    EXPECT_EQ(narrowed.ref(), cdd_make_interval(0, le(3), le(5)));
    // Boolean levels are appended after the six clock levels. The returned index is the new level,
    // and its variable is canonical across calls.
    uint32_t flag = cdd_add_bool_levels(1);
    EXPECT_EQ(cdd_bool_var(flag), cdd_bool_var(flag));
    EXPECT_EQ(cdd_level_count(), flag + 1);
}

TEST_F(CddOperationsTest, ZoneConversionWorkedCases)
{
    dbm_bound_t one[1];
    dbm_init(one, 1);
    // A zone of dimension 1 has only the reference clock, so unconstrained it is true.
    EXPECT_EQ(cdd_from_zone(one, 1), cdd_true);
    one[0] = -1;  // the empty zone of dimension 1, as cdd_take_zone marks it
    EXPECT_EQ(cdd_from_zone(one, 1), cdd_false);
    // The unconstrained zone of dimension 2 or more keeps x_i >= 0.
    dbm_bound_t two[4];
    dbm_init(two, 2);
    // Dimension 2 adds x1, whose zone already carries x1 >= 0, written as lower bound lt(0) on
    // level 0 with no upper bound.
    EXPECT_EQ(cdd_from_zone(two, 2), cdd_make_interval(0, lt(0), DBM_INFINITY));
    dbm_bound_t three[9];
    dbm_init(three, 3);
    CDD lower(cdd_from_zone(three, 3));
    // For dimension 3 the same holds per clock: x1 >= 0 on level 0 and x2 >= 0 on level 1, joined
    // by AND.
    CDD expected(cdd_apply(cdd_make_interval(0, lt(0), DBM_INFINITY), CDD(cdd_make_interval(1, lt(0), DBM_INFINITY)).ref(),
                           CDD_AND));
    EXPECT_EQ(lower.ref(), expected.ref());
    // 1 <= x1 <= 3, x2 - x1 < 2 and x2 free otherwise.
    dbm_init(three, 3);
    ASSERT_TRUE(dbm_constrain_one(three, 3, 1, 0, le(3)));
    ASSERT_TRUE(dbm_constrain_one(three, 3, 0, 1, le(-1)));
    ASSERT_TRUE(dbm_constrain_one(three, 3, 2, 1, lt(2)));
    CDD zone(three, 3);
    // The zone and its diagram must agree on every grid point.
    for (const auto& p : points()) {
        ASSERT_EQ(contains_doubled(zone.ref(), p), zone_contains_doubled(three, 3, p));
    }
    dbm_bound_t empty[9];
    dbm_init(empty, 3);
    // A negative entry on the diagonal of x1 marks the zone empty, which converts to false.
    empty[4] = -1;
    EXPECT_EQ(cdd_from_zone(empty, 3), cdd_false);
}

// A zone may hold lower bounds and differences tighter than a diagram
// does: the diagram holds each loosened to its tightest, never nothing.
TEST_F(CddOperationsTest, ZoneConversionLoosensBoundsBeyondTheDiagramsRange)
{
    const dbm_bound_t tightest = CDD_BOUND_TIGHTEST;
    for (dbm_bound_t raw : {dbm_bound_t(-0x7ffffffd), DBM_MINUS_INFINITY, dbm_bound_t(-0x7fffffff), INT32_MIN}) {
        SCOPED_TRACE(raw);
        dbm_bound_t zone[9];
        dbm_init(zone, 3);
        zone[1] = raw;  // x1 far above
        ASSERT_TRUE(dbm_close(zone, 3));
        CDD diagram(zone, 3);
        dbm_bound_t loose[9];
        dbm_init(loose, 3);
        ASSERT_TRUE(dbm_constrain_one(loose, 3, 0, 1, tightest));
        // Whatever the raw bound, the diagram equals the one built from a zone bounded exactly at
        // CDD_BOUND_TIGHTEST.
        EXPECT_EQ(diagram.ref(), CDD(loose, 3).ref());

        // x2 - x1 bounded as far down: x2 far above x1.
        dbm_init(zone, 3);
        // Entry (1,2) bounds x1 - x2, so a bound this low puts x2 far above x1.
        zone[1 * 3 + 2] = raw;
        ASSERT_TRUE(dbm_close(zone, 3));
        CDD difference(zone, 3);
        dbm_bound_t taken[9];
        // The diagram holds one zone, so taking it leaves false.
        EXPECT_EQ(cdd_take_zone(difference.ref(), taken, 3), cdd_false);
        EXPECT_EQ(taken[1 * 3 + 2], tightest);
        // 0 - x2 is expected at the tightest too: with x1 >= 0, x2 lies as far above zero as above
        // x1.
        EXPECT_EQ(taken[0 * 3 + 2], tightest);
    }
    // At the tightest bound nothing is loosened.
    dbm_bound_t zone[9];
    dbm_init(zone, 3);
    zone[1] = tightest;
    ASSERT_TRUE(dbm_close(zone, 3));
    dbm_bound_t taken[9];
    CDD diagram(zone, 3);
    EXPECT_EQ(cdd_take_zone(diagram.ref(), taken, 3), cdd_false);
    // taken[1] is entry (0,1), the bound on 0 - x1, read back unchanged.
    EXPECT_EQ(taken[1], tightest);
}

TEST_F(CddOperationsTest, ConversionResultIsAliveBeforeTheCallerTakesIt)
{
    dbm_bound_t zone[16];
    dbm_init(zone, 4);
    ASSERT_TRUE(dbm_constrain_one(zone, 4, 1, 0, le(3)));
    ASSERT_TRUE(dbm_constrain_one(zone, 4, 3, 2, lt(1)));
    // r is not yet held by any handle or cdd_ref call.
    cdd_ref_t r = cdd_from_zone(zone, 4);
    EXPECT_FALSE(cdd_node_is_dead(cdd_node(r)));
    // A collection before the handle takes r must not free it. The store check and the pointwise
    // comparison below would fail on a freed or reused node.
    collect_all();
    CDD held(r);
    EXPECT_EQ(check_store({held.ref()}), "");
    for (const auto& p : points()) {
        ASSERT_EQ(contains_doubled(held.ref(), p), zone_contains_doubled(zone, 4, p));
    }
}

TEST_F(CddOperationsTest, ApplyResultThatCollapsesToAChildIsAlive)
{
    CDD guard = bound(1, 0, le(3));
    CDD p = bound(2, 0, le(5));
    CDD q = bound(3, 2, lt(1));
    // a and b swap p and q under the same guard.
    CDD a(cdd_if_then_else(guard.ref(), p.ref(), q.ref()));
    CDD b(cdd_if_then_else(guard.ref(), q.ref(), p.ref()));
    // a and b is p and q on both sides of the guard: a fresh node under a
    // root that collapses.
    cdd_ref_t r = cdd_apply(a.ref(), b.ref(), CDD_AND);
    // The collapsed result is a node made during the apply, not one of the operands, and it must
    // not be left dead before a handle takes it.
    EXPECT_FALSE(cdd_node_is_dead(cdd_node(r)));
    collect_all();
    CDD held(r);
    EXPECT_EQ(held.ref(), CDD(cdd_apply(p.ref(), q.ref(), CDD_AND)).ref());
    EXPECT_EQ(check_store({guard.ref(), p.ref(), q.ref(), a.ref(), b.ref(), held.ref()}), "");
}

TEST_F(CddOperationsTest, UnionOfTwoZonesTakenApartGivesItBack)
{
    dbm_bound_t z1[16], z2[16];
    dbm_init(z1, 4);
    ASSERT_TRUE(dbm_constrain_one(z1, 4, 1, 0, le(4)));
    ASSERT_TRUE(dbm_constrain_one(z1, 4, 2, 1, le(0)));
    dbm_init(z2, 4);
    ASSERT_TRUE(dbm_constrain_one(z2, 4, 0, 1, lt(-2)));
    ASSERT_TRUE(dbm_constrain_one(z2, 4, 3, 0, le(2)));
    CDD a(z1, 4);
    CDD b(z2, 4);
    // rest is a or b by De Morgan. all keeps the full union while rest is consumed.
    CDD rest(cdd_apply(a.ref() ^ 1, b.ref() ^ 1, CDD_AND) ^ 1);
    CDD all = rest;
    std::vector<std::vector<dbm_bound_t>> pieces;
    // Reduced before each test of the loop, so a remainder holding no valuation becomes cdd_false
    // and the loop ends.
    rest = cdd_reduce(rest.ref());
    while (rest.ref() != cdd_false) {
        // Caps the loop, so a remainder that never shrinks fails the test instead of hanging.
        ASSERT_LT(pieces.size(), 50u);
        std::vector<dbm_bound_t> zone(16);
        // cdd_take_zone writes one zone into the buffer and returns the diagram without that zone.
        rest = cdd_take_zone(rest.ref(), zone.data(), 4);
        ASSERT_FALSE(dbm_is_empty(zone.data(), 4));
        pieces.push_back(zone);
        rest = cdd_reduce(rest.ref());
    }
    // z1 (x1 <= 4, x2 <= x1) and z2 (x1 > 2, x3 <= 2) overlap without either containing the other,
    // so one zone cannot cover the union.
    EXPECT_GE(pieces.size(), 2u);
    for (const auto& p : points()) {
        int inPieces = 0;
        for (const auto& zone : pieces) {
            inPieces += zone_contains_doubled(zone.data(), 4, p);
        }
        bool inUnion = zone_contains_doubled(z1, 4, p) || zone_contains_doubled(z2, 4, p);
        // Each point of the union lies in exactly one piece: the pieces are disjoint and cover the
        // union.
        ASSERT_EQ(inPieces, inUnion ? 1 : 0);
    }
    EXPECT_EQ(check_store({a.ref(), b.ref(), all.ref(), rest.ref()}), "");
}

TEST_F(CddOperationsTest, TakeZoneSkipsPathsThatNeedNegativeClocks)
{
    // x1 < 0 or x2 <= 3: the first path is feasible for the detector but
    // holds no valuation with non-negative clocks.
    CDD negative = bound(1, 0, lt(0));
    CDD small = bound(2, 0, le(3));
    // d is x1 < 0 or x2 <= 3.
    CDD d(cdd_reduce(cdd_apply(negative.ref() ^ 1, small.ref() ^ 1, CDD_AND) ^ 1));
    std::vector<dbm_bound_t> zone(16);
    CDD rest = d;
    int pieces = 0;
    while (rest.ref() != cdd_false) {
        ASSERT_LT(pieces, 10);
        rest = cdd_take_zone(rest.ref(), zone.data(), 4);
        rest = cdd_reduce(rest.ref());
        // A path needing negative clocks yields an empty zone, which counts as no piece.
        if (!dbm_is_empty(zone.data(), 4)) {
            ++pieces;
            for (const auto& p : points()) {
                // p[2] is x2 doubled, so p[2] <= 6 is x2 <= 3: the one non-empty piece is the
                // small half alone.
                ASSERT_EQ(zone_contains_doubled(zone.data(), 4, p), p[2] <= 6) << p[1] << " " << p[2];
            }
        }
    }
    EXPECT_EQ(pieces, 1);
    // Only negative valuations: the zone comes back empty with nothing left.
    EXPECT_EQ(cdd_take_zone(negative.ref(), zone.data(), 4), cdd_false);
    EXPECT_TRUE(dbm_is_empty(zone.data(), 4));
    EXPECT_EQ(check_store({negative.ref(), small.ref(), d.ref(), rest.ref()}), "");
}

} // namespace
