/*
 * Tests range_t, a closed integer interval with public lower and upper bounds. A default range is
 * empty with lower INT_MAX and upper INT_MIN, and any range whose lower bound exceeds its upper
 * counts as empty. The tests cover equality, intersect, join and both overloads of contains.
 */
#include "parser/parsed/range.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using VEKT::range_t;

TEST(Range, DefaultIsEmpty)
{
    const range_t empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.lower, INT_MAX);
    EXPECT_EQ(empty.upper, INT_MIN);
    EXPECT_FALSE(empty.contains(0));

    // A one-argument range is a single point; equality compares both bounds.
    EXPECT_EQ(range_t(4), range_t(4, 4));
    EXPECT_FALSE(range_t(4).isEmpty());
    EXPECT_NE(range_t(4), range_t(4, 5));
    EXPECT_NE(range_t(3, 5), range_t(4, 5));
}

TEST(Range, IntersectAndJoin)
{
    // The intersection keeps the larger lower and smaller upper bound, (5, 10). For (0, 2) and (5,
    // 9) that gives lower 5 above upper 2, so it is empty.
    EXPECT_EQ(range_t(0, 10).intersect(range_t(5, 20)), range_t(5, 10));
    EXPECT_TRUE(range_t(0, 2).intersect(range_t(5, 9)).isEmpty());
    // Join spans the gap between its inputs, so (0, 9) also covers 3 and 4, which neither input
    // held.
    EXPECT_EQ(range_t(0, 2).join(range_t(5, 9)), range_t(0, 9));

    // An empty operand on either side leaves the other range unchanged.
    EXPECT_EQ(range_t().join(range_t(3, 5)), range_t(3, 5));
    EXPECT_EQ(range_t(3, 5).join(range_t()), range_t(3, 5));
    EXPECT_TRUE(range_t().join(range_t()).isEmpty());
    // An empty range with other bounds than the default adds nothing either.
    EXPECT_EQ(range_t(3, 5).join(range_t(1, 0)), range_t(3, 5));
    // (10, -10) is empty because its lower bound is above its upper one.
    EXPECT_EQ(range_t(10, -10).join(range_t(3, 5)), range_t(3, 5));
}

TEST(Range, Contains)
{
    // Both bounds are inclusive.
    const range_t range(0, 10);
    EXPECT_TRUE(range.contains(0));
    EXPECT_TRUE(range.contains(10));
    EXPECT_FALSE(range.contains(11));
    EXPECT_FALSE(range.contains(-1));

    // Range containment needs both bounds inside, so a range contains itself.
    EXPECT_TRUE(range.contains(range_t(0, 5)));
    EXPECT_TRUE(range.contains(range));
    EXPECT_FALSE(range.contains(range_t(5, 11)));
    EXPECT_FALSE(range.contains(range_t(-1, 5)));
    // The extreme bounds INT_MIN and INT_MAX work as ordinary bounds here.
    EXPECT_TRUE(range_t(INT_MIN, INT_MAX).contains(range_t(INT_MIN, INT_MAX)));
}

} // namespace
