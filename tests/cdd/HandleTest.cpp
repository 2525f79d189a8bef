#include "CddTesting.h"

#include "dbm/dbm.h"

#include <gtest/gtest.h>

using namespace cdd_testing;

namespace {

class CddHandleTest : public Library {
protected:
    CddHandleTest() : Library(3) {}
};

uint32_t count_of(cdd_ref_t r) { return cdd_node_count(cdd_node(r)); }

TEST_F(CddHandleTest, CopiesAndAssignmentsCountReferences)
{
    CDD a(cdd_bound_clocks(1, 0, le(3)));
    EXPECT_EQ(count_of(a.ref()), 1u);
    {
        CDD copy = a;
        EXPECT_EQ(count_of(a.ref()), 2u);
    }
    EXPECT_EQ(count_of(a.ref()), 1u);
    const CDD& same = a;
    a = same;
    a = a.ref();
    EXPECT_EQ(count_of(a.ref()), 1u);
    CDD b(cdd_bound_clocks(2, 1, lt(0)));
    cdd_ref_t old = a.ref();
    a = b;
    EXPECT_EQ(count_of(b.ref()), 2u);
    EXPECT_TRUE(cdd_node_is_dead(cdd_node(old)));
    EXPECT_EQ(check_store({a.ref(), b.ref()}), "");
}

TEST_F(CddHandleTest, TerminalCountsStaySaturated)
{
    CDD t(cdd_true);
    CDD f(cdd_false);
    CDD copy = t;
    copy = f;
    EXPECT_EQ(count_of(cdd_true), CDD_COUNT_SATURATED);
}

TEST_F(CddHandleTest, NullHandlesDropNothing)
{
    CDD empty;
    EXPECT_TRUE(empty.isNull());
    CDD copy = empty;
    CDD a(cdd_bound_clocks(1, 0, le(3)));
    copy = a;
    copy = CDD();
    EXPECT_EQ(count_of(a.ref()), 1u);
    testing::internal::CaptureStderr();
    {
        CDD null(cdd_ref_t(0));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A handle destroyed while the library is stopped drops nothing: its node
// is left as it is. Seen here on a node in the test's own memory, which
// stays readable; on a node of a store that cdd_done released, a drop would
// read freed memory, which only the sanitizer build (where this test runs
// too) reports.
TEST(CddHandleLifetime, HandleOutlivingTheLibraryDropsNothing)
{
    ASSERT_FALSE(cdd_is_initialised());
    cdd_node_t node{nullptr, (1u << CDD_COUNT_SHIFT) | 1u, 0};  // level 1, one reference
    testing::internal::CaptureStderr();
    {
        CDD outliving(cdd_node_ref(&node));
        EXPECT_EQ(cdd_node_count(&node), 2u);
    }
    EXPECT_EQ(cdd_node_count(&node), 2u);
    EXPECT_FALSE(cdd_node_is_dead(&node));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(cdd_init(8, 64, 64), 0);
    cdd_set_collect_handler(nullptr);
    cdd_add_clock_levels(2);
    CDD late(cdd_bound_clocks(1, 0, le(3)));
    cdd_done();
    EXPECT_FALSE(cdd_is_initialised());
}

TEST_F(CddHandleTest, ZoneConstructorHoldsTheConversion)
{
    dbm_bound_t zone[9];
    dbm_init(zone, 3);
    ASSERT_TRUE(dbm_constrain_one(zone, 3, 2, 0, le(4)));
    CDD d(zone, 3);
    EXPECT_EQ(d.ref(), cdd_from_zone(zone, 3));
    EXPECT_EQ(count_of(d.ref()), 1u);
    EXPECT_EQ(check_store({d.ref()}), "");
}

TEST_F(CddHandleTest, AssigningAResultThatLiesUnderTheOldDiagram)
{
    CDD inner(cdd_bound_clocks(2, 0, le(5)));
    CDD h(cdd_and_interval(inner.ref(), 0, DBM_MINUS_INFINITY, le(3)));
    cdd_ref_t child = inner.ref();
    inner = CDD();
    // The child's only reference comes from h's root.
    h = child;
    collect_all();
    EXPECT_EQ(check_store({h.ref()}), "");
    EXPECT_EQ(h.ref(), cdd_bound_clocks(2, 0, le(5)));
}

} // namespace
