#include "dbm/extrapolation.h"

#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

using zone_fixtures::Zone;
using zone_fixtures::describe;
using zone_fixtures::is_closed;

namespace {

TEST(Extrapolation, LowerBoundAboveTheConstant)
{
    const int32_t max[] = {0, 5};
    Zone late(2);
    late.le(0, 1, -7);  // x1 >= 7
    dbm_extrapolate_max_bounds(late.data(), 2, max);
    EXPECT_EQ(late.at(0, 1), dbm_bound_strict(-5));
    EXPECT_EQ(late.at(1, 0), DBM_INFINITY);

    // x1 compared with nothing: any lower bound becomes x1 >= 0.
    const int32_t never[] = {0, -1};
    Zone bounded(2);
    bounded.le(0, 1, -3);
    dbm_extrapolate_max_bounds(bounded.data(), 2, never);
    EXPECT_EQ(bounded.at(0, 1), DBM_ZERO_WEAK);
    EXPECT_EQ(bounded.at(1, 0), DBM_INFINITY);
}

// A zone within the constants is left alone and not re-closed: the entry
// (3, 0), deliberately looser than (3, 2) + (2, 0), stays as it is.
TEST(Extrapolation, NothingToWidenMeansNoClosure)
{
    const int32_t max[] = {0, 10, 10, 10};
    Zone zone(4);
    zone.le(1, 0, 4);
    zone.le(0, 1, -2);
    zone.le(2, 0, 3);
    zone.le(3, 2, 1);
    zone.at(3, 0) = dbm_bound_weak(9);
    for (auto extrapolate : {dbm_extrapolate_max_bounds, dbm_extrapolate_max_bounds_plus}) {
        Zone copy = zone;
        extrapolate(copy.data(), 4, max);
        EXPECT_EQ(copy, zone);
    }
    Zone lu = zone;
    dbm_extrapolate_lu_bounds(lu.data(), 4, max, max);
    EXPECT_EQ(lu, zone);
    dbm_extrapolate_lu_bounds_plus(lu.data(), 4, max, max);
    EXPECT_EQ(lu, zone);
}

TEST(Extrapolation, UnusedClockIsFreedWithoutClosure)
{
    const int32_t max[] = {0, DBM_UNUSED_CLOCK, 10, 10};
    Zone zone(4);
    zone.le(0, 1, -1);
    zone.le(1, 0, 2);
    zone.le(2, 1, 1);
    zone.le(3, 2, 1);
    zone.at(3, 0) = DBM_INFINITY;  // looser than (3, 2) + (2, 0): must stay
    dbm_extrapolate_max_bounds(zone.data(), 4, max);
    EXPECT_EQ(zone.at(0, 1), DBM_ZERO_WEAK);
    for (uint32_t i = 0; i < 4; ++i) {
        if (i != 1) {
            EXPECT_EQ(zone.at(1, i), DBM_INFINITY) << i;
            EXPECT_EQ(zone.at(i, 1), zone.at(i, 0)) << i;
        }
    }
    EXPECT_EQ(zone.at(3, 0), DBM_INFINITY);
}

TEST(Extrapolation, PlusDropsEveryDifferenceOfALateClock)
{
    const int32_t max[] = {0, 5, 10};
    Zone zone(3);
    zone.le(0, 1, -7);  // x1 >= 7
    zone.le(1, 2, 3);   // x1 - x2 <= 3
    zone.le(2, 1, -1);  // x2 <= x1 - 1
    Zone classic = zone;
    dbm_extrapolate_max_bounds(classic.data(), 3, max);
    EXPECT_NE(classic.at(2, 1), DBM_INFINITY);

    dbm_extrapolate_max_bounds_plus(zone.data(), 3, max);
    EXPECT_EQ(zone.at(0, 1), dbm_bound_strict(-5));
    EXPECT_EQ(zone.at(1, 2), DBM_INFINITY);
    EXPECT_EQ(zone.at(2, 1), DBM_INFINITY);
    EXPECT_EQ(zone.at(1, 0), DBM_INFINITY);
    EXPECT_EQ(zone.at(0, 2), dbm_bound_weak(-4));  // x2 >= 4 stays
    EXPECT_TRUE(is_closed(zone));
}

bool includes(const Zone& big, const Zone& small)
{
    for (size_t k = 0; k < big.bounds.size(); ++k) {
        if (big.bounds[k] < small.bounds[k]) {
            return false;
        }
    }
    return true;
}

// The classic region of a point for maximal constants max: per clock its
// integer part and whether it has a fraction (or "above max"), and the
// order of the fractions of the clocks not above max.
std::vector<int> region_of(const std::vector<double>& p, const int32_t* max)
{
    std::vector<int> key;
    size_t n = p.size();
    for (size_t i = 1; i < n; ++i) {
        key.push_back(p[i] > max[i] ? -1 : int(2 * std::floor(p[i]) + (p[i] != std::floor(p[i]))));
    }
    for (size_t i = 1; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (p[i] <= max[i] && p[j] <= max[j]) {
                double fi = p[i] - std::floor(p[i]);
                double fj = p[j] - std::floor(p[j]);
                key.push_back(fi < fj ? -1 : fi > fj ? 1 : 0);
            }
        }
    }
    return key;
}

bool inside(const Zone& zone, const std::vector<double>& p)
{
    return dbm_contains_real_point(p.data(), zone.data(), zone.dim);
}

// On random zones: every operator only widens, leaves a closed zone, and
// stays within the region closure; the extended operators widen at least
// as much as the classic ones, the LU ones at least as much as the
// max-bound ones for smaller constants, and LU with lower = upper = max is
// the max-bound operator.
TEST(Extrapolation, OracleOnRandomZones)
{
    std::mt19937 random(4242);
    for (uint32_t dim : {2u, 3u, 4u}) {
        const auto result_points = zone_fixtures::grid(dim, 4, 4);
        const auto zone_points = zone_fixtures::grid(dim, 4, dim == 4 ? 10 : 12);
        for (int round = 0; round < (dim == 4 ? 8 : 25); ++round) {
            Zone zone = zone_fixtures::random_zone(random, dim, 5);
            std::vector<int32_t> max(dim, 0), lower(dim, 0), upper(dim, 0);
            for (uint32_t k = 1; k < dim; ++k) {
                max[k] = int32_t(random() % 4);
                lower[k] = max[k] - int32_t(random() % 2);
                upper[k] = max[k] - int32_t(random() % 2);
            }
            Zone m = zone, m_plus = zone, lu = zone, lu_plus = zone, lu_as_m = zone, lu_plus_as_m = zone;
            dbm_extrapolate_max_bounds(m.data(), dim, max.data());
            dbm_extrapolate_max_bounds_plus(m_plus.data(), dim, max.data());
            dbm_extrapolate_lu_bounds(lu.data(), dim, lower.data(), upper.data());
            dbm_extrapolate_lu_bounds_plus(lu_plus.data(), dim, lower.data(), upper.data());
            dbm_extrapolate_lu_bounds(lu_as_m.data(), dim, max.data(), max.data());
            dbm_extrapolate_lu_bounds_plus(lu_plus_as_m.data(), dim, max.data(), max.data());
            SCOPED_TRACE(describe(zone));
            for (const Zone* widened : {&m, &m_plus, &lu, &lu_plus}) {
                EXPECT_TRUE(is_closed(*widened)) << describe(*widened);
                EXPECT_TRUE(includes(*widened, zone)) << describe(*widened);
            }
            EXPECT_TRUE(includes(m_plus, m));
            EXPECT_TRUE(includes(lu_plus, lu));
            EXPECT_TRUE(includes(lu, m));
            EXPECT_EQ(lu_as_m, m);
            EXPECT_EQ(lu_plus_as_m, m_plus);

            std::set<std::vector<int>> regions;
            for (const auto& p : zone_points) {
                if (inside(zone, p)) {
                    regions.insert(region_of(p, max.data()));
                }
            }
            for (const Zone* widened : {&m, &m_plus}) {
                for (const auto& p : result_points) {
                    if (inside(*widened, p)) {
                        ASSERT_TRUE(regions.count(region_of(p, max.data())))
                            << "outside the region closure:\n" << describe(*widened);
                    }
                }
            }
        }
    }
}

} // namespace

namespace {

constexpr dbm_bound_t inf = DBM_INFINITY;
constexpr dbm_bound_t le(int32_t c) { return dbm_bound_weak(c); }
constexpr dbm_bound_t lt(int32_t c) { return dbm_bound_strict(c); }
constexpr int32_t unused = DBM_UNUSED_CLOCK;

// 7 <= x1 <= 9, 1 <= x2 <= 4, 4 <= x1 - x2 <= 6, closed.
const std::vector<dbm_bound_t> wide = {
    le(0), le(-7), le(-1),
    le(9), le(0),  le(6),
    le(4), le(-4), le(0),
};
// 7 <= x1 <= 8, 3 <= x2 <= 4, 3 <= x1 - x2 <= 5, closed: after widening
// x1's lower bound, closure brings back x1 >= 6 through x2 >= 3 and
// x1 - x2 >= 3, and x1 <= 9 through x1 - x2 <= 5 and x2 <= 4.
const std::vector<dbm_bound_t> tied = {
    le(0), le(-7), le(-3),
    le(8), le(0),  le(5),
    le(4), le(-3), le(0),
};

enum class Operator { max, max_plus, lu, lu_plus };

// Expected zones worked by hand from the operators' definitions (rows of
// three entries: x0, x1, x2). For the max-bound operators the constants
// are `lower`; `upper` is not used.
struct Worked {
    const char* name;
    Operator op;
    const std::vector<dbm_bound_t>* zone;
    std::vector<int32_t> lower;
    std::vector<int32_t> upper;
    std::vector<dbm_bound_t> expected;
};

const Worked worked[] = {
    // x1 above 5 keeps only x1 > 5; x2 <= 4 is above 3 and goes; the
    // difference x1 - x2 <= 6 is above 5 and goes; x2 - x1 <= -4 stays.
    {"max", Operator::max, &wide, {0, 5, 3}, {},
     {le(0), lt(-5), le(-1),
      inf,   le(0),  inf,
      inf,   le(-4), le(0)}},
    // Closure after the change restores what the kept entries imply.
    {"max, closure restores implied bounds", Operator::max, &tied, {0, 5, 10}, {},
     {le(0), le(-6), le(-3),
      le(9), le(0),  le(5),
      le(4), le(-3), le(0)}},
    // x1 unused: its lower bound becomes x1 >= 0, its row is dropped, its
    // column is a copy of column 0; nothing counts as a change.
    {"max, unused clock", Operator::max, &wide, {0, unused, 10}, {},
     {le(0), le(0), le(-1),
      inf,   le(0), inf,
      le(4), le(4), le(0)}},
    // x1 above 5: every difference with x1 goes as well as its upper bound.
    {"max plus", Operator::max_plus, &wide, {0, 5, 3}, {},
     {le(0), lt(-5), le(-1),
      inf,   le(0),  inf,
      inf,   inf,    le(0)}},
    // The differences with x1 go; closure then bounds x2 - x1 again through
    // x2 <= 4 and x1 > 5 only, not through the dropped x1 - x2 >= 3.
    {"max plus, closure after freeing", Operator::max_plus, &tied, {0, 5, 10}, {},
     {le(0), lt(-5), le(-3),
      inf,   le(0),  inf,
      le(4), lt(-1), le(0)}},
    // An unused clock is freed like any clock above its constant (and
    // closure bounds x2 - x1 by x2 <= 4 and x1 >= 0).
    {"max plus, unused clock", Operator::max_plus, &wide, {0, unused, 10}, {},
     {le(0), le(0), le(-1),
      inf,   le(0), inf,
      le(4), le(4), le(0)}},
    // Lower bounds against upper: x1 >= 7 above 5 becomes x1 > 5, x2 >= 1
    // above 0 becomes x2 > 0. Rows against lower: x1 <= 9 above 8 and
    // x2 <= 4 above 3 go; x1 - x2 <= 6 is within 8 and stays.
    {"lu", Operator::lu, &wide, {0, 8, 3}, {0, 5, 0},
     {le(0), lt(-5), lt(0),
      inf,   le(0),  le(6),
      inf,   le(-4), le(0)}},
    // Constants -1: x2 is compared with nothing, so x2 >= 1 becomes x2 >= 0
    // and every bound above -1 in its row goes.
    {"lu, clocks compared with nothing", Operator::lu, &wide, {0, 2, -1}, {0, 9, -1},
     {le(0), le(-7), le(0),
      inf,   le(0),  inf,
      inf,   le(-4), le(0)}},
    // x1 unused as in "max, unused clock"; in x2's row, column 0 comes
    // first and goes (4 above 3), so the copy into column 1 is unbounded.
    {"lu, unused clock after a dropped upper bound", Operator::lu, &wide, {0, unused, 3}, {0, unused, 10},
     {le(0), le(0), le(-1),
      inf,   le(0), inf,
      inf,   inf,   le(0)}},
    // Lower bounds above upper: x1 > 5 and x2 > 0, and each such clock's
    // column goes; then the rows above lower go.
    {"lu plus, lower bounds above upper", Operator::lu_plus, &wide, {0, 8, 3}, {0, 5, 0},
     {le(0), lt(-5), lt(0),
      inf,   le(0),  inf,
      inf,   inf,    le(0)}},
    // x1 >= 7 above lower 6: x1's row goes, its lower bound (within upper 8)
    // stays; x2 <= 4 above 3 goes.
    {"lu plus, a lower bound above lower", Operator::lu_plus, &wide, {0, 6, 3}, {0, 8, 3},
     {le(0), le(-7), le(-1),
      inf,   le(0),  inf,
      inf,   le(-4), le(0)}},
};

Zone matrix(const std::vector<dbm_bound_t>& bounds)
{
    Zone zone(3);
    zone.bounds = bounds;
    return zone;
}

TEST(Extrapolation, WorkedZones)
{
    ASSERT_TRUE(is_closed(matrix(wide)));
    ASSERT_TRUE(is_closed(matrix(tied)));
    for (const Worked& w : worked) {
        Zone zone = matrix(*w.zone);
        switch (w.op) {
        case Operator::max: dbm_extrapolate_max_bounds(zone.data(), 3, w.lower.data()); break;
        case Operator::max_plus: dbm_extrapolate_max_bounds_plus(zone.data(), 3, w.lower.data()); break;
        case Operator::lu: dbm_extrapolate_lu_bounds(zone.data(), 3, w.lower.data(), w.upper.data()); break;
        case Operator::lu_plus:
            dbm_extrapolate_lu_bounds_plus(zone.data(), 3, w.lower.data(), w.upper.data());
            break;
        }
        EXPECT_EQ(zone, matrix(w.expected)) << w.name << "\n" << describe(zone);
    }
}

} // namespace
