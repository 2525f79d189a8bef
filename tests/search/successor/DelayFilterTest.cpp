/*
 * Tests the delay stage, which lets x grow from a state's zone up to its location's invariant
 * unless the location is urgent or committed or an urgent synchronisation is enabled, and its
 * priced variant, which accepts only states where no delay is allowed and throws Bug otherwise.
 * SetUp registers the reference clock, x, two integers and two channels, and Model builds a
 * two-process model whose locations pick each case. Each state is put into the stage and its
 * zone's bounds on x are read back from the recorder's copy. Other tests check that a state
 * outside its invariant is released and not passed on, and that the DELAY_FILTER role creates a
 * DelayFilter.
 */
#include "StageTestModel.h"

#include "dbm/dbm.h"
#include "model/Region.h"
#include "search/FilterConfiguration.h"
#include "search/StageRoles.h"
#include "search/successor/DelayFilter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clock x (1); integers yes (3) and no (0); channel 1 urgent binary "u",
// channel 2 plain binary "c".
class DelayFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTables();
        ClockInfo::addClock("t(0)");
        ClockInfo::addClock("x");
        VariableInfo::integers().addVariable("yes", 0, 10, 3);
        VariableInfo::integers().addVariable("no", 0, 10, 0);
        ChannelInfo::addChannel(true, false, "u", 0);
        ChannelInfo::addChannel(false, false, "c", 0);
    }
    void TearDown() override { clearTables(); }

    // P: A (x <= 5), U urgent (x <= 3), C committed, S (x <= 5) whose edge
    // sends on u, T whose edge sends on u with a false guard, N (x <= 5)
    // whose edge sends on c. Q: A receives on u and c.
    struct Model {
        NamedModel model{{{"P", {"A", "U:u", "C:c", "S", "T", "N"}}, {"Q", {"A"}}}};
        Model()
        {
            // A, S and N (locations 0, 3, 5) get x <= 5 and U gets x <= 3; C and T have none,
            // which is why T's case keeps x unbounded.
            for (int l : {0, 3, 5})
                model.location(0, l)->setInvariant(clockTerm(1, 0, 5, false), "x <= 5");
            model.location(0, 1)->setInvariant(clockTerm(1, 0, 3, false), "x <= 3");
            // Each sending edge is a self-loop; Q's receiving edges use -1 and -2 for channels 1
            // and 2.
            model.named("S.u!", 0, 3, 3, 1);
            model.named("T.u!", 0, 4, 4, 1, new IntegerValue(1));
            model.named("N.c!", 0, 5, 5, 2);
            model.named("Q.u?", 1, 0, 0, -1);
            model.named("Q.c?", 1, 0, 0, -2);
            model.finish();
        }
    };

    // x in [lower, upper] (upper < 0: no upper bound).
    static void setZone(GlobalState* state, int lower, int upper)
    {
        Region* zone = state->getZone();
        dbm_init(zone->bounds(), zone->dimension());
        // Bound (0, 1) holds -lower, encoding x >= lower; e.g. lower 2 stores a weak -2.
        dbm_constrain_one(zone->bounds(), zone->dimension(), 0, 1, dbm_bound_weak(-lower));
        if (upper >= 0)
            dbm_constrain_one(zone->bounds(), zone->dimension(), 1, 0, dbm_bound_weak(upper));
    }
};

TEST_F(DelayFilterTest, TimePassesUnlessUrgentCommittedOrAnUrgentSynchronisationIsEnabled)
{
    struct Case {
        const char* name;
        int location;
        int lower, upper;
        dbm_bound_t expectedUpper;  // of x afterwards
    } cases[] = {
        {"time passes, then the invariant cuts", 0, 0, 0, dbm_bound_weak(5)},
        {"time passes where no invariant bounds it", 4, 1, 2, DBM_INFINITY},
        {"an urgent location: no delay, the invariant still cuts", 1, 0, 8, dbm_bound_weak(3)},
        {"an urgent initial location stays at zero", 1, 0, 0, dbm_bound_weak(0)},
        {"a committed location", 2, 2, 4, dbm_bound_weak(4)},
        {"an enabled urgent synchronisation", 3, 0, 1, dbm_bound_weak(1)},
        {"an enabled plain synchronisation", 5, 0, 1, dbm_bound_weak(5)},
        {"an urgent synchronisation whose guard is false", 4, 0, 1, DBM_INFINITY},
    };
    Model m;
    DelayFilter stage;
    StateRecorder out;
    stage.connect(&out);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GlobalState* state = m.model.stateAt({test.location, 0});
        setZone(state, test.lower, test.upper);
        EXPECT_TRUE(stage.put(state));
        ASSERT_EQ(out.states.back(), state);
        EXPECT_EQ(state->getZone()->bound(1, 0), test.expectedUpper);
        // Delay only raises the upper bound; x >= lower stays as set.
        EXPECT_EQ(state->getZone()->bound(0, 1), dbm_bound_weak(-test.lower));
    }
}

TEST_F(DelayFilterTest, AStateOutsideItsInvariantIsDropped)
{
    Model m;
    System& system = *m.model.system;
    StateRecorder out;
    for (bool priced : {false, true}) {
        SCOPED_TRACE(priced);
        std::unique_ptr<pipeline::AbstractFilter<GlobalState, GlobalState>> stage;
        if (priced)
            stage.reset(new PricedDelayFilter);
        else
            stage.reset(new DelayFilter);
        stage->connect(&out);
        // At the urgent location, so that the priced stage needs no delay.
        GlobalState* state = m.model.stateAt({1, 0});
        // U's invariant is x <= 3, so x in [4, 7] leaves an empty zone.
        setZone(state, 4, 7);
        EXPECT_FALSE(stage->put(state));
        EXPECT_TRUE(out.states.empty());
        // releasedLast draws a new state from the pool and compares, so true means the stage
        // released the dropped state.
        EXPECT_TRUE(releasedLast(system, state));
    }
}

TEST_F(DelayFilterTest, PricedDelayExistsOnlyWhereTimeMayNotPass)
{
    Model m;
    System& system = *m.model.system;
    PricedDelayFilter stage;
    StateRecorder out;
    stage.connect(&out);
    GlobalState* urgent = m.model.stateAt({1, 0});
    setZone(urgent, 0, 8);
    EXPECT_TRUE(stage.put(urgent));
    // At the urgent location the priced stage only applies the invariant: [0, 8] becomes [0, 3].
    EXPECT_EQ(urgent->getZone()->bound(1, 0), dbm_bound_weak(3));

    GlobalState* plain = m.model.stateAt({0, 0});
    try {
        stage.put(plain);
        ADD_FAILURE() << "no Bug";
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Not implemented");
    }
    // The state is released even though the stage threw.
    EXPECT_TRUE(releasedLast(system, plain));
}

TEST_F(DelayFilterTest, TheRoleMakesTheDelayStage)
{
    FilterConfiguration roles;
    std::unique_ptr<pipeline::Connectable> stage(roles.create(role::DELAY_FILTER));
    EXPECT_NE(dynamic_cast<DelayFilter*>(stage.get()), nullptr);
}

} // namespace
