#include "search/liveness/LivenessChecker.h"

#include "LivenessFixture.h"
#include "model/tables/Verbose.h"

#include <gtest/gtest.h>

namespace {

// A -> B -> A, each location bounded by x <= 2 and every edge resetting x;
// A -> D leads to a dead end.
const char cycle[] = "clock x;\n"
                     "process P() { state A { x <= 2 }, B { x <= 2 }, D { x <= 2 }; init A;\n"
                     "  trans A -> D { guard x >= 1; }, A -> B { assign x = 0; }, B -> A { assign x = 0; }; }\n"
                     "system P;\n";

TEST(LivenessChecker, WitnessesOfSmallModels)
{
    struct Case {
        const char* model;
        const char* property;
        std::vector<Witness> witnesses;
    };
    const std::vector<Case> cases = {
        // Trace ids are record offsets in the store: the initial state is
        // 0, the successors A -> D, A -> B, B -> A are 1, 4 and 7. The path
        // A, B, A closes a loop; D is a dead end under its invariant, a
        // witness only where D is allowed.
        {cycle, "!P.D", {{0, 7}}},
        {cycle, "P.A", {}},
        {cycle, "true", {{1, 1}}},
        // No edge: without an invariant the state is deadlocked and time
        // passes forever (the deadlock detector reports before the
        // unboundedness detector); with x <= 5 it is only deadlocked.
        {"clock x; process P() { state A; init A; } system P;\n", "true", {{0, 0}, {0, 0}}},
        {"clock x; process P() { state A { x <= 5 }; init A; } system P;\n", "true", {{0, 0}}},
        // A committed location without edges: deadlocked, never unbounded.
        {"clock x; process P() { state A; commit A; init A; } system P;\n", "true", {{0, 0}}},
        // Time passes forever, but the edge out of A may always be taken.
        {"clock x; process P() { state A, B { x <= 1 }; init A; trans A -> B { assign x = 0; }, B -> B { guard x >= 1; assign x = 0; }; } system P;\n",
         "P.A", {{0, 0}}},
        // The property x <= 3 is left by delay and the only edge needs
        // x >= 5: nothing keeps the property.
        {"clock x; process P() { state A; init A; trans A -> A { guard x >= 5; }; } system P;\n", "x <= 3", {}},
        // Each round of the self-loop takes a time unit and y is bounded:
        // zones along the path overlap, but there is no real cycle, and
        // the time-lock at y == 5 lies outside the property.
        {"clock x, y; process P() { state A { y <= 5 }; init A; trans A -> A { guard x >= 1; assign x = 0; }; } system P;\n",
         "y < 5", {}},
        // Without the bound y plays no part: the first round closes a loop.
        {"clock x, y; process P() { state A { x <= 1 }; init A; trans A -> A { guard x >= 1; assign x = 0; }; } system P;\n",
         "true", {{0, 1}}},
        // Cycles of two steps, where the loop test only compares zones: the
        // return to A (trace id 4) includes the initial state; with y
        // bounded the zones overlap round after round and the search goes
        // round until the path ends, reporting nothing.
        {"clock x, y; process P() { state A { x <= 1 }, B { x <= 1 }; init A; trans A -> B { guard x >= 1; assign x = 0; }, B -> A { guard x >= 1; assign x = 0; }; } system P;\n",
         "y >= 0", {{0, 4}}},
        {"clock x, y; process P() { state A { y <= 5 }, B { y <= 5 }; init A; trans A -> B { guard x >= 1; assign x = 0; }, B -> A { guard x >= 1; assign x = 0; }; } system P;\n",
         "y < 5", {}},
    };
    for (const Case& test : cases) {
        LivenessSearch search(test.model);
        ASSERT_TRUE(search.model.system) << test.model;
        EXPECT_EQ(search.check(test.property), test.witnesses) << test.model << test.property;
    }
}

// A must leave for B by x = 1, which sets n to 2; B is a deadlock at
// x = 2, and a[2] does not exist.
const char outOfRange[] = "clock x; int[0, 3] n; int a[2];\n"
                          "process P() { state A { x <= 1 }, B { x <= 2 }; init A;\n"
                          "  trans A -> B { assign n = 2; }; }\n"
                          "system P;\n";

TEST(LivenessChecker, AStateWhereThePropertyFailsIsNoWitnessAndIsNoted)
{
    struct Case {
        const char* property;
        bool witness;
        bool faults;
    };
    const std::vector<Case> cases = {
        // B fails the property: the path ends in A's invariant.
        {"P.A || a[n] == 0", false, true},
        {"P.A || n == 2", true, false},
        // In B the second conjunction holds, but whether a delay leaves
        // the property from the deadlock is not known.
        {"(a[n] == 0 && x >= 0) || P.B", false, true},
        {"(n == 0 && x >= 0) || P.B", true, false},
    };
    LivenessSearch search(outOfRange);
    ASSERT_TRUE(search.model.system);
    setVerbose(true);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.property);
        testing::internal::CaptureStderr();
        EXPECT_EQ(search.check(test.property).empty(), !test.witness);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(search.faults.met(), test.faults);
        EXPECT_EQ(errors.rfind("Cannot evaluate expression: Array index out of range", 0) == 0, test.faults)
            << errors;
    }
    setVerbose(false);
}

TEST(LivenessChecker, PassedStatesCarryOverBetweenStartStates)
{
    LivenessSearch search(cycle);
    ASSERT_TRUE(search.model.system);
    search.configure("P.A");
    GlobalState* initial = search.model.system->getInitialState();
    initial->setTraceId(search.traces->store(nullptr, -1));
    search.checker->put(initial);
    const std::set<GlobalState*> pool = search.drainPool();
    // The second search from the same state finds it passed at once.
    search.checker->put(initial);
    EXPECT_TRUE(search.sink.witnesses.empty());
    EXPECT_EQ(search.drainPool(), pool);
    initial->release();
    search.checker->finish();
}

TEST(LivenessChecker, StoppedSearchesReturnTheirStates)
{
    LivenessSearch search(cycle);
    ASSERT_TRUE(search.model.system);
    EXPECT_EQ(search.check("!P.D"), (std::vector<Witness>{{0, 7}}));
    search.checker.reset();
    const std::set<GlobalState*> pool = search.drainPool();
    for (int round = 0; round < 3; ++round) {
        // A fresh checker destroyed after a stop.
        EXPECT_EQ(search.check("!P.D"), (std::vector<Witness>{{0, 7}}));
        search.checker.reset();
        EXPECT_EQ(search.drainPool(), pool) << round;
    }
    // One checker searching again after a stop starts from a clean front;
    // the new property forgets the passed states, so each search records
    // the same three successors anew (the root was not stored this time).
    search.configure("!P.D");
    GlobalState* initial = search.model.system->getInitialState();
    initial->setTraceId(0);
    for (int round = 0; round < 3; ++round) {
        search.checker->put(initial);
        search.checker->setProperty(option::EXPRESSION, search.expression.get());
    }
    initial->release();
    EXPECT_EQ(search.sink.witnesses, (std::vector<Witness>{{0, 6}, {0, 15}, {0, 24}}));
    search.checker->finish();
    search.checker.reset();
    EXPECT_EQ(search.drainPool(), pool);
}

} // namespace
