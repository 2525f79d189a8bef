// Every zone-list operation checked against brute force: on a quarter grid
// (which meets every region of up to three clocks with the constants used
// here) the points of the result are exactly those the operation's meaning
// gives, computed point by point from the arguments.

#include "dbm/dbm.h"
#include "dbm/extrapolation.h"
#include "dbm/federation.h"

#include "tests/dbm/FederationFixtures.h"
#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using federation_fixtures::Nodes;
using federation_fixtures::zones_of;
using zone_fixtures::Zone;
using zone_fixtures::describe;
using zone_fixtures::is_closed;

namespace {

using Point = std::vector<double>;

// Largest constant that random zones, tightenings and extrapolation bounds use; the grid comment
// above relies on constants staying this small.
constexpr int max_constant = 3;
constexpr int witness_limit = 10;  // delays from 0 to 10 in eighths

// Builds the grid for a dimension on first use and keeps it in a static slot, so every test and
// round of that dimension shares one point set; dim must be below 5, which the instantiated 2, 3
// and 4 are.
const std::vector<Point>& points(uint32_t dim)
{
    static std::vector<Point> grids[5];
    if (grids[dim].empty()) {
        grids[dim] = zone_fixtures::grid(dim, 4, 4);
    }
    return grids[dim];
}

// Index 0 of a point is the reference clock, which delayed leaves untouched; the point needs
// exactly zone.dim entries.
bool in(const Zone& zone, const Point& p) { return dbm_contains_real_point(p.data(), zone.data(), zone.dim); }

// True when any member of the list holds the point; an empty list holds none.
bool in(const dbm_node_t* list, uint32_t dim, const Point& p)
{
    return dbm_list_contains_real_point(p.data(), list, dim);
}

// Prints each member of a list for failure messages, with "--" after each member and braces around
// the whole list.
std::string describe(const dbm_node_t* list, uint32_t dim)
{
    std::string text = "{\n";
    for (const Zone& zone : zones_of(list, dim)) {
        text += describe(zone) + "--\n";
    }
    return text + "}";
}

// Values are joined with a trailing space so the following message text stays apart.
std::string describe(const Point& p)
{
    std::string text;
    for (double v : p) {
        text += std::to_string(v) + " ";
    }
    return text;
}

// The list's members are closed and non-empty and its points are exactly
// those expected accepts.
void expect_set(const dbm_node_t* list, uint32_t dim, const std::function<bool(const Point&)>& expected,
                const std::string& what)
{
    // Shape is checked before contents: an empty or unclosed member fails at once, and ASSERT here
    // leaves only expect_set, not the calling test.
    for (const Zone& zone : zones_of(list, dim)) {
        ASSERT_FALSE(dbm_is_empty(zone.data(), dim)) << what << ": empty member";
        ASSERT_TRUE(is_closed(zone)) << what << ": member not closed\n" << describe(zone);
    }
    // Every grid point is compared, so a wrong result is found whenever it differs on a region the
    // grid meets; the first mismatch stops the check so the list is printed once.
    for (const Point& p : points(dim)) {
        bool want = expected(p);
        ASSERT_EQ(in(list, dim, p), want) << what << ": point " << describe(p)
                                          << (want ? "missing from" : "wrongly in") << "\n"
                                          << describe(list, dim);
    }
}

// Letting time pass adds t to every real clock and leaves the reference clock at index 0, for
// example {0, 1, 0.5} delayed by 0.25 becomes {0, 1.25, 0.75}.
Point delayed(const Point& p, double t)
{
    Point q = p;
    for (size_t k = 1; k < q.size(); ++k) {
        q[k] += t;
    }
    return q;
}

// The parameter is the dimension including the reference clock, so 2 means one real clock.
class FederationOracle : public ::testing::TestWithParam<uint32_t> {
protected:
    uint32_t dim() const { return GetParam(); }
    int rounds() const { return dim() == 4 ? 8 : 25; }

    // Random zone with constants up to max_constant; bounded is passed on to the fixture
    // unchanged.
    Zone zone(bool bounded = false) { return zone_fixtures::random_zone(random, dim(), max_constant, bounded); }

    // From min to max zones, some included in earlier ones, so that
    // subsumption and reduction have work to do. Bounded zones (every clock
    // at most max_constant) have no constant the grid cannot see, so the
    // grid decides inclusion between them exactly.
    std::vector<Zone> zones(size_t min, size_t max, bool bounded = false)
    {
        std::vector<Zone> result;
        // n is uniform over min..max, for example zones(0, 3) takes random() % 4 and so yields 0
        // to 3 zones.
        size_t n = min + random() % (max - min + 1);
        while (result.size() < n) {
            // About one pick in three copies an earlier zone and tightens one real clock, k in
            // 1..dim-1 so this needs dim of at least 2; the copy is kept only when le returns
            // true, otherwise the loop just tries again.
            if (!result.empty() && random() % 3 == 0) {
                Zone smaller = result[random() % result.size()];
                uint32_t k = 1 + random() % (dim() - 1);
                if (smaller.le(k, 0, int32_t(random() % (max_constant + 1)))) {
                    result.push_back(smaller);
                }
            } else {
                // A fresh zone is bounded when the caller asks for it and otherwise half the time.
                result.push_back(zone(bounded || random() % 2 == 0));
            }
        }
        return result;
    }

    // Every list a test builds is freed before it ends, so all nodes taken from the heap must be
    // back on the free list; a leaked node leaves taken larger than free_nodes.
    void TearDown() override
    {
        EXPECT_EQ(nodes.free_nodes(), nodes.taken()) << "a node was lost";
    }

    // Declared before random, so the allocator exists first; both take the dimension from the
    // parameter.
    Nodes nodes{GetParam()};
    // Seeding with the dimension makes each dimension's sequence of zones the same on every run.
    std::mt19937 random{std::mt19937(131 + GetParam())};
};

TEST_P(FederationOracle, Union)
{
    for (int round = 0; round < rounds(); ++round) {
        dbm_node_t* a = nodes.list(zones(0, 3));
        dbm_node_t* b = nodes.list(zones(0, 3));
        auto either = [&](const Point& p) { return in(a, dim(), p) || in(b, dim(), p); };
        // grows is true when b has a grid point that a lacks; then the union must report that it
        // added something, while without such a point either answer is accepted.
        bool grows = false;
        for (const Point& p : points(dim())) {
            grows |= in(b, dim(), p) && !in(a, dim(), p);
        }

        bool ok;
        dbm_fed_t copied = {dbm_list_copy(a, dim(), &ok, nodes.get()), dim()};
        // union_copy leaves b in place and adds copies of its zones, so b is still freed
        // separately below.
        bool added = dbm_fed_union_copy(&copied, b, nodes.get(), &ok);
        ASSERT_TRUE(ok);
        expect_set(copied.first, dim(), either, "union_copy");
        EXPECT_TRUE(added || !grows);

        dbm_fed_t consumed = {dbm_list_copy(a, dim(), &ok, nodes.get()), dim()};
        // union_list takes over the fresh copy of b, so that copy is never freed here; its return
        // must agree with union_copy's on the same input.
        EXPECT_EQ(dbm_fed_union_list(&consumed, dbm_list_copy(b, dim(), &ok, nodes.get()), nodes.get()), added);
        expect_set(consumed.first, dim(), either, "union_list");
        // Consuming or copying, the same zones go in.
        EXPECT_EQ(dbm_list_length(consumed.first), dbm_list_length(copied.first));

        nodes.free(a);
        nodes.free(b);
        nodes.free(copied.first);
        nodes.free(consumed.first);
    }
}

TEST_P(FederationOracle, Intersection)
{
    for (int round = 0; round < rounds(); ++round) {
        dbm_node_t* a = nodes.list(zones(0, 3));
        dbm_node_t* b = nodes.list(zones(0, 3));
        Zone z = zone();
        bool ok;
        auto with_zone = [&](const Point& p) { return in(a, dim(), p) && in(z, p); };
        auto with_list = [&](const Point& p) { return in(a, dim(), p) && in(b, dim(), p); };

        // The intersection comes back as a new list and a stays intact for the later in-place
        // forms.
        dbm_node_t* one = dbm_list_intersect_dbm(z.data(), dim(), a, &ok, nodes.get());
        ASSERT_TRUE(ok);
        expect_set(one, dim(), with_zone, "list_intersect_dbm");

        dbm_node_t* pairs = dbm_list_intersect_list(a, b, dim(), &ok, nodes.get());
        ASSERT_TRUE(ok);
        expect_set(pairs, dim(), with_list, "list_intersect_list");

        dbm_fed_t in_place = {dbm_list_copy(a, dim(), &ok, nodes.get()), dim()};
        // The in-place intersection must report a non-empty result exactly when the fresh list
        // above is non-null.
        EXPECT_EQ(dbm_fed_intersect_dbm(&in_place, z.data(), nodes.get()), one != nullptr);
        expect_set(in_place.first, dim(), with_zone, "fed_intersect_dbm");

        dbm_fed_t with = {dbm_list_copy(a, dim(), &ok, nodes.get()), dim()};
        // The list form returns 0 when it succeeds.
        ASSERT_EQ(dbm_fed_intersect_list(&with, b, nodes.get()), 0);
        expect_set(with.first, dim(), with_list, "fed_intersect_list");

        for (dbm_node_t* list : {a, b, one, pairs, in_place.first, with.first}) {
            nodes.free(list);
        }
    }
}

TEST_P(FederationOracle, Subtraction)
{
    // Rounds cycle through four cases: y equal to x, so nothing is left; y shrunk inside x; and
    // two rounds with an unrelated y.
    for (int round = 0; round < 2 * rounds(); ++round) {
        Zone x = zone();
        Zone y = round % 4 == 0 ? x : zone(random() % 2 == 0);
        // In the usual reading of a bound, the first le keeps one clock at most 2 and the second
        // keeps a clock at least 1; if that empties y, a fresh zone takes its place.
        if (round % 4 == 1) {  // y inside x: the pieces surround it
            y = x;
            y.le(1 + random() % (dim() - 1), 0, 2);
            y.le(0, 1 + random() % (dim() - 1), -1);
            if (dbm_is_empty(y.data(), dim())) {
                y = zone();
            }
        }
        // a always has a member while b may be empty, which covers subtracting nothing.
        dbm_node_t* a = nodes.list(zones(1, 3));
        dbm_node_t* b = nodes.list(zones(0, 3));
        bool ok;

        dbm_node_t* pieces = dbm_subtract(x.data(), y.data(), dim(), &ok, nodes.get());
        ASSERT_TRUE(ok);
        expect_set(pieces, dim(), [&](const Point& p) { return in(x, p) && !in(y, p); }, "subtract");

        auto a_minus_x = [&](const Point& p) { return in(a, dim(), p) && !in(x, p); };
        auto a_minus_b = [&](const Point& p) { return in(a, dim(), p) && !in(b, dim(), p); };
        auto x_minus_b = [&](const Point& p) { return in(x, p) && !in(b, dim(), p); };

        // The subtraction forms that return a result build new nodes and leave a and b as they
        // were, so every list is freed once at the end.
        dbm_fed_t members = dbm_list_subtract_dbm(a, dim(), x.data(), &ok, nodes.get());
        ASSERT_TRUE(ok);
        expect_set(members.first, dim(), a_minus_x, "list_subtract_dbm");

        dbm_fed_t lists = dbm_list_subtract_list(a, dim(), b, &ok, nodes.get());
        ASSERT_TRUE(ok);
        expect_set(lists.first, dim(), a_minus_b, "list_subtract_list");

        dbm_node_t* rest = dbm_subtract_fed(x.data(), b, dim(), &ok, nodes.get());
        ASSERT_TRUE(ok);
        expect_set(rest, dim(), x_minus_b, "subtract_fed");

        dbm_fed_t cut = {dbm_list_copy(a, dim(), &ok, nodes.get()), dim()};
        // The in-place forms work on copies and return 0 when they succeed.
        ASSERT_EQ(dbm_fed_subtract_dbm(&cut, x.data(), nodes.get()), 0);
        expect_set(cut.first, dim(), a_minus_x, "fed_subtract_dbm");

        dbm_fed_t cuts = {dbm_list_copy(a, dim(), &ok, nodes.get()), dim()};
        ASSERT_EQ(dbm_fed_subtract_list(&cuts, b, nodes.get()), 0);
        expect_set(cuts.first, dim(), a_minus_b, "fed_subtract_list");

        for (dbm_node_t* list : {pieces, a, b, members.first, lists.first, rest, cut.first, cuts.first}) {
            nodes.free(list);
        }
    }
}

TEST_P(FederationOracle, Relations)
{
    for (int round = 0; round < 2 * rounds(); ++round) {
        // Bounded members and z keep the grid's inclusion answers exact.
        std::vector<Zone> members = zones(0, 3, true);
        Zone z = zone(true);
        switch (round % 4) {
        case 0: break;
        case 1: if (!members.empty()) z = members[0]; break;  // in a member
        // The halves take x1 at most 1 and at least 1, so they overlap on x1 = 1 and together
        // cover z, yet neither holds it alone; if a half is empty the list is z itself.
        case 2:  // split by a clock's value: covered only by the union
            members = {z, z};
            members[0].le(1, 0, 1);
            members[1].le(0, 1, -1);
            if (dbm_is_empty(members[0].data(), dim()) || dbm_is_empty(members[1].data(), dim())) {
                members = {z};
            }
            break;
        // With z itself among the members, z is always a subset of the list.
        default: members.push_back(z); break;  // z with others
        }
        dbm_node_t* list = nodes.list(members);
        bool subset = true, superset = true;
        // Both flags come from the grid: subset fails on a point of z outside the list, superset
        // on a point of the list outside z; an empty list is vacuously a superset.
        for (const Point& p : points(dim())) {
            subset &= !in(z, p) || in(list, dim(), p);
            superset &= !in(list, dim(), p) || in(z, p);
        }
        bool ok;
        int expected = (subset ? DBM_SUBSET : 0) | (superset ? DBM_SUPERSET : 0);
        EXPECT_EQ(dbm_relation_fed(z.data(), list, dim(), &ok, nodes.get()), expected)
            << describe(z) << "against " << describe(list, dim());
        EXPECT_TRUE(ok);

        dbm_node_t* alone = nodes.list({z});
        // Equality is checked in both argument orders, since the answer must not depend on which
        // side is the single zone.
        EXPECT_EQ(dbm_fed_equal(alone, dim(), list, dim(), &ok, nodes.get()), expected == DBM_EQUAL);
        EXPECT_EQ(dbm_fed_equal(list, dim(), alone, dim(), &ok, nodes.get()), expected == DBM_EQUAL);
        EXPECT_TRUE(ok);

        // in_one asks for z inside a single member, which case 2 makes false even when the
        // relation reports a subset.
        bool in_one = false;
        for (const Zone& member : members) {
            bool inside = true;
            for (const Point& p : points(dim())) {
                inside &= !in(z, p) || in(member, p);
            }
            in_one |= inside;
        }
        EXPECT_EQ(dbm_list_includes_dbm(z.data(), list, dim()), in_one);
        nodes.free(list);
        nodes.free(alone);
    }
}

TEST_P(FederationOracle, ReductionKeepsTheSet)
{
    for (int round = 0; round < 2 * rounds(); ++round) {
        dbm_node_t* original = nodes.list(zones(1, 5, true));
        auto same = [&](const Point& p) { return in(original, dim(), p); };
        bool ok;

        dbm_fed_t reduced = {dbm_list_copy(original, dim(), &ok, nodes.get()), dim()};
        dbm_fed_reduce(&reduced, nodes.get());
        expect_set(reduced.first, dim(), same, "reduce");
        std::vector<Zone> kept = zones_of(reduced.first, dim());
        for (size_t i = 0; i < kept.size(); ++i) {
            for (size_t j = 0; j < kept.size(); ++j) {
                // A pair where either member is included in the other fails, so reduce must also
                // drop one of two equal members.
                EXPECT_TRUE(i == j || !(dbm_relation(kept[i].data(), kept[j].data(), dim()) & DBM_SUBSET))
                    << "reduce kept a member included in another";
            }
        }

        dbm_fed_t thorough = {dbm_list_copy(original, dim(), &ok, nodes.get()), dim()};
        // reduce_expensive must go further: no kept member may have all of its grid points covered
        // by the union of the other members.
        ASSERT_EQ(dbm_fed_reduce_expensive(&thorough, nodes.get()), 0);
        expect_set(thorough.first, dim(), same, "reduce_expensive");
        for (const dbm_node_t* member = thorough.first; member != nullptr; member = member->next) {
            bool covered_by_others = true;
            for (const Point& p : points(dim())) {
                if (dbm_contains_real_point(p.data(), member->zone(), dim())) {
                    bool elsewhere = false;
                    for (const dbm_node_t* other = thorough.first; other != nullptr; other = other->next) {
                        elsewhere |= other != member && dbm_contains_real_point(p.data(), other->zone(), dim());
                    }
                    covered_by_others &= elsewhere;
                }
            }
            EXPECT_FALSE(covered_by_others) << "reduce_expensive kept a covered member";
        }

        nodes.free(original);
        nodes.free(reduced.first);
        nodes.free(thorough.first);
    }
}

TEST_P(FederationOracle, ExtrapolationsWidenEveryMember)
{
    using ListOperator = std::function<void(dbm_node_t*, const int32_t*, const int32_t*)>;
    using ZoneOperator = std::function<void(dbm_bound_t*, const int32_t*, const int32_t*)>;
    // Each pair is an operator on a list and the same operator on one zone; the max-bound forms
    // ignore their third argument, so lower doubles as their bound vector.
    const uint32_t d = dim();
    const std::vector<std::pair<ListOperator, ZoneOperator>> operators = {
        {[&](dbm_node_t* l, const int32_t* m, const int32_t*) { dbm_list_extrapolate_max_bounds(l, d, m); },
         [&](dbm_bound_t* z, const int32_t* m, const int32_t*) { dbm_extrapolate_max_bounds(z, d, m); }},
        {[&](dbm_node_t* l, const int32_t* m, const int32_t*) { dbm_list_extrapolate_max_bounds_plus(l, d, m); },
         [&](dbm_bound_t* z, const int32_t* m, const int32_t*) { dbm_extrapolate_max_bounds_plus(z, d, m); }},
        {[&](dbm_node_t* l, const int32_t* lo, const int32_t* up) { dbm_list_extrapolate_lu_bounds(l, d, lo, up); },
         [&](dbm_bound_t* z, const int32_t* lo, const int32_t* up) { dbm_extrapolate_lu_bounds(z, d, lo, up); }},
        {[&](dbm_node_t* l, const int32_t* lo, const int32_t* up) {
             dbm_list_extrapolate_lu_bounds_plus(l, d, lo, up);
         },
         [&](dbm_bound_t* z, const int32_t* lo, const int32_t* up) {
             dbm_extrapolate_lu_bounds_plus(z, d, lo, up);
         }},
    };
    for (int round = 0; round < rounds(); ++round) {
        // Clock 0 keeps bound 0; real clocks get bounds from -1 to max_constant, random() % 5
        // minus 1.
        std::vector<int32_t> lower(d, 0), upper(d, 0);
        for (uint32_t k = 1; k < d; ++k) {
            lower[k] = int32_t(random() % (max_constant + 2)) - 1;
            upper[k] = int32_t(random() % (max_constant + 2)) - 1;
        }
        std::vector<Zone> members = zones(1, 3);
        for (const auto& [on_list, on_zone] : operators) {
            // Each operator starts from a fresh list of the same members, because the list
            // operators change the list in place.
            dbm_node_t* list = nodes.list(members);
            on_list(list, lower.data(), upper.data());
            std::vector<Zone> widened = members;
            for (Zone& zone : widened) {
                on_zone(zone.data(), lower.data(), upper.data());
            }
            // The list result must equal the union of the members extrapolated one by one, and per
            // point no extrapolated member may lose a point its original held.
            expect_set(list, d, [&](const Point& p) {
                bool before = false, after = false;
                for (size_t k = 0; k < members.size(); ++k) {
                    before |= in(members[k], p);
                    after |= in(widened[k], p);
                }
                EXPECT_TRUE(!before || after) << "extrapolation lost a point";
                return after;
            }, "list extrapolation");
            nodes.free(list);
        }
    }
}

// x can delay into the list good without meeting the list bad on the way,
// the end of the delay included.
bool reaches_avoiding(const dbm_node_t* good, const dbm_node_t* bad, uint32_t dim, const Point& p)
{
    // Delays run from 0 to witness_limit, 81 steps including no delay; bad is tested before good
    // at each step, so a point in both counts as failing.
    for (int step = 0; step <= 8 * witness_limit; ++step) {
        Point q = delayed(p, step / 8.0);
        if (in(bad, dim, q)) {
            return false;
        }
        if (in(good, dim, q)) {
            return true;
        }
    }
    return false;
}

// Example with one clock: good x at least 2, no bad, p with x = 0.5 reaches good after step 12, a
// delay of 1.5, so p belongs to the predecessors.
TEST_P(FederationOracle, TimedPredecessors)
{
    for (int round = 0; round < 2 * rounds(); ++round) {
        dbm_node_t* good = nodes.list(zones(0, 2));
        dbm_node_t* bad = nodes.list(zones(0, 3));
        bool ok;
        dbm_fed_t result = {dbm_list_copy(good, dim(), &ok, nodes.get()), dim()};
        // predt works in place on a copy of good and returns 0 on success.
        ASSERT_EQ(dbm_fed_predt(&result, bad, nodes.get()), 0);
        expect_set(result.first, dim(), [&](const Point& p) { return reaches_avoiding(good, bad, dim(), p); },
                   "predt of " + describe(good, dim()) + " avoiding " + describe(bad, dim()));
        nodes.free(good);
        nodes.free(bad);
        nodes.free(result.first);
    }
}

TEST_P(FederationOracle, ConstrainingDropsTheEmptiedMembers)
{
    for (int round = 0; round < 2 * rounds(); ++round) {
        dbm_node_t* original = nodes.list(zones(1, 4));
        uint32_t i = random() % dim();
        // j differs from i by an offset from 1 to dim-1, for example dim 3 and i 2 give j 0 or 1.
        uint32_t j = (i + 1 + random() % (dim() - 1)) % dim();
        // c lies in -3..3 and is made weak or strict at random, which the oracle mirrors with <=
        // or <.
        int32_t c = int32_t(random() % 7) - 3;
        dbm_bound_t raw = random() % 2 ? dbm_bound_weak(c) : dbm_bound_strict(c);
        auto satisfies = [&](const Point& p) {
            double difference = p[i] - p[j];
            return in(original, dim(), p) && (dbm_bound_is_strict(raw) ? difference < c : difference <= c);
        };
        bool ok;
        dbm_fed_t one = {dbm_list_copy(original, dim(), &ok, nodes.get()), dim()};
        bool left = dbm_fed_constrain_one(&one, i, j, raw, nodes.get());
        // The return tells whether any member survived the constraint.
        EXPECT_EQ(left, one.first != nullptr);
        expect_set(one.first, dim(), satisfies, "fed_constrain_one");

        const dbm_constraint_t constraints[] = {{int32_t(i), int32_t(j), raw}};
        dbm_fed_t listed = {dbm_list_copy(original, dim(), &ok, nodes.get()), dim()};
        // A one-entry constraint list must give the same set as constrain_one.
        dbm_fed_constrain_list(&listed, constraints, 1, nodes.get());
        expect_set(listed.first, dim(), satisfies, "fed_constrain_list");

        nodes.free(original);
        nodes.free(one.first);
        nodes.free(listed.first);
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, FederationOracle, ::testing::Values(2u, 3u, 4u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // Names count real clocks, the dimension minus the reference clock,
                             // so 2u is named 1clocks.
                             return std::to_string(info.param - 1) + "clocks";
                         });

} // namespace
