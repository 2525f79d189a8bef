#include "tests/search/checker/CheckerFixture.h"

#include "model/system/ControlState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int yes = SATISFIED, no = NOT_SATISFIED;

// One process T over the clock x.
std::string network(const std::string& body) { return "clock x;\nprocess T() {\n" + body + "}\nsystem T;\n"; }

// A leaves for B whenever it likes; B is a dead end.
const char* const leaves = "state A, B;\ninit A;\ntrans A -> B { guard x >= 0; };\n";
// A must leave by x = 10, and can from x = 7; B loops.
const char* const waits = "state A { x <= 10 }, B;\ninit A;\ntrans A -> B { guard x >= 7; }, B -> B { };\n";
// The same wait, entered with x = 0 from a location left by x = 1.
const char* const waitsAfterReset =
    "state S { x <= 1 }, A { x <= 10 }, B;\ninit S;\n"
    "trans S -> A { assign x = 0; }, A -> B { guard x >= 7; }, B -> B { };\n";
// A loops while x <= 3 and may leave for B from x = 7.
const char* const loopsOrLeaves =
    "state A, B;\ninit A;\ntrans A -> A { guard x <= 3; assign x = 0; }, A -> B { guard x >= 7; }, B -> B { };\n";
// A may leave for the dead end B only while x <= 3: later A is deadlocked.
const char* const leavesEarly = "state A, B;\ninit A;\ntrans A -> B { guard x <= 3; };\n";
// A loops while x <= 3; after that it is deadlocked.
const char* const loopsEarly = "state A;\ninit A;\ntrans A -> A { guard x <= 3; assign x = 0; };\n";

struct Row {
    const char* model;
    const char* property;
    int verdict;
};

// Deadlock in E[], A<> and leads-to is a restriction on each valuation: a
// valuation is deadlocked when no edge can be taken from it now or after
// any delay its invariants allow.
const Row rows[] = {
    // Staying in A needs x < 6 and A never deadlocks: no path stays.
    {leaves, "E[] T.A && x < 6 && not deadlock", no},
    {leaves, "A<> T.B || x >= 6 || deadlock", yes},
    // Every path from A reaches x >= 6 in A or the dead end B.
    {leaves, "T.A --> x >= 6 || deadlock", yes},
    // A only has to wait for its guard: no valuation is deadlocked.
    {waits, "E[] not deadlock", yes},
    {waits, "A<> deadlock", no},
    {waitsAfterReset, "E[] not deadlock", yes},
    {waitsAfterReset, "A<> deadlock", no},
    // The loop keeps x <= 3 and A can always still leave for B.
    {loopsOrLeaves, "E[] x <= 6 && not deadlock", yes},
    // Waiting in A past x = 3 deadlocks, and B is a dead end.
    {leavesEarly, "E[] not deadlock", no},
    {leavesEarly, "A<> deadlock", yes},
    // The loop while x <= 3 never deadlocks, although A holds deadlocked
    // valuations.
    {loopsEarly, "T.A --> deadlock", no},
    {loopsEarly, "E[] not deadlock", yes},
};

TEST(DeadlockInLiveness, VerdictsUnderEveryOrderAndRepresentation)
{
    for (const Row& row : rows) {
        ParsedModel model(network(row.model));
        expectVerdictInEverySearch(model, row.property, row.verdict, row.model);
    }
}

// The witnesses and counter-examples of the liveness rows lead where the
// search found them: the replay of the prefix ends in that location.
TEST(DeadlockInLiveness, TracesEndWhereTheWitnessStarts)
{
    struct TraceRow {
        const char* model;
        const char* property;
        const char* end;
    };
    const TraceRow traces[] = {
        {waits, "E[] not deadlock", "B"},
        {waitsAfterReset, "A<> deadlock", "B"},
        {loopsOrLeaves, "E[] x <= 6 && not deadlock", "A"},
        {loopsEarly, "T.A --> deadlock", "A"},
    };
    for (const TraceRow& row : traces) {
        SCOPED_TRACE(std::string(row.model) + row.property);
        ParsedModel model(network(row.model));
        Options options = makeOptions(0, 1);
        ModelChecker checker(&model.parsed, &options);
        JobHandle job;
        checkProperty(checker, row.property, &job);
        ASSERT_TRUE(job && job->prefix);
        TraceSimulationHandle simulation = checker.createJobTraceSimulation(job->prefix, job.get());
        while (!simulation->atEnd())
            simulation->step();
        ASSERT_TRUE(simulation->getState());
        EXPECT_EQ(simulation->getState()->getLocation(0)->getName(), row.end);
    }
}

// The reachability answers of the same models.
TEST(DeadlockInLiveness, ReachabilityAnswersOfTheSameModels)
{
    const Row reachability[] = {
        {leaves, "E<> T.A && deadlock", no},
        {leaves, "E<> T.B && x < 6 && deadlock", yes},
        {waits, "A[] not deadlock", yes},
        {waitsAfterReset, "E<> deadlock", no},
        {leavesEarly, "E<> T.A && x > 3 && deadlock", yes},
        {leavesEarly, "E<> T.A && x <= 3 && deadlock", no},
        {loopsEarly, "A[] x > 3 || not deadlock", yes},
    };
    for (const Row& row : reachability) {
        ParsedModel model(network(row.model));
        for (int representation : {0, 1}) {
            SCOPED_TRACE(std::string(row.model) + row.property + " representation " +
                         std::to_string(representation));
            Options options = makeOptions(representation);
            ModelChecker checker(&model.parsed, &options);
            EXPECT_EQ(checkProperty(checker, row.property), row.verdict);
        }
    }
}

} // namespace
