/*
 * Tests the negative-cycle detector, which decides whether a set of difference constraints can
 * hold, and cdd_reduce, which removes paths that constraints on several levels rule out together.
 * Detector cases push edges x_i - x_j bounded by b and ask for consistency, with strictness
 * deciding zero-weight cycles and sums wider than 32 bits for huge weights. Reduction tests check
 * that cross-level contradictions turn to false and that reducing twice changes nothing. They also
 * check that intervals with equal reduced children merge, and that a reduced result stays valid
 * through a collection and later node reuse.
 */
#include "CddTesting.h"

#include "cdd/cycle.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cdd_testing;

namespace {

// One pushed constraint x_i - x_j bounded by b.
struct Edge {
    uint32_t i;
    uint32_t j;
    dbm_bound_t b;
};

struct CycleCase {
    const char* name;
    std::vector<Edge> edges;
    bool consistent;
};

TEST(CddCycleDetector, DecidesNegativeCyclesWithStrictness)
{
    // Worked: in "long cycle" the weights sum to 1 + 1 + 1 - 3 = 0, all weak, so it is consistent.
    // Making the last edge strict turns the zero cycle negative.
    const std::vector<CycleCase> cases = {
        {"zero cycle, weak", {{1, 2, le(0)}, {2, 1, le(0)}}, true},
        {"zero cycle, one strict", {{1, 2, le(0)}, {2, 1, lt(0)}}, false},
        {"positive cycle", {{1, 0, le(3)}, {0, 1, le(-3)}}, true},
        {"negative cycle", {{1, 0, le(3)}, {0, 1, lt(-5)}}, false},
        {"long cycle", {{1, 2, le(1)}, {2, 3, le(1)}, {3, 0, le(1)}, {0, 1, le(-3)}}, true},
        {"long negative cycle", {{1, 2, le(1)}, {2, 3, le(1)}, {3, 0, le(1)}, {0, 1, lt(-3)}}, false},
        // Constants near 2^30: sums beyond 32 bits must not wrap.
        {"huge weights", {{1, 0, le(1073741000)}, {2, 1, le(1073741000)}, {3, 2, le(1073741000)},
                          {0, 3, le(-1073741000)}, {0, 2, le(-1073741000)}}, true},
        {"huge negative", {{1, 0, le(-1073741000)}, {2, 1, le(-1073741000)}, {0, 2, le(1073741000)}}, false},
    };
    // Each case gets a fresh detector of dimension 4. In "huge weights" three edges sum to
    // 3221223000, beyond 2^31 - 1, yet the cycle with the fourth is zero and weak.
    for (const CycleCase& c : cases) {
        cdd_cycle_t detector;
        cdd_cycle_init(&detector, 4);
        for (const Edge& e : c.edges) {
            cdd_cycle_push(&detector, e.i, e.j, e.b);
        }
        EXPECT_EQ(cdd_cycle_consistent(&detector) != 0, c.consistent) << c.name;
    }
}

TEST(CddCycleDetector, RecoversAfterPoppingTheOffendingEdge)
{
    cdd_cycle_t detector;
    cdd_cycle_init(&detector, 3);
    cdd_cycle_push(&detector, 1, 0, le(3));
    cdd_cycle_push(&detector, 2, 1, le(2));
    ASSERT_TRUE(cdd_cycle_consistent(&detector));
    // 3 + 2 - 5 with the last edge strict closes a strict zero cycle, so it is inconsistent. The
    // pop restores consistency, and the weak le(-5) version is accepted.
    cdd_cycle_push(&detector, 0, 2, lt(-5));
    EXPECT_FALSE(cdd_cycle_consistent(&detector));
    cdd_cycle_pop(&detector, 0);
    EXPECT_TRUE(cdd_cycle_consistent(&detector));
    cdd_cycle_push(&detector, 0, 2, le(-5));
    EXPECT_TRUE(cdd_cycle_consistent(&detector));
    // 0 - x1 < -3 contradicts x1 <= 3 directly.
    cdd_cycle_push(&detector, 0, 1, lt(-3));
    EXPECT_FALSE(cdd_cycle_consistent(&detector));
    cdd_cycle_pop(&detector, 0);
    EXPECT_TRUE(cdd_cycle_consistent(&detector));
}

class CddReduceTest : public Library {
protected:
    CddReduceTest() : Library(3) {}
    static CDD bound(uint32_t i, uint32_t j, dbm_bound_t up) { return CDD(cdd_bound_clocks(i, j, up)); }
};

TEST_F(CddReduceTest, ContradictionThroughAnotherDifferenceBecomesFalse)
{
    // x1 <= 3, x2 - x1 <= 0 and x2 > 5 only meet through x2 - x1.
    CDD d = bound(1, 0, le(3));
    d = cdd_apply(d.ref(), bound(2, 1, le(0)).ref(), CDD_AND);
    d = cdd_apply(d.ref(), bound(0, 2, lt(-5)).ref(), CDD_AND);
    // apply checks each level on its own, so the contradiction x1 <= 3, x2 <= x1, x2 > 5, spread
    // over three levels, survives until cdd_reduce joins them.
    EXPECT_NE(d.ref(), cdd_false);
    d = cdd_reduce(d.ref());
    EXPECT_EQ(d.ref(), cdd_false);
    EXPECT_EQ(check_store({d.ref()}), "");
}

TEST_F(CddReduceTest, TerminalsAndReducedDiagramsStayTheSame)
{
    EXPECT_EQ(cdd_reduce(cdd_true), cdd_true);
    EXPECT_EQ(cdd_reduce(cdd_false), cdd_false);
    CDD d = bound(1, 0, le(3));
    d = cdd_apply(d.ref(), bound(2, 1, lt(2)).ref() ^ 1, CDD_AND);
    // An already reduced input comes back as the same reference.
    EXPECT_EQ(cdd_reduce(d.ref()), d.ref());
    CDD reduced(cdd_reduce(cdd_apply(d.ref() ^ 1, bound(0, 2, lt(-7)).ref() ^ 1, CDD_AND) ^ 1));
    EXPECT_EQ(cdd_reduce(reduced.ref()), reduced.ref());
}

// ite(x1 <= 3, x2 <= 5, x2 <= 5 and x2 - x1 <= 10): the level x2 - x1 is
// implied under x1 > 3, so both sides reduce to x2 <= 5 and merge.
CDD diagram_reducing_to_a_child()
{
    CDD guard(cdd_bound_clocks(1, 0, le(3)));
    CDD small(cdd_bound_clocks(2, 0, le(5)));
    CDD implied(cdd_bound_clocks(2, 1, le(10)));
    CDD other(cdd_apply(small.ref(), implied.ref(), CDD_AND));
    return CDD(cdd_if_then_else(guard.ref(), small.ref(), other.ref()));
}

TEST_F(CddReduceTest, IntervalsWithEqualReducedChildrenMerge)
{
    CDD d = diagram_reducing_to_a_child();
    EXPECT_EQ(cdd_count_nodes(d.ref()), 4);
    CDD reduced(cdd_reduce(d.ref()));
    // Under x1 > 3, x2 <= 5 forces x2 - x1 < 2 <= 10. Both branches reduce to small, the guard
    // intervals merge, and the root collapses to x2 <= 5 itself.
    EXPECT_EQ(reduced.ref(), cdd_bound_clocks(2, 0, le(5)));
    EXPECT_TRUE(cdd_equivalent(d.ref(), reduced.ref()));
    EXPECT_FALSE(cdd_equivalent(d.ref(), cdd_true));
}

TEST_F(CddReduceTest, AssigningTheReductionThatIsAChildKeepsItValid)
{
    CDD h = diagram_reducing_to_a_child();
    // The reduction is a node under h's old diagram, so the collection after the assignment must
    // leave it alive.
    h = cdd_reduce(h.ref());
    collect_all();
    EXPECT_EQ(check_store({h.ref()}), "");
    // Making other nodes reuses the freed ones; h must be untouched.
    CDD other = diagram_reducing_to_a_child();
    // Rebuilding the same diagram reuses freed nodes, and h must still be the canonical x2 <= 5.
    EXPECT_EQ(h.ref(), cdd_bound_clocks(2, 0, le(5)));
    EXPECT_EQ(check_store({h.ref(), other.ref()}), "");
}

TEST_F(CddReduceTest, RawReductionThatCollapsesToAFreshNodeIsAlive)
{
    // ite(x1 <= 4, A, B) with A = 0 <= x2 <= 5 and x2 - x1 > -10, B = 0 <= x2
    // <= 5 and x2 - x1 <= 10: both reduce to 0 <= x2 <= 5, a node that is
    // made by the reduction, and the root collapses onto it.
    CDD guard(cdd_bound_clocks(1, 0, le(4)));
    CDD a(cdd_and_interval(CDD(cdd_interval_clocks(2, 1, lt(-10), DBM_INFINITY)).ref(), 1, lt(0), le(5)));
    CDD b(cdd_and_interval(CDD(cdd_bound_clocks(2, 1, le(10))).ref(), 1, lt(0), le(5)));
    // Under x1 <= 4 and x2 >= 0, x2 - x1 >= -4, so the bound at -10 is implied. Under x1 > 4 and
    // x2 <= 5, x2 - x1 < 1 <= 10. Both branches therefore drop their difference level.
    CDD d(cdd_if_then_else(guard.ref(), a.ref(), b.ref()));
    // Releasing the parts leaves d as the only holder, so nothing else keeps the collapsed result.
    guard = CDD();
    a = CDD();
    b = CDD();
    cdd_ref_t r = cdd_reduce(d.ref());
    EXPECT_FALSE(cdd_node_is_dead(cdd_node(r)));
    collect_all();
    CDD h(r);
    EXPECT_EQ(check_store({d.ref(), h.ref()}), "");
    EXPECT_EQ(h.ref(), cdd_make_interval(1, lt(0), le(5)));
}

} // namespace
