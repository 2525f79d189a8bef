/*
 * Tests the federation layer, where lists of zones are built from dbm_node_t nodes taken from a
 * pool that the Nodes fixture wraps, and operations run on them: subtraction, union, relation,
 * removal, reduction, hull, initial zones and predecessors. Each test builds zones with box, turns
 * them into lists or federations through Nodes, runs one operation and compares the result through
 * zones_of. Every node is then handed back with nodes.free, so the count of free nodes can be
 * checked against the count taken. The last test reruns each node-consuming operation under
 * growing heap limits, checking that failures are reported and that no node is lost.
 */
#include "dbm/dbm.h"
#include "dbm/federation.h"

#include "tests/dbm/FederationFixtures.h"
#include "tests/dbm/ZoneFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using federation_fixtures::Nodes;
using federation_fixtures::zones_of;
using zone_fixtures::Zone;

namespace {

// lo <= x_k <= hi in a zone of dimension dim (hi < 0: no upper bound).
Zone box(uint32_t dim, std::vector<std::pair<int32_t, int32_t>> ranges)
{
    Zone zone(dim);
    for (uint32_t k = 1; k <= ranges.size(); ++k) {
        // Clock k takes ranges[k - 1], and its lower bound is written as x_0 - x_k <= -lo. So {2,
        // 3} for clock 1 gives le(0, 1, -2) and then le(1, 0, 3), and clocks past the end of
        // ranges keep what dbm_init gave them.
        zone.le(0, k, -ranges[k - 1].first);
        if (ranges[k - 1].second >= 0) {
            // A negative hi skips the upper bound, so box(2, {{0, -1}}) only asks that x1 >= 0.
            zone.le(k, 0, ranges[k - 1].second);
        }
    }
    return zone;
}

bool contains(const dbm_node_t* list, uint32_t dim, std::vector<double> point)
{
    // Prepends the reference clock's value 0, so callers give only the clock values; point is
    // taken by value, so the caller's vector stays untouched.
    point.insert(point.begin(), 0.0);
    return dbm_list_contains_real_point(point.data(), list, dim);
}

TEST(Federation, FreedNodesAreReusedBeforeTheHeap)
{
    Nodes nodes(2);
    dbm_node_t* first = dbm_list_alloc_node(nodes.get());
    dbm_node_t* second = dbm_list_alloc_node(nodes.get());
    // Chaining second behind first lets a single free of first hand back both nodes, which the
    // count of 2 below confirms.
    first->next = second;
    second->next = nullptr;
    nodes.free(first);
    EXPECT_EQ(nodes.free_nodes(), 2u);
    // The free list serves first and then second, and taken stays at 2, so no heap node is drawn
    // while free ones remain.
    EXPECT_EQ(dbm_list_alloc_node(nodes.get()), first);
    EXPECT_EQ(dbm_list_alloc_node(nodes.get()), second);
    EXPECT_EQ(nodes.taken(), 2u);
    // Unlinked so that each free below returns one node only.
    first->next = nullptr;
    second->next = nullptr;
    nodes.free(first);
    nodes.free(second);
    EXPECT_EQ(nodes.get()->free_list, second);  // the latest in front
    // release empties the free list and brings taken back to 0.
    nodes.release();
    EXPECT_EQ(nodes.get()->free_list, nullptr);
    EXPECT_EQ(nodes.taken(), 0u);
}

TEST(Federation, SubtractionPieces)
{
    Nodes nodes(2);
    bool ok;
    Zone wide = box(2, {{0, 5}});
    Zone middle = box(2, {{2, 3}});
    // wide is 0 <= x1 <= 5 and middle is 2 <= x1 <= 3, so wide minus middle is [0, 2) and (3, 5],
    // which is two pieces.
    dbm_node_t* pieces = dbm_subtract(wide.data(), middle.data(), 2, &ok, nodes.get());
    ASSERT_TRUE(ok);
    std::vector<Zone> got = zones_of(pieces, 2);
    ASSERT_EQ(got.size(), 2u);
    // Each piece cuts one constraint of the middle, the last cut first.
    EXPECT_EQ(got[0].at(0, 1), dbm_bound_strict(-3));  // 3 < x1
    EXPECT_EQ(got[0].at(1, 0), dbm_bound_weak(5));     //     x1 <= 5
    EXPECT_EQ(got[1].at(0, 1), DBM_ZERO_WEAK);         // 0 <= x1
    EXPECT_EQ(got[1].at(1, 0), dbm_bound_strict(2));   //     x1 < 2
    nodes.free(pieces);

    // A zone minus itself gives the empty list, with ok still set.
    EXPECT_EQ(dbm_subtract(wide.data(), wide.data(), 2, &ok, nodes.get()), nullptr);
    EXPECT_TRUE(ok);
    // late (6 <= x1 <= 7) misses wide, so the result is one unchanged copy of wide.
    Zone late = box(2, {{6, 7}});
    dbm_node_t* copy = dbm_subtract(wide.data(), late.data(), 2, &ok, nodes.get());
    ASSERT_EQ(zones_of(copy, 2), std::vector<Zone>{wide});
    nodes.free(copy);
}

TEST(Federation, UnionWithSubsumption)
{
    Nodes nodes(3);
    Zone small_a = box(3, {{1, 2}, {1, 2}});
    Zone small_b = box(3, {{3, 4}, {0, 1}});
    Zone large = box(3, {{0, 5}, {0, 5}});
    // fed starts with small_a and then small_b, the order that zones_of reports below.
    dbm_fed_t fed = nodes.federation({small_a, small_b});

    // Already included: nothing added, its node goes to the free list.
    EXPECT_FALSE(dbm_fed_union_list(&fed, nodes.list({box(3, {{1, 2}, {1, 1}})}), nodes.get()));
    EXPECT_EQ(zones_of(fed.first, 3), (std::vector<Zone>{small_a, small_b}));
    // The single node of the rejected list is now free.
    EXPECT_EQ(nodes.free_nodes(), 1u);

    // Including both members: replaces them (its node is the one freed
    // before).
    EXPECT_TRUE(dbm_fed_union_list(&fed, nodes.list({large}), nodes.get()));
    EXPECT_EQ(zones_of(fed.first, 3), std::vector<Zone>{large});
    // One node was free before, and the list for large took it, leaving 0; replacing small_a and
    // small_b frees their two nodes, giving 2.
    EXPECT_EQ(nodes.free_nodes(), 2u);
    nodes.free(fed.first);
}

TEST(Federation, RelationToTheUnion)
{
    const uint32_t dim = 3;
    // a is the square 1 <= x1, x2 <= 3, and every case compares a with the union of its list.
    Zone a = box(dim, {{1, 3}, {1, 3}});
    Zone disjoint = box(dim, {{5, 6}, {0, 1}});
    Zone lower_half = box(dim, {{1, 2}, {1, 3}});
    Zone upper_half = box(dim, {{2, 3}, {1, 3}});
    Zone inner = box(dim, {{2, 2}, {2, 2}});
    Zone wide = box(dim, {{0, 4}, {0, 4}});
    struct Case {
        const char* what;
        std::vector<Zone> list;
        int relation;
    };
    // An empty union lies inside a, so the empty list gives DBM_SUPERSET.
    const std::vector<Case> cases = {
        {"in one member, another one outside", {a, disjoint}, DBM_SUBSET},
        {"in the union only", {lower_half, upper_half, disjoint}, DBM_SUBSET},
        {"equal to the union of two halves", {upper_half, lower_half}, DBM_EQUAL},
        {"equal to a member, others inside", {inner, a}, DBM_EQUAL},
        {"strictly including the union", {inner, lower_half}, DBM_SUPERSET},
        {"inside a larger member", {wide}, DBM_SUBSET},
        {"partly covered", {lower_half, disjoint}, DBM_DIFFERENT},
        {"empty list", {}, DBM_SUPERSET},
    };
    for (const Case& c : cases) {
        // A fresh pool for each case, so the balance checked at the end covers this case only.
        Nodes nodes(dim);
        dbm_node_t* list = nodes.list(c.list);
        bool ok;
        EXPECT_EQ(dbm_relation_fed(a.data(), list, dim, &ok, nodes.get()), c.relation) << c.what;
        EXPECT_TRUE(ok);
        dbm_node_t* alone = nodes.list({a});
        // dbm_fed_equal of the one-member list {a} and the case list must be true exactly for the
        // DBM_EQUAL cases.
        EXPECT_EQ(dbm_fed_equal(alone, dim, list, dim, &ok, nodes.get()), c.relation == DBM_EQUAL) << c.what;
        nodes.free(list);
        nodes.free(alone);
        // Every node taken in this case is back on the free list.
        EXPECT_EQ(nodes.free_nodes(), nodes.taken()) << c.what;
    }
}

TEST(Federation, DimensionOneHoldsOneValuationOrNone)
{
    Nodes nodes(1);
    // With dimension 1 only the reference clock exists, so a zone holds either the single
    // valuation or nothing.
    Zone point(1);
    bool ok;
    // Intersecting with the empty list gives the empty list, and ok stays true.
    EXPECT_EQ(dbm_list_intersect_dbm(point.data(), 1, nullptr, &ok, nodes.get()), nullptr);
    EXPECT_TRUE(ok);
    dbm_node_t* twice = nodes.list({point, point});
    dbm_node_t* meet = dbm_list_intersect_dbm(point.data(), 1, twice, &ok, nodes.get());
    // Intersecting with a list that holds point twice gives back one copy.
    EXPECT_EQ(zones_of(meet, 1), std::vector<Zone>{point});

    EXPECT_FALSE(dbm_fed_equal(nullptr, 1, twice, 1, &ok, nodes.get()));
    EXPECT_TRUE(dbm_fed_equal(meet, 1, twice, 1, &ok, nodes.get()));
    EXPECT_EQ(dbm_relation_fed(point.data(), twice, 1, &ok, nodes.get()), DBM_EQUAL);
    EXPECT_EQ(dbm_relation_fed(point.data(), nullptr, 1, &ok, nodes.get()), DBM_SUPERSET);
    // twice covers point, so nothing remains; subtracting the empty list just below leaves the one
    // zone.
    EXPECT_EQ(dbm_subtract_fed(point.data(), twice, 1, &ok, nodes.get()), nullptr);
    dbm_node_t* all = dbm_subtract_fed(point.data(), nullptr, 1, &ok, nodes.get());
    EXPECT_EQ(dbm_list_length(all), 1u);

    dbm_fed_t fed = {twice, 1};
    // Reducing drops the duplicate member.
    dbm_fed_reduce(&fed, nodes.get());
    EXPECT_EQ(dbm_list_length(fed.first), 1u);
    for (dbm_node_t* list : {fed.first, meet, all}) {
        nodes.free(list);
    }
}

TEST(Federation, RemovalAtTheFrontAndTheEnd)
{
    Nodes nodes(2);
    Zone empty(2);
    // Writes a diagonal entry that dbm_fed_remove_empty treats as empty, as the result below
    // shows.
    empty.at(1, 1) = -1;
    Zone kept = box(2, {{1, 2}});
    // Empty members at both the head and the tail exercise removal at each end of the list.
    dbm_fed_t fed = nodes.federation({empty, kept, empty});
    dbm_fed_remove_empty(&fed, nodes.get());
    EXPECT_EQ(zones_of(fed.first, 2), std::vector<Zone>{kept});
    // Two nodes are freed, one for each empty member.
    EXPECT_EQ(nodes.free_nodes(), 2u);

    dbm_node_t* cover = nodes.list({box(2, {{0, 3}})});
    // cover (0 <= x1 <= 3) holds kept, so removing the included members leaves fed empty, and the
    // call returns false here.
    EXPECT_FALSE(dbm_fed_remove_included(&fed, cover, nodes.get()));
    EXPECT_EQ(fed.first, nullptr);
    nodes.free(cover);
}

TEST(Federation, HullAndInitialZones)
{
    Nodes nodes(2);
    dbm_fed_t fed = nodes.federation({box(2, {{1, 2}}), box(2, {{4, 5}}), box(2, {{3, 3}})});
    // The hull of [1, 2], [4, 5] and [3, 3] on x1 is [1, 5], so three members become one and two
    // nodes are freed.
    dbm_fed_convex_hull(&fed, nodes.get());
    EXPECT_EQ(zones_of(fed.first, 2), std::vector<Zone>{box(2, {{1, 5}})});
    EXPECT_EQ(nodes.free_nodes(), 2u);

    ASSERT_EQ(dbm_fed_add_zero(&fed, 5, nodes.get()), 0);  // k >= dim: every clock 0
    ASSERT_EQ(dbm_fed_add_zero(&fed, 1, nodes.get()), 0);
    ASSERT_EQ(dbm_fed_add_init(&fed, nodes.get()), 0);
    // The zones added by the three calls all come before the hull in the list.
    EXPECT_EQ(zones_of(fed.first, 2), (std::vector<Zone>{Zone(2), box(2, {{0, -1}}), box(2, {{0, 0}}),
                                                         box(2, {{1, 5}})}));
    nodes.free(fed.first);
}

// The valuation x = 0, y = 1 reaches the good zone only at x = 2, y = 3,
// which is already bad (the lower bounds of the two zones are on
// different clocks).
TEST(Federation, PredecessorsMeetingTheBadZoneOnEntry)
{
    const uint32_t dim = 3;
    Nodes nodes(dim);
    Zone good = box(dim, {{2, 5}, {0, 5}});
    Zone bad = box(dim, {{0, 5}, {3, 4}});
    dbm_fed_t fed = nodes.federation({good});
    dbm_node_t* bad_list = nodes.list({bad});
    // fed becomes the valuations that can delay into good without passing through bad.
    ASSERT_EQ(dbm_fed_predt(&fed, bad_list, nodes.get()), 0);
    EXPECT_FALSE(contains(fed.first, dim, {0, 1}));
    // Delaying from y = 2.5 enters bad at y = 3 while x is still 0.5, before good begins at x = 2.
    EXPECT_FALSE(contains(fed.first, dim, {0, 2.5}));
    EXPECT_TRUE(contains(fed.first, dim, {0, 0.5}));   // enters at y = 2.5
    EXPECT_TRUE(contains(fed.first, dim, {3.5, 4.5}));  // after the bad zone
    // (3, 4) is in good but also in bad, so it is excluded at once.
    EXPECT_FALSE(contains(fed.first, dim, {3, 4}));
    nodes.free(fed.first);
    nodes.free(bad_list);
}

// Every operation that takes nodes, run with the heap limited to 0, 1, 2,
// ... nodes until it succeeds: each failure is reported, and afterwards
// every node is on the free list again.
TEST(Federation, FailuresGiveEveryNodeBack)
{
    const uint32_t dim = 3;
    const std::vector<Zone> as = {box(dim, {{0, 4}, {0, 4}}), box(dim, {{2, 6}, {0, 3}}), box(dim, {{1, 2}, {5, 6}})};
    const std::vector<Zone> bs = {box(dim, {{1, 2}, {1, 2}}), box(dim, {{3, 5}, {4, 5}})};
    const Zone z = box(dim, {{1, 3}, {1, 3}});

    struct Inputs {
        dbm_fed_t a;  // worked on in place
        dbm_node_t* b;
        dbm_fed_t target;  // one member, to be assigned to
    };
    // Runs the operation, frees what it made; answers whether it succeeded.
    using Operation = std::function<bool(Nodes&, Inputs&)>;
    // For operations that return a new list: a failure must return no list, and whatever was built
    // goes back to the pool.
    auto list_result = [](Nodes& nodes, dbm_node_t* list, bool ok) {
        EXPECT_TRUE(ok || list == nullptr);
        nodes.free(list);
        return ok;
    };
    // For operations that change a in place and return 0 on success: a failure must leave a empty.
    auto in_place = [](Inputs& in, int result) {
        EXPECT_TRUE(result == 0 || in.a.first == nullptr) << "a failed operation left members";
        return result == 0;
    };
    const std::vector<std::pair<std::string, Operation>> operations = {
        {"list_copy", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_node_t* made = dbm_list_copy(in.a.first, dim, &ok, n.get());
             return list_result(n, made, ok);
         }},
        {"fed_assign_list", [&](Nodes& n, Inputs& in) {
             bool ok = dbm_fed_assign_list(&in.target, in.a.first, dim, n.get()) == 0;
             EXPECT_TRUE(ok || in.target.first == nullptr);
             return ok;
         }},
        {"fed_union_copy", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_fed_union_copy(&in.a, in.b, n.get(), &ok);
             EXPECT_TRUE(ok || in.a.first == nullptr);
             return ok;
         }},
        {"list_intersect_dbm", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_node_t* made = dbm_list_intersect_dbm(z.data(), dim, in.a.first, &ok, n.get());
             return list_result(n, made, ok);
         }},
        {"list_intersect_list", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_node_t* made = dbm_list_intersect_list(in.a.first, in.b, dim, &ok, n.get());
             return list_result(n, made, ok);
         }},
        {"fed_intersect_list", [&](Nodes& n, Inputs& in) {
             size_t before = dbm_list_length(in.a.first);
             bool ok = dbm_fed_intersect_list(&in.a, in.b, n.get()) == 0;
             // A failed intersection must leave a with its original number of members.
             EXPECT_TRUE(ok || dbm_list_length(in.a.first) == before) << "changed on failure";
             return ok;
         }},
        {"subtract", [&](Nodes& n, Inputs&) {
             bool ok;
             dbm_node_t* made = dbm_subtract(as[0].data(), z.data(), dim, &ok, n.get());
             return list_result(n, made, ok);
         }},
        {"list_subtract_dbm", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_node_t* made = dbm_list_subtract_dbm(in.a.first, dim, z.data(), &ok, n.get()).first;
             return list_result(n, made, ok);
         }},
        {"list_subtract_list", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_node_t* made = dbm_list_subtract_list(in.a.first, dim, in.b, &ok, n.get()).first;
             return list_result(n, made, ok);
         }},
        {"subtract_fed", [&](Nodes& n, Inputs& in) {
             bool ok;
             dbm_node_t* made = dbm_subtract_fed(as[0].data(), in.b, dim, &ok, n.get());
             return list_result(n, made, ok);
         }},
        {"fed_subtract_dbm", [&](Nodes& n, Inputs& in) {
             return in_place(in, dbm_fed_subtract_dbm(&in.a, z.data(), n.get()));
         }},
        {"fed_subtract_list", [&](Nodes& n, Inputs& in) {
             return in_place(in, dbm_fed_subtract_list(&in.a, in.b, n.get()));
         }},
        {"relation_fed", [&](Nodes& n, Inputs& in) {
             bool ok;
             int relation = dbm_relation_fed(as[0].data(), in.b, dim, &ok, n.get());
             // On failure the relation reported is DBM_DIFFERENT.
             EXPECT_TRUE(ok || relation == DBM_DIFFERENT);
             return ok;
         }},
        {"fed_equal", [&](Nodes& n, Inputs& in) {
             bool ok;
             bool equal = dbm_fed_equal(in.a.first, dim, in.b, dim, &ok, n.get());
             // as and bs cover different sets (the member 1 <= x1 <= 2, 5 <= x2 <= 6 lies in no
             // zone of bs), so the answer is false whether or not nodes ran out.
             EXPECT_FALSE(equal);
             return ok;
         }},
        {"fed_reduce_expensive", [&](Nodes& n, Inputs& in) {
             return dbm_fed_reduce_expensive(&in.a, n.get()) == 0;
         }},
        {"fed_predt", [&](Nodes& n, Inputs& in) { return in_place(in, dbm_fed_predt(&in.a, in.b, n.get())); }},
    };
    for (const auto& [name, operation] : operations) {
        Nodes nodes(dim);
        bool succeeded = false;
        // Tries limits 0, 1, 2, ... up to 199 until one run succeeds.
        for (size_t limit = 0; !succeeded && limit < 200; ++limit) {
            // Inputs are built fresh each round, before the limit is set, so only the operation's
            // own allocations face it.
            Inputs in = {nodes.federation(as), nodes.list(bs), nodes.federation({z})};
            // Emptying the free list makes the operation draw its nodes from the limited heap
            // instead of reusing nodes freed in the previous round.
            nodes.release();
            nodes.limit(limit);
            succeeded = operation(nodes, in);
            nodes.unlimit();
            // The inputs go back to the pool too, whether the operation used, changed or emptied
            // them.
            nodes.free(in.a.first);
            nodes.free(in.b);
            nodes.free(in.target.first);
            // After every round, each node taken must be free again.
            ASSERT_EQ(nodes.free_nodes(), nodes.taken()) << name << " lost nodes with a limit of " << limit;
            // With no node available, every operation except these two must fail; fed_equal and
            // fed_reduce_expensive may get through without one.
            if (limit == 0 && name != "fed_equal" && name != "fed_reduce_expensive") {
                EXPECT_FALSE(succeeded) << name << " needs a node";
            }
        }
        EXPECT_TRUE(succeeded) << name;
    }
}

} // namespace
