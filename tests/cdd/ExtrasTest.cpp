/*
 * Checks the library's extra operations on a library started with four clocks: zone containment,
 * elimination of clocks and booleans, renaming, the reference check, merging, feasibility-reducing
 * apply, level marking and collection. Diagrams are built from single bounds, joined by cdd_apply
 * with CDD_AND and by De Morgan for union, where flipping the low bit of a reference complements
 * it. CDD handles hold the diagrams. Most tests end by passing every reference still held to
 * check_store, which demands that node counts equal live parents plus those handles.
 */
#include "CddTesting.h"

#include "cdd/extras.h"
#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace cdd_testing;

namespace {

// Levels: (1,0) 0, (2,0) 1, (2,1) 2, (3,0) 3, (3,1) 4, (3,2) 5.
class CddExtrasTest : public Library {
protected:
    // Four clocks counting the reference clock x0 give the six difference levels listed above.
    CddExtrasTest() : Library(4) {}

    // A diagram of the single constraint x_i - x_j bounded by the raw bound up.
    static CDD bound(uint32_t i, uint32_t j, dbm_bound_t up) { return CDD(cdd_bound_clocks(i, j, up)); }
    static CDD all(std::initializer_list<CDD> parts)
    {
        // Starting from cdd_true makes an empty list give true.
        CDD result(cdd_true);
        for (const CDD& part : parts) {
            result = cdd_apply(result.ref(), part.ref(), CDD_AND);
        }
        return result;
    }
    // a or b as not(not a and not b), each complement taken by flipping the reference's low bit.
    static CDD any(const CDD& a, const CDD& b) { return CDD(cdd_apply(a.ref() ^ 1, b.ref() ^ 1, CDD_AND) ^ 1); }

    // The zone of dimension 4 with x_i - x_j <= raw for each constraint.
    static std::vector<dbm_bound_t> zone(std::initializer_list<dbm_constraint_t> constraints)
    {
        std::vector<dbm_bound_t> z(16);
        dbm_init(z.data(), 4);
        for (const dbm_constraint_t& c : constraints) {
            // EXPECT_TRUE flags a constraint that leaves the zone empty.
            EXPECT_TRUE(dbm_constrain_one(z.data(), 4, c.i, c.j, c.raw));
        }
        return z;
    }
};

TEST_F(CddExtrasTest, ContainsZone)
{
    auto low = zone({{1, 0, le(3)}});
    // low is x1 <= 3, high is 3 <= x1 <= 6, so d covers 0 <= x1 <= 6.
    auto high = zone({{0, 1, le(-3)}, {1, 0, le(6)}});
    CDD d = any(CDD(low.data(), 4), CDD(high.data(), 4));
    struct {
        std::vector<dbm_bound_t> z;
        bool inside;
    } cases[] = {
        {zone({{1, 0, le(2)}, {2, 0, le(9)}}), true},
        {zone({{0, 1, le(-1)}, {1, 0, le(5)}}), true},  // covered by the two together
        {zone({{0, 1, le(-1)}, {1, 0, le(7)}}), false},
        {zone({}), false},
    };
    // The third case reaches x1 = 7, past 6; the empty constraint list leaves x1 unbounded, so
    // neither is inside.
    for (const auto& c : cases) {
        EXPECT_EQ(cdd_contains_zone(d.ref(), c.z.data(), 4), c.inside);
    }
    EXPECT_TRUE(cdd_contains_zone(cdd_true, low.data(), 4));
    EXPECT_FALSE(cdd_contains_zone(cdd_false, low.data(), 4));
    // A diagram over x3 cannot contain a zone of dimension 3.
    CDD x3 = bound(3, 0, le(1));
    std::vector<dbm_bound_t> small(9);
    dbm_init(small.data(), 3);
    EXPECT_FALSE(cdd_contains_zone(x3.ref(), small.data(), 3));
}

TEST_F(CddExtrasTest, EliminateProjectsClocksAndBooleans)
{
    // 0 <= x1 <= 3 and x2 - x1 <= 2: without x1, 0 <= x2 <= 5 (x3 >= 0
    // stays).
    auto z = zone({{1, 0, le(3)}, {2, 1, le(2)}});
    CDD d(z.data(), 4);
    // Masks are bitsets: bit 1 selects clock x1 here, and below, bit flag selects the boolean
    // level.
    uint32_t x1[1] = {1u << 1};
    CDD projected(cdd_eliminate(d.ref(), nullptr, x1));
    // The x0 - x3 <= 0 conjunct keeps x3 >= 0 in the expected set.
    CDD expected = all({CDD(cdd_interval_clocks(2, 0, lt(0), le(5))), bound(0, 3, le(0))});
    EXPECT_TRUE(cdd_equivalent(projected.ref(), expected.ref()));

    uint32_t flag = cdd_add_bool_levels(1);
    CDD b(cdd_bool_var(flag));
    CDD p = bound(1, 0, le(3));
    CDD q = bound(3, 2, lt(0));
    CDD choice(cdd_if_then_else(b.ref(), p.ref(), q.ref()));
    uint32_t mask[1] = {1u << flag};
    CDD without(cdd_eliminate(choice.ref(), mask, nullptr));
    // Dropping the condition of an if-then-else leaves either branch: p or q.
    EXPECT_TRUE(cdd_equivalent(without.ref(), any(p, q).ref()));
    // Nothing masked: the same set.
    EXPECT_TRUE(cdd_equivalent(CDD(cdd_eliminate(choice.ref(), nullptr, nullptr)).ref(), choice.ref()));
    EXPECT_EQ(check_store({d.ref(), projected.ref(), expected.ref(), b.ref(), p.ref(), q.ref(), choice.ref(),
                           without.ref()}),
              "");
}

size_t live_nodes()
{
    size_t live = 0;
    for (cdd_manager_t* manager : cdd_managers()) {
        live += manager->live;
    }
    return live;
}

TEST_F(CddExtrasTest, EliminationResultIsAliveBeforeTheCallerTakesIt)
{
    auto z = zone({{1, 0, le(3)}, {2, 1, le(2)}});
    CDD d(z.data(), 4);
    uint32_t x1[1] = {1u << 1};
    // r is a raw reference that no handle holds yet; it must already be alive and must survive a
    // full collection before CDD takes it.
    cdd_ref_t r = cdd_eliminate(d.ref(), nullptr, x1);
    EXPECT_FALSE(cdd_node_is_dead(cdd_node(r)));
    collect_all();
    CDD held(r);
    EXPECT_EQ(check_store({d.ref(), held.ref()}), "");
}

TEST_F(CddExtrasTest, EquivalenceTestKeepsNoNodeAlive)
{
    // x1 > 3, or x1 <= 3 with x2 >= 0 and x2 - x1 <= -5 (infeasible): it
    // reduces to x1 > 3, a node nothing else holds.
    CDD infeasible = all({bound(1, 0, le(3)), bound(0, 2, le(0)), bound(2, 1, le(-5))});
    CDD d = any(bound(0, 1, lt(-3)), infeasible);
    // Dropping the handle lets collect_all reclaim its nodes, so live is the baseline.
    infeasible = CDD();
    collect_all();
    size_t live = live_nodes();
    EXPECT_FALSE(cdd_equivalent(d.ref(), cdd_false));
    collect_all();
    // The equivalence test against false must leave the live count where it was.
    EXPECT_EQ(live_nodes(), live);
    EXPECT_EQ(check_store({d.ref()}), "");
}

TEST_F(CddExtrasTest, RenameSwapsClocksAndBooleans)
{
    CDD d = all({bound(1, 0, le(3)), bound(2, 1, lt(1))});
    // Indexed by clock: x1 and x2 swap, x0 and x3 stay.
    uint32_t swap12[4] = {0, 2, 1, 3};
    CDD renamed(cdd_rename(d.ref(), nullptr, swap12));
    CDD expected = all({bound(2, 0, le(3)), bound(1, 2, lt(1))});
    // Equal references are expected for equal sets here; swapping twice gives d back.
    EXPECT_EQ(renamed.ref(), expected.ref());
    EXPECT_EQ(cdd_rename(renamed.ref(), nullptr, swap12), d.ref());
    // Mapping both clocks of x2 - x1 onto x1 leaves x1 - x1 = 0 < 1: true.
    uint32_t merge21[4] = {0, 1, 1, 3};
    EXPECT_EQ(cdd_rename(d.ref(), nullptr, merge21), bound(1, 0, le(3)).ref());

    uint32_t first = cdd_add_bool_levels(2);
    CDD a(cdd_bool_var(first));
    CDD both = all({a, CDD(cdd_bool_var(first + 1)) , d});
    // An identity map over all levels, then the two boolean levels are swapped.
    std::vector<uint32_t> map(cdd_level_count());
    for (uint32_t l = 0; l < map.size(); ++l) {
        map[l] = l;
    }
    std::swap(map[first], map[first + 1]);
    CDD swapped(cdd_rename(both.ref(), map.data(), nullptr));
    // a and b both true is symmetric under the swap, so the reference is unchanged; below, a and
    // not b becomes not a and b.
    EXPECT_EQ(swapped.ref(), both.ref());
    CDD onlyA = all({a, CDD(cdd_bool_var(first + 1) ^ 1)});
    EXPECT_EQ(cdd_rename(onlyA.ref(), map.data(), nullptr), all({CDD(cdd_bool_var(first) ^ 1), CDD(cdd_bool_var(first + 1))}).ref());
}

TEST_F(CddExtrasTest, CheckFindsDeadNodes)
{
    CDD d = all({bound(1, 0, le(3)), bound(2, 1, lt(1))});
    EXPECT_TRUE(cdd_check(d.ref()));
    cdd_ref_t r = d.ref();
    d = CDD();
    testing::internal::CaptureStderr();
    // After the handle is dropped, r points to a dead node; cdd_check returns false and prints
    // "Invalid CDD".
    EXPECT_FALSE(cdd_check(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid CDD\n");
}

TEST_F(CddExtrasTest, MergeJoinsIntervalsWithEquivalentChildren)
{
    // a' = x2 <= 5 or an empty path (x2 > 6, x2 - x3 <= 0, x3 <= 2): a and
    // a' differ as nodes but not as sets.
    CDD a = bound(2, 0, le(5));
    // a2 holds the same set as a but a different node, since the added path is empty.
    CDD a2 = any(a, all({bound(0, 2, lt(-6)), bound(2, 3, le(0)), bound(3, 0, le(2))}));
    ASSERT_NE(a.ref(), a2.ref());
    CDD d(cdd_if_then_else(bound(1, 0, le(4)).ref(), a.ref(), a2.ref()));
    CDD merged(cdd_merge(d.ref()));
    // Both branches over x1 hold the same set, so the merged diagram is a itself.
    EXPECT_EQ(merged.ref(), a.ref());
    EXPECT_TRUE(cdd_equivalent(merged.ref(), d.ref()));
    EXPECT_EQ(check_store({a.ref(), a2.ref(), d.ref(), merged.ref()}), "");
}

TEST_F(CddExtrasTest, FeasibleApplyIsReducedAndEquivalent)
{
    CDD path = all({bound(1, 0, le(3)), bound(2, 1, le(0))});
    // x1 <= 3 and x2 - x1 <= 0 give x2 <= 3, which contradicts x2 > 5, so the result is false
    // outright.
    EXPECT_EQ(cdd_apply_feasible(path.ref(), bound(0, 2, lt(-5)).ref(), CDD_AND), cdd_false);
    // A fixed seed makes the 30 rounds repeat; bounds range from -3 to 5, and pairs with i == j
    // are skipped.
    std::mt19937 random(3);
    auto random_diagram = [&random]() {
        CDD d(cdd_false);
        for (int k = 0; k < 3; ++k) {
            CDD cube(cdd_true);
            for (int c = 0; c < 3; ++c) {
                uint32_t i = random() % 4, j = random() % 4;
                if (i != j) {
                    cube = cdd_apply(cube.ref(), CDD(cdd_bound_clocks(i, j, le(int32_t(random() % 9) - 3))).ref(),
                                     CDD_AND);
                }
            }
            d = cdd_apply(d.ref() ^ 1, cube.ref() ^ 1, CDD_AND) ^ 1;
        }
        return d;
    };
    for (int round = 0; round < 30; ++round) {
        CDD a = random_diagram();
        CDD b = random_diagram();
        for (uint32_t op : {uint32_t(CDD_AND), uint32_t(CDD_XOR)}) {
            CDD feasible(cdd_apply_feasible(a.ref(), b.ref(), op));
            CDD plain(cdd_apply(a.ref(), b.ref(), op));
            EXPECT_TRUE(cdd_equivalent(feasible.ref(), plain.ref())) << round;
            // The feasible result is already reduced: reducing it again returns the same
            // reference.
            EXPECT_EQ(cdd_reduce(feasible.ref()), feasible.ref()) << round;
        }
    }
}

TEST_F(CddExtrasTest, MarkClockLevelsAndCollect)
{
    uint32_t mask[1] = {0};
    cdd_mark_clock_levels(mask, 2);
    // Clock 2 marks every level that involves it: (2,0) 1, (2,1) 2 and (3,2) 5. Clock 0 then adds
    // levels 0 and 3 to what the mask already holds.
    EXPECT_EQ(mask[0], (1u << 1) | (1u << 2) | (1u << 5));
    cdd_mark_clock_levels(mask, 0);
    EXPECT_EQ(mask[0], (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5));
    // cdd_collect only collects managers that are nearly full.
    CDD d = bound(1, 0, le(3));
    cdd_ref_t r = d.ref();
    d = CDD();
    cdd_collect();
    EXPECT_TRUE(cdd_node_is_dead(cdd_node(r)));
    // The dead node stays in its table, and the store must still be consistent with no handles.
    EXPECT_EQ(check_store({}), "");
}

} // namespace
