/*
 * Checks how NormalisationInfo collects clock constants: per clock the largest lower and largest
 * upper constant, plus a set of difference constraints ordered by DifferenceOrder. The
 * table-driven test builds one expression from terms and compares the lower and upper vectors,
 * indexed by the reference clock and x, y, z, and the difference set. The others cover a fresh
 * info, expansion of ranged constants, the order, bad clock indices, walks over locations, edges,
 * systems and properties, equality, printing, and merging into outside bound vectors.
 */
#include "search/extrapolation/NormalisationInfo.h"

#include "tests/search/extrapolation/ExtrapolationFixture.h"

#include <climits>
#include <sstream>

namespace {

using namespace fixture;

// A clock with no constant holds this entry; every clock but the reference starts with it.
constexpr int32_t none = NormalisationInfo::unused;

class NormalisationInfoTest : public ClockTables {};

struct BoundCase {
    const char* name;
    std::vector<ClockConstraint> terms;
    std::vector<int32_t> lower;  // t(0), x, y, z
    std::vector<int32_t> upper;
    std::vector<dbm_constraint_t> differences;  // in set order
};

TEST_F(NormalisationInfoTest, RecordsEachKindOfTerm)
{
    // From the cases: a plain bound raises upper and a negated one (x > 3 as -x < -3) raises
    // lower; a difference with k > 0 is kept and raises both entries of its left clock, one with k
    // < 0 is stored negated, and k = 0 or a range stores each value with its negation.
    const std::vector<BoundCase> cases = {
        {"x <= 5 and x < 3: upper bounds only", {term({x}, {}, 5, 5), term({x}, {}, 3, 3, true)},
         {0, none, none, none}, {0, 5, none, none}, {}},
        {"x > 3: a lower bound", {term({}, {x}, -3, -3, true)}, {0, 3, none, none}, {0, none, none, none}, {}},
        {"x - y <= 2", {term({x}, {y}, 2, 2)}, {0, 2, none, none}, {0, 2, none, none}, {upTo(x, y, 2)}},
        {"x - y < -1: recorded negated", {term({x}, {y}, -1, -1, true)}, {0, none, 1, none}, {0, none, 1, none},
         {upTo(y, x, 1)}},
        {"x - y <= 0: recorded both ways", {term({x}, {y}, 0, 0)}, {0, 0, 0, none}, {0, 0, 0, none},
         {upTo(x, y, 0), below(y, x, 0)}},
        {"x - y < 0: recorded both ways", {term({x}, {y}, 0, 0, true)}, {0, 0, 0, none}, {0, 0, 0, none},
         {below(x, y, 0), upTo(y, x, 0)}},
        {"c[k] <= 4 over three clocks", {term({x, y, z}, {}, 4, 4)}, {0, none, none, none}, {0, 4, 4, 4}, {}},
        {"x >= k, k in [2, 7]: the smallest value bounds", {term({}, {x}, -7, -2)}, {0, 7, none, none},
         {0, none, none, none}, {}},
        {"x - y <= k, k in [-1, 1]: every value both ways",
         {term({x}, {y}, -1, 1)},
         {0, 1, 1, none},
         {0, 1, 1, none},
         {upTo(x, y, -1), upTo(x, y, 0), upTo(x, y, 1), below(y, x, -1), below(y, x, 0), below(y, x, 1)}},
        {"c[k] - z < 2 over two clocks", {term({x, y}, {z}, 2, 2, true)}, {0, 2, 2, none}, {0, 2, 2, none},
         {below(x, z, 2), below(y, z, 2)}},
        {"entries never decrease", {term({x}, {}, 9, 9), term({x}, {}, 4, 4), term({}, {x}, -1, -1)},
         {0, 1, none, none}, {0, 9, none, none}, {}},
        {"bounds beyond the evaluable range are cut to it", {term({x}, {}, 0, INT_MAX), term({}, {y}, INT_MIN, 0)},
         {0, none, ClockConstraint::maxBound, none}, {0, ClockConstraint::maxBound, none, none}, {}},
    };
    // The terms are joined with append into one expression, so one accept walks them all.
    for (const BoundCase& c : cases) {
        NormalisationInfo info;
        ClockExpr expression(c.terms.front());
        for (size_t t = 1; t < c.terms.size(); ++t)
            expression.append(ClockExpr(c.terms[t]));
        expression.accept(info);
        EXPECT_EQ(info.getLower(), c.lower) << c.name;
        EXPECT_EQ(info.getUpper(), c.upper) << c.name;
        std::vector<dbm_constraint_t> got = differencesOf(info);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), c.differences.begin(), c.differences.end(), sameConstraint))
            << c.name;
        // hasDifferences is true exactly when the set is non-empty.
        EXPECT_EQ(info.hasDifferences(), !c.differences.empty()) << c.name;
    }
}

TEST_F(NormalisationInfoTest, AFreshInfoMarksEveryClockButTheReferenceUnused)
{
    NormalisationInfo info;
    // The literal is the value of none, which print also shows.
    EXPECT_EQ(info.getLower(), (std::vector<int32_t>{0, -1073741823, -1073741823, -1073741823}));
    EXPECT_EQ(info.getUpper(), info.getLower());
    EXPECT_FALSE(info.hasDifferences());

    // With the fixture's clock table cleared only the reference entry is left.
    clearTables();
    NormalisationInfo empty;
    EXPECT_EQ(empty.getLower(), std::vector<int32_t>{0});
}

TEST_F(NormalisationInfoTest, AnUnrangedDifferenceBoundGivesOneConstraintPerValueEachWay)
{
    NormalisationInfo info;
    // 65536 values, each stored both ways, give 131072; y's 32768 comes from y - x < 32768, the
    // negation of x - y <= -32768.
    ClockExpr(term({x}, {y}, -32768, 32767)).accept(info);
    EXPECT_EQ(info.getDifferences().size(), 131072u);
    EXPECT_EQ(info.getUpper()[x], 32767);
    EXPECT_EQ(info.getUpper()[y], 32768);
}

TEST_F(NormalisationInfoTest, OrderIsByUnsignedClocksThenRaw)
{
    DifferenceOrder less;
    // Earlier first clock wins, then earlier second clock, then smaller raw: strict 5 sorts before
    // weak 5, and -3 before 1.
    EXPECT_TRUE(less(upTo(1, 2, 5), upTo(2, 1, -5)));
    EXPECT_TRUE(less(upTo(1, 2, 5), upTo(1, 3, -5)));
    EXPECT_TRUE(less(below(1, 2, 5), upTo(1, 2, 5)));
    EXPECT_TRUE(less(upTo(1, 2, -3), upTo(1, 2, 1)));
    // Clock indices compare unsigned, the raw bound signed.
    EXPECT_TRUE(less(upTo(1, 2, 0), upTo(-1, 0, 0)));
    // Equal constraints are not less, so duplicates collapse in the set.
    EXPECT_FALSE(less(upTo(1, 2, 5), upTo(1, 2, 5)));
}

TEST_F(NormalisationInfoTest, AClockOutsideTheTablesIsABug)
{
    NormalisationInfo info;
    // With four clocks index 4 and index -1 both fall outside.
    EXPECT_THROW(ClockExpr(term({4}, {}, 1, 1)).accept(info), Bug);
    EXPECT_THROW(ClockExpr(term({x}, {-1}, 1, 1)).accept(info), Bug);
}

// A process of three locations: A (invariant x <= 7) -> B with guard
// y >= 2 and the reset x := 0, B -> C with guard x - z < 3.
class ModelBoundsTest : public NormalisationInfoTest {
protected:
    void SetUp() override
    {
        NormalisationInfoTest::SetUp();
        model = std::make_unique<HandBuiltModel>(std::vector<ProcessSpec>{{"P", {"A", "B", "C"}}});
        model->location(0, 0)->setInvariant(conjunction({term({x}, {}, 7, 7)}), "x <= 7");
        Transition* ab = model->edge(0, 0, 1, 0, nullptr, conjunction({term({}, {y}, -2, -2)}),
                                     new ClockReset(x, 0));
        ab->setResetClocks({}, {x});
        model->edge(0, 1, 2, 0, nullptr, conjunction({term({x}, {z}, 3, 3, true)}));
        model->finish();
    }

    std::unique_ptr<HandBuiltModel> model;
};

TEST_F(ModelBoundsTest, ASystemAddsEveryInvariantAndGuard)
{
    NormalisationInfo info;
    model->system->accept(info);
    // x's lower 3 comes from x - z < 3 and y's 2 from y >= 2; x's upper is the larger of the
    // invariant's 7 and the difference's 3; the reset adds nothing.
    EXPECT_EQ(info.getLower(), (std::vector<int32_t>{0, 3, 2, none}));
    EXPECT_EQ(info.getUpper(), (std::vector<int32_t>{0, 7, none, none}));
    std::vector<dbm_constraint_t> got = differencesOf(info);
    std::vector<dbm_constraint_t> expected = {below(x, z, 3)};
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end(), sameConstraint));

    // A location and an edge on their own.
    NormalisationInfo location;
    model->location(0, 0)->accept(location);
    EXPECT_EQ(location.getUpper(), (std::vector<int32_t>{0, 7, none, none}));
    EXPECT_EQ(location.getLower(), (std::vector<int32_t>{0, none, none, none}));
    NormalisationInfo edge;
    // edges[0][0] is A -> B, so only its guard y >= 2 appears.
    model->edges[0][0]->accept(edge);
    EXPECT_EQ(edge.getLower(), (std::vector<int32_t>{0, none, 2, none}));
}

TEST_F(ModelBoundsTest, APropertyReachesItsClockTermsThroughConjunctionsAndDisjunctions)
{
    TCTLExpressionHandle property =
        new OrExpr(new AndExpr(predicate(new Constant(1)), conjunction({term({z}, {}, 11, 11)})),
                   conjunction({term({}, {y}, -6, -6, true)}));
    NormalisationInfo info;
    // The constant predicate adds nothing; both clock terms are reached through the And and the
    // Or.
    property->accept(info);
    EXPECT_EQ(info.getUpper(), (std::vector<int32_t>{0, none, none, 11}));
    EXPECT_EQ(info.getLower(), (std::vector<int32_t>{0, none, 6, none}));
}

TEST_F(ModelBoundsTest, InfosCompareByValue)
{
    NormalisationInfo first;
    NormalisationInfo second;
    model->system->accept(first);
    model->system->accept(second);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first != second);

    NormalisationInfo copy = first;
    EXPECT_TRUE(copy == first);

    // One more guard constant.
    ClockExpr(term({x}, {}, 8, 8)).accept(second);
    EXPECT_TRUE(first != second);

    // Only the differences differ: x - z <= 3 raises nothing that x - z < 3
    // did not.
    NormalisationInfo third = first;
    // x already has lower 3 and upper 7, so only the difference set changes.
    ClockExpr(term({x}, {z}, 3, 3)).accept(third);
    EXPECT_EQ(third.getLower(), first.getLower());
    EXPECT_EQ(third.getUpper(), first.getUpper());
    EXPECT_TRUE(third != first);
}

TEST_F(ModelBoundsTest, PrintWritesBoundsAndDifferences)
{
    NormalisationInfo info;
    model->system->accept(info);
    // Adds y - x < 0, which gives y upper 0 but leaves its lower 2; the differences print in set
    // order, (x, y), (x, z), (y, x).
    ClockExpr(term({x}, {y}, 0, 0)).accept(info);
    std::ostringstream out;
    info.print(out);
    EXPECT_EQ(out.str(),
              "Maximum lower bounds: 0 3 2 -1073741823 \n"
              "Maximum upper bounds: 0 7 0 -1073741823 \n"
              "Difference constraints: x-y<=0 x-z<3 y-x<0 \n");
}

TEST_F(NormalisationInfoTest, MergesKeepTheLargerConstantAndLowerApartFromUpper)
{
    NormalisationInfo info;
    ClockExpr(term({}, {x}, -3, -3)).accept(info);  // x >= 3
    ClockExpr(term({x}, {}, 8, 8)).accept(info);    // x <= 8
    ClockExpr(term({y}, {}, 2, 2)).accept(info);    // y <= 2

    // Each entry takes the largest of itself and the info's lower and upper: x max(5, 3, 8) = 8, y
    // max(4, 2) = 4.
    std::vector<int32_t> max = {0, 5, 4, none};
    NormalisationInfo::mergeMaxBounds(max, info);
    EXPECT_EQ(max, (std::vector<int32_t>{0, 8, 4, none}));

    // Lower merges into the first field and upper into the second: x {max(1, 3), max(9, 8)} = {3,
    // 9}, y {5, max(1, 2)} = {5, 2}.
    std::vector<LowerUpper> lu = {{0, 0}, {1, 9}, {5, 1}, {none, none}};
    NormalisationInfo::mergeLUBounds(lu, info);
    EXPECT_EQ(lu, (std::vector<LowerUpper>{{0, 0}, {3, 9}, {5, 2}, {none, none}}));

    // Five entries exceed the four clocks, which throws Bug.
    std::vector<int32_t> tooLong(5, none);
    EXPECT_THROW(NormalisationInfo::mergeMaxBounds(tooLong, info), Bug);
}

} // namespace
