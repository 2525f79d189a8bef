/*
 * Tests the local max-bound and LU extrapolation stages on a hand-built three-process model. Each
 * stage is started with the system and a property's clock constants, then asked for its
 * per-location bound tables. States put through the stages are compared against zones extrapolated
 * directly by the dbm functions, using the bounds of the state's current locations. A final test
 * checks the LU propagation against a fixed point reached by plain passes over random edge lists.
 */
#include "search/extrapolation/LocalNormalisationFilter.h"

#include "dbm/extrapolation.h"
#include "search/OptionKeys.h"
#include "tests/search/extrapolation/ExtrapolationFixture.h"

#include <memory>
#include <random>

namespace {

using namespace fixture;

constexpr uint32_t dim = 4;  // t(0), x, y, z
// Entry of a bound table for a clock that has no constant at a location.
constexpr int32_t none = NormalisationInfo::unused;

// P: L0 -> L1 -> L2 -> L3, the last edge guarded by x > 10, L1 with the
// invariant x <= 3, and L3 -> L2 back; the edges are listed last first, so
// a constant has to travel against the list. Q: two locations without any
// clock constraint. R: one location with the invariant y <= 4.
class LocalBoundsTest : public ClockTables {
protected:
    // With resetOnFirstEdge, x is recorded as reset on L0 -> L1, so x's constants from L1 onwards
    // stop there and L0 keeps none for x.
    void build(bool resetOnFirstEdge)
    {
        model = std::make_unique<HandBuiltModel>(
            std::vector<ProcessSpec>{{"P", {"L0", "L1", "L2", "L3"}}, {"Q", {"Q0", "Q1"}}, {"R", {"R0"}}});
        model->location(0, 1)->setInvariant(conjunction({term({x}, {}, 3, 3)}), "x <= 3");
        model->location(2, 0)->setInvariant(conjunction({term({y}, {}, 4, 4)}), "y <= 4");
        model->edge(0, 3, 2);
        // 0 - x < -10, that is x > 10: a lower-bound constant of 10 for x at L2.
        model->edge(0, 2, 3, 0, nullptr, conjunction({term({}, {x}, -10, -10, true)}));
        model->edge(0, 1, 2);
        // The reset update is attached either way; only the set given to setResetClocks decides
        // whether propagation stops at this edge.
        Transition* first = model->edge(0, 0, 1, 0, nullptr, nullptr, new ClockReset(x, 0));
        if (resetOnFirstEdge)
            first->setResetClocks({}, {x});
        // Q's two edges carry no guards, so Q's table holds only the property's constants.
        model->edge(1, 0, 1);
        model->edge(1, 1, 0);
        model->finish();
    }

    // Both stages in a test connect to the same recorder, so their outputs land in one list in the
    // order of the put calls.
    template <class Filter>
    void startFilter(Filter& filter, const NormalisationInfo& property)
    {
        filter.setProperty(option::SYSTEM, model->system.get());
        filter.setProperty(option::EXPRESSION_INFO, const_cast<NormalisationInfo*>(&property));
        filter.connect(&recorder);
        filter.start();
    }

    int id(int p, int l) const { return model->location(p, l)->getId(); }

    std::unique_ptr<HandBuiltModel> model;
    ZoneRecorder recorder;
};

// The property's z <= 7 gives z the upper constant 7 at every location of every process. For x: L1
// has lower 10, brought back from the L2 -> L3 guard, and upper 3 from its invariant. L3 gets
// lower 10 back over L3 -> L2. The max table holds the larger of the two constants.
TEST_F(LocalBoundsTest, ConstantsReachBackOverEdgesUntilAReset)
{
    NormalisationInfo property;
    ClockExpr(term({z}, {}, 7, 7)).accept(property);
    struct Row {
        int p, l;
        std::vector<int32_t> max;
        std::vector<LowerUpper> lu;
    };
    for (bool reset : {false, true}) {
        build(reset);
        LocalNormalisationFilter local;
        LULocalNormalisationFilter lu;
        startFilter(local, property);
        startFilter(lu, property);
        // Without the reset, L0 inherits L1's pair (10, 3) for x.
        const LowerUpper x0 = reset ? LowerUpper{none, none} : LowerUpper{10, 3};
        const std::vector<Row> rows = {
            {0, 0, {0, reset ? none : 10, none, 7}, {{0, 0}, x0, {none, none}, {none, 7}}},
            {0, 1, {0, 10, none, 7}, {{0, 0}, {10, 3}, {none, none}, {none, 7}}},
            {0, 2, {0, 10, none, 7}, {{0, 0}, {10, none}, {none, none}, {none, 7}}},
            {0, 3, {0, 10, none, 7}, {{0, 0}, {10, none}, {none, none}, {none, 7}}},
            // Only the property reaches the locations of Q.
            {1, 0, {0, none, none, 7}, {{0, 0}, {none, none}, {none, none}, {none, 7}}},
            {1, 1, {0, none, none, 7}, {{0, 0}, {none, none}, {none, none}, {none, 7}}},
            {2, 0, {0, none, 4, 7}, {{0, 0}, {none, none}, {none, 4}, {none, 7}}},
        };
        for (const Row& row : rows) {
            EXPECT_EQ(local.getBounds(id(row.p, row.l)), row.max) << row.p << "." << row.l << " reset " << reset;
            EXPECT_EQ(lu.getBounds(id(row.p, row.l)), row.lu) << row.p << "." << row.l << " reset " << reset;
        }
    }
}

TEST_F(LocalBoundsTest, AStateIsExtrapolatedByTheLargestConstantsOfItsLocations)
{
    // No property here, so z has no constant anywhere and is extrapolated freely.
    build(false);
    LocalNormalisationFilter local;
    LULocalNormalisationFilter lu;
    startFilter(local, NormalisationInfo());
    startFilter(lu, NormalisationInfo());

    // x in [4, 5], y in [5, 6], z = 2, y - x in [0, 2].
    const std::vector<dbm_constraint_t> zone = {upTo(x, 0, 5), upTo(0, x, -4), upTo(y, 0, 6), upTo(0, y, -5),
                                                upTo(z, 0, 2), upTo(0, z, -2), upTo(y, x, 2), upTo(x, y, 0)};
    struct Case {
        std::vector<int> locations;  // of P, Q, R
        std::vector<int32_t> max;
        std::vector<int32_t> lower, upper;
    };
    // Per clock, a state takes the largest constant over its locations. At P.L1, Q.Q0, R.R0 that
    // is x 10 (lower) and 3 (upper), and y 4 (upper, from R0).
    const std::vector<Case> cases = {
        {{1, 0, 0}, {0, 10, 4, none}, {0, 10, none, none}, {0, 3, 4, none}},
        {{2, 1, 0}, {0, 10, 4, none}, {0, 10, none, none}, {0, none, 4, none}},
    };
    // Each case appends local's zone, then lu's, so zones[0] and zones[1] below belong to the
    // first case.
    for (const Case& c : cases) {
        GlobalState* expected = withZone(model->stateAt(c.locations), zone);
        dbm_extrapolate_max_bounds_plus(expected->getZone()->bounds(), dim, c.max.data());
        local.put(withZone(model->stateAt(c.locations), zone));
        EXPECT_EQ(recorder.zones.back(), boundsOf(expected->getZone()));

        // Resets expected to the unextrapolated zone before the LU variant is applied.
        withZone(expected, zone);
        dbm_extrapolate_lu_bounds_plus(expected->getZone()->bounds(), dim, c.lower.data(), c.upper.data());
        lu.put(withZone(model->stateAt(c.locations), zone));
        EXPECT_EQ(recorder.zones.back(), boundsOf(expected->getZone()));
        expected->release();
    }
    // At L1 x has the lower constant 10 and the upper constant 3: the LU
    // extrapolation widens x >= 4 to x > 3, the max-bound one (10) keeps it.
    EXPECT_EQ(at(recorder.zones[0], dim, 0, x), dbm_bound_weak(-4));
    EXPECT_EQ(at(recorder.zones[1], dim, 0, x), dbm_bound_strict(-3));
}

TEST_F(LocalBoundsTest, StartingAgainRedoesTheTableAndAStartWithoutSystemIsABug)
{
    build(false);
    LocalNormalisationFilter local;
    startFilter(local, NormalisationInfo());
    NormalisationInfo property;
    ClockExpr(term({y}, {}, 30, 30)).accept(property);
    local.setProperty(option::EXPRESSION_INFO, &property);
    local.start();
    // The rebuilt table reflects only the new property: Q0 now has y 30 and nothing for x or z.
    EXPECT_EQ(local.getBounds(id(1, 0)), (std::vector<int32_t>{0, none, 30, none}));

    LocalNormalisationFilter alone;
    LULocalNormalisationFilter aloneLU;
    // Neither stage was given a system, so starting it throws Bug.
    EXPECT_THROW(alone.start(), Bug);
    EXPECT_THROW(aloneLU.start(), Bug);
}

// The round of passes over the edge list, repeated until a pass changes
// nothing, against which the stage's propagation is checked.
using LUTable = std::vector<std::vector<LowerUpper>>;

// Takes the table by value, with rows indexed by location id. Each edge raises its source's lower
// and upper constants to its target's, except for clocks the edge resets. The passes repeat until
// one raises nothing. For example, with edges A -> B and B -> C and x lower 5 at C, the first pass
// may only raise B, and the next raises A.
LUTable propagateByPasses(const Process& process, LUTable table)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (const TransitionHandle& edge : process.getTransitions()) {
            auto& to = table[size_t(edge->getSource()->getId())];
            const auto& from = table[size_t(edge->getTarget()->getId())];
            for (size_t k = 0; k < from.size(); ++k) {
                if (edge->getResetClocks().count(int(k)))
                    continue;
                // Detects change before the max, since the max alone would hide whether anything
                // grew.
                if (from[k].lower > to[k].lower || from[k].upper > to[k].upper)
                    changed = true;
                to[k].lower = std::max(to[k].lower, from[k].lower);
                to[k].upper = std::max(to[k].upper, from[k].upper);
            }
        }
    }
    return table;
}

// The seed is fixed, so each run draws the same 20 graphs of 2 to 31 locations and 0 to 59 edges.
TEST_F(LocalBoundsTest, PropagationMatchesRepeatedPassesOnRandomGraphs)
{
    std::mt19937 random(16);
    for (int round = 0; round < 20; ++round) {
        const int locations = 2 + int(random() % 30);
        model = std::make_unique<HandBuiltModel>(
            std::vector<ProcessSpec>{{"P", std::vector<std::string>(size_t(locations), "L")}});
        LUTable table(size_t(locations), std::vector<LowerUpper>(dim, {none, none}));
        // The reference clock has the constant 0 at every location, as the stage's tables do.
        for (auto& row : table)
            row[0] = {0, 0};
        const int edges = int(random() % 60);
        for (int e = 0; e < edges; ++e) {
            const int from = int(random() % uint32_t(locations));
            const int to = int(random() % uint32_t(locations));
            const int clock = 1 + int(random() % 3);
            const int constant = int(random() % 50);
            const bool lower = random() % 2;
            const bool guarded = random() % 3 != 0;
            TCTLExpressionHandle guard;
            if (guarded) {
                // A lower guard is 0 - clock <= -c, that is clock >= c. An upper guard is clock <=
                // c.
                guard = lower ? conjunction({term({}, {clock}, -constant, -constant)})
                              : conjunction({term({clock}, {}, constant, constant)});
                // A guard's constant counts at the edge's source even when the same edge resets
                // that clock.
                LowerUpper& entry = table[size_t(from)][size_t(clock)];
                (lower ? entry.lower : entry.upper) = std::max(lower ? entry.lower : entry.upper, constant);
            }
            Transition* edge = model->edge(0, from, to, 0, nullptr, guard);
            std::set<int> reset;
            // Each of the clocks x, y, z is reset with chance one in four. The reference clock 0
            // is never reset.
            for (int k = 1; k < int(dim); ++k)
                if (random() % 4 == 0)
                    reset.insert(k);
            edge->setResetClocks({}, reset);
        }
        model->finish();
        // Invariants are left out of the random models, so guards and resets alone decide the
        // expected table.
        const auto expected = propagateByPasses(*model->processes[0], table);

        LULocalNormalisationFilter lu;
        startFilter(lu, NormalisationInfo());
        for (int l = 0; l < locations; ++l)
            ASSERT_EQ(lu.getBounds(id(0, l)), expected[size_t(l)]) << "round " << round << " location " << l;
    }
}

} // namespace
