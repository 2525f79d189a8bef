/*
 * Checks the region functions on zones stored as one block of words: a dimension word, then dim x
 * dim bounds that start 4 bytes in and sit on a 32-byte boundary. The fixture fills the static
 * clock table with three clocks before each test and empties it afterwards, so tests that move the
 * time clock or print clock names start from a known table. Tests build zones with the constrain
 * functions and read back raw bounds. A weak bound c is stored as 2c+1 and a strict one as 2c, so
 * weak 4 is 9 and strict 5 is 10. Relation results are 3 for equal zones, 1 when the first zone
 * contains the second, 2 when the first is contained in the second, and 0 otherwise.
 */
#include "model/tables/ClockInfo.h"
#include "model/state/Region.h"

#include "base/Exceptions.h"
#include "cdd/library.h"
#include "cdd/levels.h"
#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Regions come from region::allocate or region::clone and must go back through region::destroy, so
// unique_ptr is given this deleter in place of delete.
struct RegionDeleter {
    void operator()(Region* r) const { region::destroy(r); }
};
using RegionPtr = std::unique_ptr<Region, RegionDeleter>;

// Clocks "t(0)", "x", "y" (and "#tau" when asked), and unconstrained zones
// over them.
class RegionTest : public ::testing::Test {
protected:
    // setTimeClock(-1) runs before the clocks are added, so no clock is the time clock unless a
    // test sets one, as the InitZero test does.
    void SetUp() override
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
        for (const char* name : {"t(0)", "x", "y"})
            ClockInfo::addClock(name);
    }
    // The clock table and the time clock are both static, so they are reset here; otherwise the
    // next test would inherit them.
    void TearDown() override
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
    }

    // Passing true gives an unconstrained zone, which the first test checks with
    // dbm_is_unconstrained.
    static RegionPtr zone(uint32_t dim) { return RegionPtr(region::allocate(dim, true)); }

    static std::string constraints(const Region* r)
    {
        std::ostringstream out;
        region::printConstraints(r, out);
        return out.str();
    }
};

TEST_F(RegionTest, BlocksCarryTheirDimensionBeforeAlignedBounds)
{
    // 3 clocks need 1 dimension word plus 3 x 3 = 9 bound words, 10 in all.
    EXPECT_EQ(region::words(3), 10u);
    for (uint32_t dim : {0u, 1u, 3u, 16u, 255u}) {
        RegionPtr r = zone(dim);
        EXPECT_EQ(r->dimension(), dim);
        // The bounds are 32-byte aligned and begin exactly one word after the block start, so the
        // dimension word lies just below the boundary. Dimension 0 and 255, the largest allowed,
        // are both covered.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r->bounds()) % 32, 0u) << dim;
        EXPECT_EQ(reinterpret_cast<const char*>(r->bounds()) - reinterpret_cast<const char*>(r.get()), 4);
        if (dim > 0) {
            EXPECT_TRUE(dbm_is_unconstrained(r->bounds(), dim)) << dim;
        }
    }

    // A caller block of words(3) words is formatted in place: its first word becomes the dimension
    // and the region's address is the block's own address.
    uint32_t block[10] = {};
    Region* inPlace = region::construct(3, true, block);
    EXPECT_EQ(static_cast<void*>(inPlace), static_cast<void*>(block));
    EXPECT_EQ(block[0], 3u);
    EXPECT_TRUE(dbm_is_unconstrained(inPlace->bounds(), 3));
    // construct on null memory returns null instead of writing, and destroy accepts null.
    EXPECT_EQ(region::construct(3, true, nullptr), nullptr);
    region::destroy(nullptr);
}

TEST_F(RegionTest, DimensionsAbove255AreRefused)
{
    uint32_t block[1];
    // Dimension 256 is past the limit. In debug builds initialise stops on an assertion naming
    // maxDimension, and that is all EXPECT_DEBUG_DEATH checks.
    EXPECT_DEBUG_DEATH(region::initialise(block, 256, false), "maxDimension");
}

// Zones of fewer than 200 bounds go through the word loop, larger ones
// through one block copy; both copy every bound and nothing else.
TEST_F(RegionTest, CopiesFollowTheTwoHundredWordRule)
{
    EXPECT_TRUE(region::copiesByWordLoop(14));   // 196 bounds
    EXPECT_FALSE(region::copiesByWordLoop(15));  // 225 bounds
    // Dimensions 14 and 15 sit on either side of the limit, so both copy paths are compared on
    // zones that have a distinct bound per clock.
    for (uint32_t dim : {2u, 13u, 14u, 15u, 20u}) {
        RegionPtr src = zone(dim);
        // Each clock k gets the upper bound 3k, strict for even k, so a copy that dropped or
        // shifted a bound would differ from the source.
        for (uint32_t k = 1; k < dim; ++k)
            ASSERT_TRUE(region::constrain(src.get(), k, 0, int32_t(k * 3), k % 2 == 0));
        RegionPtr dst = zone(dim);
        // assign returns its destination.
        EXPECT_EQ(region::assign(dst.get(), src.get()), dst.get());
        EXPECT_TRUE(region::equals(dst.get(), src.get())) << dim;
        RegionPtr copy(region::clone(src.get()));
        EXPECT_TRUE(region::equals(copy.get(), src.get())) << dim;

        // The bounds end exactly where the block does.
        std::vector<uint32_t> block(region::words(dim) + 1, 0xdeadbeef);
        // initialise writes only the dimension word and copyTo then fills the bounds. The extra
        // word after words(dim) keeps its marker only if nothing is written past the block.
        region::initialise(block.data(), dim, false);
        region::copyTo(src.get(), reinterpret_cast<Region*>(block.data()));
        EXPECT_EQ(block.back(), 0xdeadbeefu) << dim;

        std::vector<uint32_t> fromBare(region::words(dim));
        Region* bare = region::initialise(fromBare.data(), dim, false);
        // assignBounds takes a bare bound array plus its dimension, so a region can be filled from
        // bounds that are not stored in a region.
        region::assignBounds(bare, src->bounds(), dim);
        EXPECT_TRUE(region::equals(bare, src.get())) << dim;
    }
    // Copying a zone onto itself leaves it as it was.
    RegionPtr self = zone(3);
    ASSERT_TRUE(region::constrain(self.get(), 1, 0, 4, false));
    RegionPtr before(region::clone(self.get()));
    // Source and destination are the same block here, and the comparison with the earlier clone
    // shows the zone is left as it was.
    region::assign(self.get(), self.get());
    EXPECT_TRUE(region::equals(self.get(), before.get()));
}

TEST_F(RegionTest, InitZeroLeavesOnlyTheTimeClockUnboundedAbove)
{
    RegionPtr r = zone(3);
    // initZero returns the dimension. With no time clock every entry becomes weak zero, so all
    // clocks equal 0.
    EXPECT_EQ(region::initZero(r.get()), 3u);
    for (uint32_t k = 0; k < 9; ++k)
        EXPECT_EQ(r->bounds()[k], DBM_ZERO_WEAK) << k;

    // Clock 2 becomes the time clock. Row 2 of the matrix, entries 6 and 7 in row-major order,
    // holds its differences to clock 0 and to x, and both are left unbounded.
    ClockInfo::setTimeClock(2);
    EXPECT_EQ(region::initZero(r.get()), 3u);
    // Each 1 is weak zero (2*0+1), so every other difference is at most 0.
    const dbm_bound_t expected[9] = {
        1, 1, 1,
        1, 1, 1,
        DBM_INFINITY, DBM_INFINITY, 1,
    };
    for (uint32_t k = 0; k < 9; ++k)
        EXPECT_EQ(r->bounds()[k], expected[k]) << k;
    // The time clock is still at least every other clock: a closed zone.
    std::vector<dbm_bound_t> closed(r->bounds(), r->bounds() + 9);
    // Closing a copy and comparing it shows initZero already produced the closed form, so callers
    // need not close the zone afterwards.
    ASSERT_TRUE(dbm_close(closed.data(), 3));
    EXPECT_TRUE(std::equal(closed.begin(), closed.end(), r->bounds()));

    // A zero-dimension zone has no bounds, and the marker in the word after the dimension word
    // shows nothing is written there.
    uint32_t empty[2] = {0, 0xdeadbeef};
    EXPECT_EQ(region::initZero(region::initialise(empty, 0, false)), 0u);
    EXPECT_EQ(empty[1], 0xdeadbeefu);
}

TEST_F(RegionTest, ConstraintsWriteTheirRawBounds)
{
    RegionPtr r = zone(3);
    // x == 4 is stored as x - t(0) <= 4, raw 2*4+1 = 9, and as t(0) - x <= -4, raw 2*(-4)+1 = -7.
    EXPECT_TRUE(region::constrainEqual(r.get(), 1, 4));
    EXPECT_EQ(r->bound(1, 0), 9);
    EXPECT_EQ(r->bound(0, 1), -7);
    // Asking for x == 5 after x == 4 empties the zone, so the call reports false.
    EXPECT_FALSE(region::constrainEqual(r.get(), 1, 5));

    RegionPtr s = zone(3);
    // Strict 5 is stored as 2*5 = 10, while the weak bound on x below is 2*5+1 = 11.
    EXPECT_TRUE(region::constrain(s.get(), 2, 0, 5, true));
    EXPECT_EQ(s->bound(2, 0), 10);
    EXPECT_TRUE(region::constrain(s.get(), 1, 0, 5, false));
    EXPECT_EQ(s->bound(1, 0), 11);
    EXPECT_FALSE(region::constrain(s.get(), 0, 2, -5, false));  // y >= 5 against y < 5
    EXPECT_TRUE(dbm_is_empty(s->bounds(), 3));
}

TEST_F(RegionTest, IntersectMarksEmptinessInTheFirstEntry)
{
    RegionPtr atMost3 = zone(2);
    ASSERT_TRUE(region::constrain(atMost3.get(), 1, 0, 3, false));
    RegionPtr above4 = zone(2);
    ASSERT_TRUE(region::constrain(above4.get(), 0, 1, -4, true));
    RegionPtr atMost5 = zone(2);
    ASSERT_TRUE(region::constrain(atMost5.get(), 1, 0, 5, false));

    RegionPtr meet(region::clone(atMost5.get()));
    // Intersecting with a tighter zone returns true and leaves exactly that tighter zone.
    EXPECT_TRUE(region::intersect(meet.get(), atMost3.get()));
    EXPECT_TRUE(region::equals(meet.get(), atMost3.get()));

    // x <= 3 and x > 4 cannot both hold. intersect returns false and writes strict zero into entry
    // (0,0), which is the mark dbm_is_empty looks for.
    EXPECT_FALSE(region::intersect(atMost3.get(), above4.get()));
    EXPECT_EQ(atMost3->bound(0, 0), DBM_ZERO_STRICT);
    EXPECT_TRUE(dbm_is_empty(atMost3->bounds(), 2));
}

TEST_F(RegionTest, RelationsAndEquality)
{
    RegionPtr five = zone(3);
    ASSERT_TRUE(region::constrain(five.get(), 1, 0, 5, false));
    RegionPtr three = zone(3);
    ASSERT_TRUE(region::constrain(three.get(), 1, 0, 3, false));
    RegionPtr other = zone(3);
    ASSERT_TRUE(region::constrain(other.get(), 2, 0, 1, false));

    // x <= 5 contains x <= 3, giving 1. The reverse gives 2. x <= 3 against y <= 1 has containment
    // in neither direction, giving 0.
    EXPECT_EQ(region::relation(five.get(), five.get()), 3);
    EXPECT_EQ(region::relation(five.get(), three.get()), 1);
    EXPECT_EQ(region::relation(three.get(), five.get()), 2);
    EXPECT_EQ(region::relation(three.get(), other.get()), 0);

    RegionPtr copy(region::clone(five.get()));
    EXPECT_TRUE(region::equals(five.get(), copy.get()));
    EXPECT_FALSE(region::equals(five.get(), three.get()));
    // The same bounds under another dimension word are another zone.
    RegionPtr small = zone(1);
    // This block claims dimension 2 but holds the single bound of an unconstrained one-clock zone,
    // weak zero stored as 1. equals rejects it, then accepts it once the dimension word reads 1.
    uint32_t block[2] = {2, 1};
    EXPECT_FALSE(region::equals(small.get(), reinterpret_cast<Region*>(block)));
    block[0] = 1;
    EXPECT_TRUE(region::equals(small.get(), reinterpret_cast<Region*>(block)));
}

TEST_F(RegionTest, PackedZonesComeBackAndCompare)
{
    RegionPtr r = zone(3);
    ASSERT_TRUE(region::constrain(r.get(), 1, 0, 7, false));
    ASSERT_TRUE(region::constrain(r.get(), 2, 1, -2, true));
    RegionPtr larger = zone(3);
    ASSERT_TRUE(region::constrain(larger.get(), 1, 0, 9, false));

    // Every combination of the minimal and 16-bit packing modes must unpack to the same zone.
    for (bool minimal : {false, true}) {
        for (bool try16 : {false, true}) {
            // The test reads the packed zone from packed + 2, the same count as the final
            // argument. The words come from base_new_words, so they are returned with
            // base_delete_words further down.
            uint32_t* packed = region::pack(r.get(), minimal, try16, nullptr, base_new_words, base_delete_words, 2);
            ASSERT_NE(packed, nullptr);
            RegionPtr back = zone(3);
            // unpack returns the dimension it read, 3, and sets the target's dimension word to it.
            EXPECT_EQ(region::unpack(back.get(), packed + 2), 3u);
            EXPECT_EQ(back->dimension(), 3u);
            EXPECT_TRUE(region::equals(back.get(), r.get())) << minimal << try16;

            std::vector<dbm_bound_t> scratch(9);
            // relationPacked compares a live zone with the packed form using the same codes, and
            // scratch holds dim x dim = 9 bounds. x <= 9 contains the packed x <= 7 zone, giving
            // 1.
            EXPECT_EQ(region::relationPacked(r.get(), packed + 2, scratch.data()), 3);
            EXPECT_EQ(region::relationPacked(larger.get(), packed + 2, scratch.data()), 1);
            // With a null scratch buffer the test expects 2 for a zone equal to the packed one,
            // whereas the call on r with a buffer gave 3.
            EXPECT_EQ(region::relationPacked(back.get(), packed + 2, nullptr), 2);
            base_delete_words(packed, 0, nullptr);
        }
    }
}

TEST_F(RegionTest, DiagramsOfZones)
{
    // The CDD library must be set up and given levels for 3 clocks before a zone of dimension 3
    // can become a diagram. cdd_init reports success as 0.
    ASSERT_EQ(cdd_init(8, 64, 64), 0);
    cdd_set_collect_handler(nullptr);
    cdd_add_clock_levels(3);
    {
        RegionPtr r = zone(3);
        ASSERT_TRUE(region::constrain(r.get(), 1, 0, 4, false));
        CDD diagram = region::toCDD(r.get());
        // toCDD of a zone gives the same node as building a CDD directly from its bounds and
        // dimension.
        EXPECT_EQ(diagram.ref(), CDD(r->bounds(), 3).ref());
        EXPECT_NE(diagram.ref(), cdd_false);

        RegionPtr above = zone(3);
        ASSERT_TRUE(region::constrain(above.get(), 0, 1, -5, false));
        // x <= 4 and x >= 5 empty the zone, and an empty zone turns into cdd_false.
        EXPECT_FALSE(region::intersect(r.get(), above.get()));
        EXPECT_EQ(region::toCDD(r.get()).ref(), cdd_false);
    }
    cdd_done();
}

TEST_F(RegionTest, ConstraintsTextNamesTheClocks)
{
    RegionPtr r = zone(2);
    // (0,1) with strict bound 0 is t(0) - x < 0, printed as x>0. Constraints are joined by ", ",
    // and an unconstrained zone prints nothing.
    ASSERT_TRUE(region::constrain(r.get(), 0, 1, 0, true));
    ASSERT_TRUE(region::constrain(r.get(), 1, 0, 5, false));
    EXPECT_EQ(constraints(r.get()), "x>0, x<=5");

    RegionPtr free3 = zone(3);
    EXPECT_EQ(constraints(free3.get()), "");

    RegionPtr d = zone(3);
    ASSERT_TRUE(region::constrain(d.get(), 0, 1, -2, false));  // x >= 2
    ASSERT_TRUE(region::constrain(d.get(), 2, 1, -1, true));   // y - x < -1
    ASSERT_TRUE(region::constrain(d.get(), 1, 0, 6, false));   // x <= 6
    // The printed constraints come from the closed zone. x-y <= 6 follows from x <= 6 and y >= 0,
    // and y < 5 follows from x <= 6 and y - x < -1. Entries appear in row-major order, and y >= 0
    // is not printed.
    EXPECT_EQ(constraints(d.get()), "x>=2, x<=6, x-y<=6, y<5, y-x<-1");

    std::ostringstream one;
    // printConstraint writes a single constraint with no separator, and in a difference clock 0 is
    // written by its name, t(0).
    region::printConstraint(one, 2, 1, dbm_bound_strict(-1));
    region::printConstraint(one, 1, 0, dbm_bound_weak(6));
    EXPECT_EQ(one.str(), "y-x<-1x-t(0)<=6");
}

TEST_F(RegionTest, ConjunctionWritesDifferencesWithOffsets)
{
    RegionPtr r = zone(3);
    ASSERT_TRUE(region::constrain(r.get(), 0, 1, -3, false));  // x >= 3
    ASSERT_TRUE(region::constrain(r.get(), 1, 0, 8, true));    // x < 8
    ASSERT_TRUE(region::constrain(r.get(), 1, 2, 2, false));   // x <= y + 2
    ASSERT_TRUE(region::constrain(r.get(), 2, 1, 0, false));   // y <= x
    std::ostringstream out;
    // Each constraint is prefixed with " and ", and a difference is written as one clock bounded
    // by the other plus an offset, as in x<=y+2.
    region::printConjunction(r.get(), out);
    // y >= 1 and y < 8 follow from the others.
    EXPECT_EQ(out.str(), " and x>=3 and y>=1 and x<8 and x<=y+2 and y<8 and y<=x");

    RegionPtr s = zone(3);
    ASSERT_TRUE(region::constrain(s.get(), 2, 1, -3, false));  // y <= x - 3
    ASSERT_TRUE(region::constrain(s.get(), 0, 2, 0, true));    // y > 0
    std::ostringstream strict;
    region::printConjunction(s.get(), strict);
    // x > 3 is printed although only y > 0 and y <= x - 3 were given, while y > 0 itself does not
    // appear.
    EXPECT_EQ(strict.str(), " and x>3 and y<=x-3");
}

TEST_F(RegionTest, IntervalsPerClockThenPerPair)
{
    RegionPtr one = zone(2);
    ASSERT_TRUE(region::constrain(one.get(), 1, 0, 5, false));
    std::ostringstream single;
    // For a single clock the interval form is the lower bound, then the upper bound, with no
    // trailing comma.
    region::printIntervals(one.get(), single);
    EXPECT_EQ(single.str(), "x>=0,x<=5");

    RegionPtr two = zone(3);
    ASSERT_TRUE(region::constrain(two.get(), 1, 0, 4, true));
    ASSERT_TRUE(region::constrain(two.get(), 1, 2, 1, false));
    std::ostringstream unbounded;
    region::printIntervals(two.get(), unbounded);
    // With two clocks each clock's interval comes first, then the x-y pair, and every item ends in
    // a comma. Unbounded sides are written as inf or -inf.
    EXPECT_EQ(unbounded.str(), "x>=0,x<4,y>=0,y<inf,x-y>-inf,x-y<=1,");

    // y - x <= 3 together with x < 4 gives y < 7, and it also gives the pair lower bound x-y >=
    // -3.
    ASSERT_TRUE(region::constrain(two.get(), 2, 1, 3, false));
    std::ostringstream pair;
    region::printIntervals(two.get(), pair);
    EXPECT_EQ(pair.str(), "x>=0,x<4,y>=0,y<7,x-y>=-3,x-y<=1,");
}

TEST_F(RegionTest, RelaxedCloneAndUpperBoundGap)
{
    RegionPtr r = zone(3);
    ASSERT_TRUE(region::constrain(r.get(), 1, 0, 5, true));
    // cloneRelaxedUp turns the strict x < 5 into x <= 5 in the clone and leaves the source
    // unchanged.
    RegionPtr relaxed(region::cloneRelaxedUp(r.get()));
    EXPECT_EQ(relaxed->bound(1, 0), dbm_bound_weak(5));
    EXPECT_EQ(r->bound(1, 0), dbm_bound_strict(5));

    RegionPtr free3 = zone(3);
    // A zone with no upper bounds yields 0x3fffffff.
    EXPECT_EQ(region::largestUpperBoundGap(free3.get(), 1), 0x3fffffff);
    // x <= 5, y <= 9, y - x <= 6: for clock 1 (x) the gaps are 5 - 0 (x)
    // and 9 - 6 (y); for clock 2 (y) they are 5 - 5 and 9 - 0.
    RegionPtr g = zone(3);
    ASSERT_TRUE(region::constrain(g.get(), 1, 0, 5, false));
    ASSERT_TRUE(region::constrain(g.get(), 2, 0, 9, false));
    ASSERT_TRUE(region::constrain(g.get(), 2, 1, 6, false));
    EXPECT_EQ(region::largestUpperBoundGap(g.get(), 1), 5);
    EXPECT_EQ(region::largestUpperBoundGap(g.get(), 2), 9);
}

} // namespace
