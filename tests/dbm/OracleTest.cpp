// Every zone operation checked against brute force: the points of the
// result, on a quarter grid (which meets every region of up to three
// clocks), are exactly the points the operation's meaning gives, computed
// from the argument zones point by point.

#include "dbm/dbm.h"

#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using zone_fixtures::Zone;
using zone_fixtures::describe;
using zone_fixtures::is_closed;

namespace {

using Point = std::vector<double>;

// Largest constant used in random zones.
constexpr int max_constant = 3;
constexpr int grid_limit = 4;       // points from 0 to 4 in quarters
constexpr int witness_limit = 10;   // witnesses from 0 to 10 in eighths

// Membership by the definition: every entry's constraint holds.
bool inside(const Zone& zone, const Point& p)
{
    for (uint32_t i = 0; i < zone.dim; ++i) {
        for (uint32_t j = 0; j < zone.dim; ++j) {
            dbm_bound_t raw = zone.at(i, j);
            // A raw DBM_INFINITY entry is no constraint; a strict entry fails at difference >= c,
            // and a weak one only above c.
            if (raw == DBM_INFINITY) {
                continue;
            }
            double difference = p[i] - p[j];
            double c = dbm_bound_constant(raw);
            if (dbm_bound_is_strict(raw) ? difference >= c : difference > c) {
                return false;
            }
        }
    }
    return true;
}

// Whether some value w >= 0 on the witness grid makes probe(w) true.
bool exists_witness(const std::function<bool(double)>& probe)
{
    // 81 probes: 0, 1/8, ..., 10.
    for (int step = 0; step <= 8 * witness_limit; ++step) {
        if (probe(step / 8.0)) {
            return true;
        }
    }
    return false;
}

const std::vector<Point>& points(uint32_t dim)
{
    // One cached grid per dimension, of which indices 2 to 4 are used, built on first request.
    static std::vector<Point> grids[5];
    if (grids[dim].empty()) {
        // Quarter steps up to 4 give 17 values per clock, so 17, 289 and 4913 points for
        // dimensions 2, 3 and 4.
        grids[dim] = zone_fixtures::grid(dim, 4, grid_limit);
    }
    return grids[dim];
}

// The result zone holds exactly the grid points that expected accepts.
void expect_points(const Zone& result, const std::function<bool(const Point&)>& expected, const std::string& what)
{
    for (const Point& p : points(result.dim)) {
        bool want = expected(p);
        if (inside(result, p) != want) {
            std::string where;
            for (double v : p) {
                where += std::to_string(v) + " ";
            }
            // FAIL returns from this function, so only the first wrong point is reported.
            FAIL() << what << ": point " << where << (want ? "missing from" : "wrongly in") << "\n"
                   << describe(result);
        }
    }
}

Point with(const Point& p, uint32_t k, double value)
{
    Point q = p;
    q[k] = value;
    return q;
}

class Oracle : public ::testing::TestWithParam<uint32_t> {
protected:
    uint32_t dim() const { return GetParam(); }
    Zone zone() { return zone_fixtures::random_zone(random, dim(), max_constant); }
    // A clock from 1 to dim - 1, never the reference clock.
    uint32_t clock() { return 1 + random() % (dim() - 1); }
    // Dimension 4 has 4913 grid points against 289 for dimension 3, so it runs fewer rounds.
    int rounds() const { return dim() == 4 ? 6 : 20; }

    // The seed depends on the dimension, so each instance draws its own zones, the same on every
    // run.
    std::mt19937 random{std::mt19937(97 + GetParam())};
};

TEST_P(Oracle, PointTestsAgreeWithTheDefinition)
{
    for (int round = 0; round < rounds(); ++round) {
        Zone z = zone();
        for (const Point& p : points(dim())) {
            ASSERT_EQ(dbm_contains_real_point(p.data(), z.data(), dim()), inside(z, p)) << describe(z);
            bool integral = true;
            std::vector<int32_t> q(dim());
            // A point is integral when truncating each coordinate gives it back; only then is
            // dbm_contains_point checked as well.
            for (uint32_t k = 0; k < dim(); ++k) {
                q[k] = int32_t(p[k]);
                integral &= q[k] == p[k];
            }
            if (integral) {
                ASSERT_EQ(dbm_contains_point(q.data(), z.data(), dim()), inside(z, p)) << describe(z);
            }
        }
    }
}

TEST_P(Oracle, CloseKeepsTheSetOfAnyMatrix)
{
    for (int round = 0; round < 3 * rounds(); ++round) {
        Zone raw(dim());
        // Leaves about a third of the off-diagonal entries as Zone(dim) made them and fills the
        // rest with constants from -3 to 5, weak or strict at random, so the matrix is generally
        // not closed.
        for (uint32_t i = 0; i < dim(); ++i) {
            for (uint32_t j = 0; j < dim(); ++j) {
                if (i != j && random() % 3 != 0) {
                    int32_t c = int32_t(random() % 9) - 3;
                    raw.at(i, j) = random() % 2 ? dbm_bound_weak(c) : dbm_bound_strict(c);
                }
            }
        }
        Zone closed = raw;
        bool nonempty = dbm_close(closed.data(), dim());
        // A nonempty result must be closed and keep exactly raw's grid points; an empty result
        // means raw holds no grid point.
        if (nonempty) {
            EXPECT_TRUE(is_closed(closed)) << describe(raw);
            expect_points(closed, [&](const Point& p) { return inside(raw, p); }, "close");
        } else {
            for (const Point& p : points(dim())) {
                ASSERT_FALSE(inside(raw, p)) << "close found empty:\n" << describe(raw);
            }
        }
    }
}

TEST_P(Oracle, Constraining)
{
    for (int round = 0; round < rounds(); ++round) {
        Zone z = zone();
        uint32_t i = random() % dim();
        // i + 1 + r with r in [0, dim - 2], taken modulo dim, never comes back to i, so j differs
        // from i.
        uint32_t j = (i + 1 + random() % (dim() - 1)) % dim();
        int32_t c = int32_t(random() % 7) - 3;
        dbm_bound_t raw = random() % 2 ? dbm_bound_weak(c) : dbm_bound_strict(c);
        auto satisfies = [&](const Point& p) {
            double d = p[i] - p[j];
            return dbm_bound_is_strict(raw) ? d < c : d <= c;
        };
        Zone one = z;
        if (dbm_constrain_one(one.data(), dim(), i, j, raw)) {
            EXPECT_TRUE(is_closed(one));
            expect_points(one, [&](const Point& p) { return inside(z, p) && satisfies(p); }, "constrain_one");
        } else {
            for (const Point& p : points(dim())) {
                ASSERT_FALSE(inside(z, p) && satisfies(p)) << "constrain_one found empty";
            }
        }

        Zone other = zone();
        Zone both = z;
        if (dbm_intersect(both.data(), other.data(), dim())) {
            EXPECT_TRUE(is_closed(both));
            expect_points(both, [&](const Point& p) { return inside(z, p) && inside(other, p); }, "intersect");
        } else {
            for (const Point& p : points(dim())) {
                ASSERT_FALSE(inside(z, p) && inside(other, p)) << "intersect found empty";
            }
        }
    }
}

TEST_P(Oracle, DelayAndPast)
{
    for (int round = 0; round < rounds(); ++round) {
        Zone z = zone();
        // Adds t to every clock but the reference one, which stays 0.
        auto shifted = [&](const Point& p, double t) {
            Point q = p;
            for (uint32_t k = 1; k < dim(); ++k) {
                q[k] += t;
            }
            return q;
        };
        Zone up = z;
        dbm_up(up.data(), dim());
        EXPECT_TRUE(is_closed(up));
        // p is in the future of z when p moved back by some delay t >= 0 lies in z.
        expect_points(up, [&](const Point& p) {
            return exists_witness([&](double t) { return inside(z, shifted(p, -t)); });
        }, "up");

        Zone down = z;
        dbm_down(down.data(), dim());
        EXPECT_TRUE(is_closed(down));
        // The past is the mirror: p moved forward by some t lies in z.
        expect_points(down, [&](const Point& p) {
            return exists_witness([&](double t) { return inside(z, shifted(p, t)); });
        }, "down");
    }
}

TEST_P(Oracle, ClockUpdates)
{
    for (int round = 0; round < rounds(); ++round) {
        Zone z = zone();
        uint32_t k = clock();
        int32_t v = int32_t(random() % 4);
        // True when some value w >= 0 for clock k puts p in z, meaning p's other clocks agree with
        // some valuation of z.
        auto some_old_value = [&](const Point& p) {
            return exists_witness([&](double w) { return inside(z, with(p, k, w)); });
        };

        Zone reset = z;
        dbm_reset_clock(reset.data(), dim(), k, v);
        EXPECT_TRUE(is_closed(reset));
        // After a reset, clock k equals v and the rest of p must fit some valuation of z.
        expect_points(reset, [&](const Point& p) { return p[k] == v && some_old_value(p); }, "reset");

        Zone freed = z;
        dbm_free_clock(freed.data(), dim(), k);
        EXPECT_TRUE(is_closed(freed));
        expect_points(freed, some_old_value, "free");

        Zone lowered = z;
        dbm_free_lower_bounds(lowered.data(), dim(), k);
        EXPECT_TRUE(is_closed(lowered));
        // Freeing lower bounds: p is in when raising clock k by some t lands in z.
        expect_points(lowered, [&](const Point& p) {
            return exists_witness([&](double t) { return inside(z, with(p, k, p[k] + t)); });
        }, "free_lower_bounds");

        Zone raised = z;
        dbm_free_upper_bounds(raised.data(), dim(), k);
        EXPECT_TRUE(is_closed(raised));
        expect_points(raised, [&](const Point& p) {
            return exists_witness([&](double t) { return inside(z, with(p, k, p[k] - t)); });
        }, "free_upper_bounds");
        // Freeing upper bounds changes z exactly when clock k has an upper bound.
        EXPECT_EQ(dbm_has_upper_bound(z.data(), dim(), k), raised != z);

        Zone moved = z;
        int32_t delta = int32_t(random() % 5) - 2;
        // delta is in [-2, 2]; the shifted zone holds p when clock k moved back by delta lies in
        // z.
        dbm_shift_clock(moved.data(), dim(), k, delta);
        expect_points(moved, [&](const Point& p) { return inside(z, with(p, k, p[k] - delta)); }, "shift");

        if (dim() > 2) {
            uint32_t j = k;
            // Draws another clock j, which may be the reference clock 0.
            while (j == k) {
                j = random() % dim();
            }
            Zone copied = z;
            dbm_copy_clock(copied.data(), dim(), k, j);
            EXPECT_TRUE(is_closed(copied));
            // After copying, clock k equals clock j.
            expect_points(copied, [&](const Point& p) { return p[k] == p[j] && some_old_value(p); }, "copy");

            Zone assigned = z;
            dbm_assign_clock_plus(assigned.data(), dim(), k, j, v);
            EXPECT_TRUE(is_closed(assigned));
            expect_points(assigned, [&](const Point& p) { return p[k] == p[j] + v && some_old_value(p); },
                          "assign_plus");
        }
    }
}

TEST_P(Oracle, HullAndRelation)
{
    for (int round = 0; round < 2 * rounds(); ++round) {
        // Bounded zones keep every clock at most max_constant.
        Zone a = zone_fixtures::random_zone(random, dim(), max_constant, true);
        Zone b = zone_fixtures::random_zone(random, dim(), max_constant, true);
        switch (round % 3) {
        case 0: break;                                                     // unrelated
        // Case 1 narrows a copy of a by an upper bound on one clock, so b lies inside a; case 2
        // takes the hull of a with a random zone and then caps x1 at max_constant.
        case 1: b = a; b.le(clock(), 0, int32_t(random() % 3)); break;     // b may shrink
        default: b = a; dbm_convex_hull(b.data(), zone().data(), dim());   // b may grow
            b.le(1, 0, max_constant);
        }
        // The narrowing or the cap can empty b, and such rounds are skipped.
        if (dbm_is_empty(b.data(), dim())) {
            continue;
        }
        Zone hull = a;
        dbm_convex_hull(hull.data(), b.data(), dim());
        EXPECT_TRUE(is_closed(hull));
        bool a_in_b = true, b_in_a = true;
        for (const Point& p : points(dim())) {
            // The hull must hold every grid point of a and of b.
            ASSERT_TRUE(!(inside(a, p) || inside(b, p)) || inside(hull, p)) << "hull misses a point";
            a_in_b &= !inside(a, p) || inside(b, p);
            b_in_a &= !inside(b, p) || inside(a, p);
        }
        // Both bits are set when each zone includes the other, and none when neither does.
        int expected = (a_in_b ? DBM_SUBSET : 0) | (b_in_a ? DBM_SUPERSET : 0);
        EXPECT_EQ(dbm_relation(a.data(), b.data(), dim()), expected) << describe(a) << "vs\n" << describe(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, Oracle, ::testing::Values(2u, 3u, 4u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // Names the instances by clock count: 1clocks, 2clocks, 3clocks.
                             return std::to_string(info.param - 1) + "clocks";
                         });

} // namespace
