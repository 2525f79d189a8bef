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

namespace exact {

// The operators written out step by step as their definitions read, on
// plain matrices, to compare entry by entry with the library (which shares
// code between them): which entries move, to what, and when the zone is
// re-closed.
int32_t constant(dbm_bound_t raw) { return raw >> 1; }
bool finite(dbm_bound_t raw) { return raw != DBM_INFINITY; }
dbm_bound_t strict_minus(int32_t c) { return dbm_bound_t(-2 * int64_t(c)); }
dbm_bound_t lower_widened(int32_t c) { return c < 0 ? DBM_ZERO_WEAK : strict_minus(c); }

void classic(Zone& z, const int32_t* ceiling, const int32_t* floor)
{
    bool changed = false;
    for (uint32_t i = 1; i < z.dim; ++i) {
        if (constant(z.at(0, i)) < -int64_t(floor[i])) {
            z.at(0, i) = lower_widened(floor[i]);
            changed = changed || floor[i] != DBM_UNUSED_CLOCK;
        }
    }
    for (uint32_t i = 1; i < z.dim; ++i) {
        for (uint32_t j = 0; j < z.dim; ++j) {
            if (j == i) {
                continue;
            }
            if (floor[j] == DBM_UNUSED_CLOCK) {
                z.at(i, j) = z.at(i, 0);
            } else if (finite(z.at(i, j)) && constant(z.at(i, j)) > ceiling[i]) {
                z.at(i, j) = DBM_INFINITY;
                changed = changed || ceiling[i] != DBM_UNUSED_CLOCK;
            } else if (constant(z.at(i, j)) < -int64_t(floor[j])) {
                z.at(i, j) = strict_minus(floor[j]);
                changed = true;
            }
        }
    }
    if (changed) {
        dbm_close(z.data(), z.dim);
    }
}

void free_row(Zone& z, uint32_t i)
{
    for (uint32_t j = 0; j < z.dim; ++j) {
        z.at(i, j) = i == j ? DBM_ZERO_WEAK : DBM_INFINITY;
    }
}

void free_column(Zone& z, uint32_t i)
{
    for (uint32_t r = 1; r < z.dim; ++r) {
        z.at(r, i) = r == i ? DBM_ZERO_WEAK : DBM_INFINITY;
    }
}

void drop_large(Zone& z, const std::vector<bool>& marked, const int32_t* ceiling, bool& changed)
{
    for (uint32_t i = 1; i < z.dim; ++i) {
        for (uint32_t j = 0; j < z.dim && !marked[i]; ++j) {
            if (j != i && finite(z.at(i, j)) && constant(z.at(i, j)) > ceiling[i]) {
                z.at(i, j) = DBM_INFINITY;
                changed = true;
            }
        }
    }
}

void max_plus(Zone& z, const int32_t* max)
{
    bool changed = false;
    std::vector<bool> marked(z.dim, false);
    for (uint32_t i = 1; i < z.dim; ++i) {
        if (constant(z.at(0, i)) < -int64_t(max[i])) {
            marked[i] = true;
            z.at(0, i) = lower_widened(max[i]);
            free_row(z, i);
            free_column(z, i);
            changed = true;
        }
    }
    drop_large(z, marked, max, changed);
    if (changed) {
        dbm_close(z.data(), z.dim);
    }
}

void lu_plus(Zone& z, const int32_t* lower, const int32_t* upper)
{
    bool changed = false;
    std::vector<bool> marked(z.dim, false);
    for (uint32_t i = 1; i < z.dim; ++i) {
        dbm_bound_t d = z.at(0, i);
        if (constant(d) < -int64_t(lower[i])) {
            marked[i] = true;
            free_row(z, i);
            changed = true;
        }
        if (constant(d) < -int64_t(upper[i])) {
            z.at(0, i) = lower_widened(upper[i]);
            free_column(z, i);
            changed = true;
        }
    }
    drop_large(z, marked, lower, changed);
    if (changed) {
        dbm_close(z.data(), z.dim);
    }
}

} // namespace exact

// Random zones and constants drawn from what the filters hand over:
// small constants, -1 (compared with nothing) and unused clocks. Some
// zones carry an entry looser than closure makes it, so that a closure
// the operator should not run shows.
TEST(Extrapolation, EntriesAsTheOperatorsDefineThem)
{
    std::mt19937 random(515);
    const int32_t constants[] = {0, 1, 2, 3, 5, -1, DBM_UNUSED_CLOCK};
    for (int round = 0; round < 3000; ++round) {
        uint32_t dim = 2 + uint32_t(random() % 4);
        Zone zone = zone_fixtures::random_zone(random, dim, 6);
        if (round % 3 == 0) {
            uint32_t i = 1 + uint32_t(random() % (dim - 1));
            zone.at(i, 0) = DBM_INFINITY;
        }
        std::vector<int32_t> max(dim, 0), lower(dim, 0), upper(dim, 0);
        for (uint32_t k = 1; k < dim; ++k) {
            max[k] = constants[random() % 7];
            lower[k] = constants[random() % 7];
            upper[k] = constants[random() % 7];
        }
        SCOPED_TRACE(describe(zone));
        Zone expected = zone, actual = zone;
        exact::classic(expected, max.data(), max.data());
        dbm_extrapolate_max_bounds(actual.data(), dim, max.data());
        EXPECT_EQ(actual, expected) << "max bounds\n" << describe(actual);

        expected = actual = zone;
        exact::classic(expected, lower.data(), upper.data());
        dbm_extrapolate_lu_bounds(actual.data(), dim, lower.data(), upper.data());
        EXPECT_EQ(actual, expected) << "lu bounds\n" << describe(actual);

        expected = actual = zone;
        exact::max_plus(expected, max.data());
        dbm_extrapolate_max_bounds_plus(actual.data(), dim, max.data());
        EXPECT_EQ(actual, expected) << "max bounds plus\n" << describe(actual);

        expected = actual = zone;
        exact::lu_plus(expected, lower.data(), upper.data());
        dbm_extrapolate_lu_bounds_plus(actual.data(), dim, lower.data(), upper.data());
        EXPECT_EQ(actual, expected) << "lu bounds plus\n" << describe(actual);
    }
}
