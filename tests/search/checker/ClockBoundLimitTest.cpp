// A clock bound computed beyond what a zone holds is a limit of the
// representation, not a false guard: every search and simulation that
// meets one stops with ClockBoundOutOfRange, gives its states back to the
// pool and leaves the checker ready for the next command.
#include "tests/search/checker/CheckerFixture.h"

#include "base/Exceptions.h"
#include "model/system/Process.h"
#include "model/system/Transition.h"
#include "search/checker/DeadlockExpr.h"
#include "search/reachability/CollectSuccessorSink.h"
#include "search/trace/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int big = 2000000000;

// T loops in A three times, then sets n to a bound no zone holds and goes
// to B, which it must leave; `atB` is B's invariant, `fromB` the labels of
// the edge B -> C. Time cannot pass for ever before C.
std::string model(const std::string& atB, const std::string& fromB)
{
    return "clock x, y;\nint[-2000000000, 2000000000] n;\nint[0, 3] k;\n"
           "process T() {\nstate A { x <= 2 }, B { " + atB + " }, C;\ninit A;\n"
           "trans A -> A { guard x >= 1 && k < 3; assign x := 0, k := k + 1; },\n"
           "      A -> B { guard k == 3; assign n := 2000000000, y := 0; },\n"
           "      B -> C { " + fromB + " };\n}\nsystem T;\n";
}

const std::string guarded = model("y <= 5", "guard x <= n;");
const std::string invariant = model("x <= n", "");
const std::string plain = model("y <= 5", "");
const std::string reset = model("y <= 5", "assign x := n;");

struct Setting {
    const char* name;
    Options options;
};

Options with(int representation, int order, int reduction, int trace, bool reuse = false)
{
    Options options = makeOptions(representation, trace, order);
    options.reduction = reduction;
    options.reuse = reuse;
    options.passedSize = 1 << 12;
    return options;
}

const Setting settings[] = {
    {"plain zones, breadth first", with(0, 0, 1, 0)},
    {"minimal zones, depth first, some trace", with(1, 1, 1, 1)},
    {"random depth first, aggressive", with(1, 2, 2, 0)},
    {"bit-state hashing", with(2, 0, 1, 0)},
    {"convex hulls, no reduction", with(3, 0, 0, 0)},
    {"shortest trace", with(1, 0, 1, 2)},
    {"reuse", with(1, 0, 1, 0, true)},
    {"sweep line with progress", [] {
         Options options = with(1, 0, 1, 0);
         options.sweepLine = true;
         options.progress = true;
         return options;
     }()},
    {"difference extrapolation", [] {
         Options options = with(0, 1, 0, 1);
         options.extrapolation = 1;
         return options;
     }()},
};

struct Case {
    const std::string* model;
    const char* property;
};

const Case cases[] = {
    {&guarded, "E<> T.C"},
    {&guarded, "A[] not T.C"},
    {&guarded, "E<> deadlock"},
    {&guarded, "E[] not T.C"},
    {&guarded, "A<> T.C"},
    {&guarded, "T.A --> T.C"},
    {&invariant, "E<> T.C"},
    {&invariant, "A[] not T.C"},
    {&invariant, "E[] k < 4"},
    {&invariant, "A<> T.C"},
    {&invariant, "T.A --> T.C"},
    // Judging not deadlock per valuation delays B into its invariant.
    {&invariant, "E[] (T.A || (T.B && not deadlock))"},
    {&invariant, "E<> T.B && not deadlock"},
    {&reset, "E<> T.C"},
    {&reset, "A[] not T.C"},
    {&reset, "E<> deadlock"},
    {&reset, "A<> T.C"},
};

size_t statesInUse(ModelChecker& checker) { return checker.getSystem()->getStatesInUse(); }

TEST(ClockBoundLimitTest, ChecksStopAndLeaveTheCheckerAsBefore)
{
    for (const Case& c : cases) {
        ParsedModel parsed(*c.model);
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(c.property) + " with " + setting.name);
            ModelChecker checker(&parsed.parsed, &setting.options);
            const size_t before = statesInUse(checker);
            for (int round = 0; round < 2; ++round) {
                JobHandle job = makeJob(checker, c.property);
                ASSERT_TRUE(job);
                try {
                    checker.modelCheck(job.get());
                    ADD_FAILURE() << "no exception";
                } catch (const ClockBoundOutOfRange& limit) {
                    EXPECT_STREQ(limit.what(), "Clock bound out of range (its magnitude must be below 1073741823)");
                }
                EXPECT_EQ(statesInUse(checker), before) << "round " << round;
            }
            // The next check starts afresh: a search left behind would not
            // find again what it has passed.
            const int found = setting.options.representation == 3 ? MAYBE_SATISFIED : SATISFIED;
            EXPECT_EQ(checkProperty(checker, "E<> T.A && k == 3"), found);
            EXPECT_EQ(statesInUse(checker), before);
        }
    }
}

// In a property the same bound is a failure of its term where the written
// order reaches it: every run comes to B, where n = 2000000000, and no
// check decides its property without it.
TEST(ClockBoundLimitTest, PropertyBoundsBeyondTheRangeFailWhereReached)
{
    struct Row {
        const char* property;
        int verdict;
        // Decided by a state found, which bit-state hashing finds as well.
        bool byWitness = false;
    };
    const Row rows[] = {
        {"E<> T.B && x <= n", MAYBE_SATISFIED},
        {"A[] not (T.B && x <= n)", MAYBE_SATISFIED},
        {"E[] (T.A || x <= n)", MAYBE_SATISFIED},
        {"A<> T.B && x <= n", MAYBE_SATISFIED},
        {"T.A --> T.B && x <= n", MAYBE_SATISFIED},
        // Never reached: B is found first, or x < 0 decides.
        {"E<> T.B || x <= n", SATISFIED, true},
        {"A[] x >= 0 || x < n", SATISFIED},
        {"E<> T.C && x < 0 && x <= n", NOT_SATISFIED},
        {"E<> x > 2 && T.A && x <= n", NOT_SATISFIED},
        // Reached in B only, after the witness in A.
        {"E<> (T.A && k == 3) || x <= n", SATISFIED, true},
    };
    ParsedModel parsed(plain);
    for (const Setting& setting : settings) {
        if (setting.options.representation == 3)
            continue;
        ModelChecker checker(&parsed.parsed, &setting.options);
        const size_t before = statesInUse(checker);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.property) + " with " + setting.name);
            const bool exact = setting.options.representation < 2 || row.byWitness;
            EXPECT_EQ(checkProperty(checker, row.property), exact ? row.verdict : MAYBE_SATISFIED);
            EXPECT_EQ(statesInUse(checker), before);
        }
    }
}

// The state of T at `location` with k = 3 and n as given, the zone from
// the initial state delayed.
GlobalState* stateAt(ModelChecker& checker, int location, int n)
{
    GlobalState* state = checker.getInitialState();
    state->setLocation(0, checker.getSystem()->getProcess(0)->getLocation(location));
    state->getIntegers()->values()[0] = n;
    state->getIntegers()->values()[1] = 3;
    state->delay();
    return state;
}

const Transition* edge(ModelChecker& checker, int number)
{
    return checker.getSystem()->getProcess(0)->getTransitions()[size_t(number)].get();
}

TEST(ClockBoundLimitTest, SuccessorsStopAndReturnTheirStates)
{
    const Options options = with(1, 0, 1, 1);
    struct Simulation {
        const std::string* model;
        int location;
        int edge;
    } simulations[] = {
        {&guarded, 1, 2},   // the guard of B -> C
        {&invariant, 0, 1}, // the invariant of B, reached from A
        {&reset, 1, 2},     // the reset of B -> C
    };
    for (const Simulation& s : simulations) {
        ParsedModel parsed(*s.model);
        ModelChecker checker(&parsed.parsed, &options);
        const size_t before = statesInUse(checker);
        GlobalState* state = stateAt(checker, s.location, big);
        const Transition* step[] = {edge(checker, s.edge), nullptr};
        EXPECT_THROW(checker.getSuccessor(state, new OneStepTrace(step)), ClockBoundOutOfRange);
        state->release();
        EXPECT_EQ(statesInUse(checker), before);
    }

    // The same step within the zone range goes through.
    ParsedModel parsed(guarded);
    ModelChecker checker(&parsed.parsed, &options);
    const size_t before = statesInUse(checker);
    GlobalState* state = stateAt(checker, 1, 7);
    const Transition* step[] = {edge(checker, 2), nullptr};
    GlobalState* reached = checker.getSuccessor(state, new OneStepTrace(step));
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached->getLocation(0), checker.getSystem()->getProcess(0)->getLocation(2));
    reached->release();
    state->release();
    EXPECT_EQ(statesInUse(checker), before);
}

// The listing evaluates the updates as the successor would: a reset
// beyond the range stops it as a guard beyond the range does.
TEST(ClockBoundLimitTest, EnabledTransitionsStopAtAGuardOrResetBeyondTheRange)
{
    for (const std::string* model : {&guarded, &reset}) {
        ParsedModel parsed(*model);
        const Options options = with(1, 0, 1, 0);
        ModelChecker checker(&parsed.parsed, &options);
        const size_t before = statesInUse(checker);
        GlobalState* state = stateAt(checker, 1, big);
        std::list<CollectedSuccessor> enabled;
        EXPECT_THROW(checker.getTransitions(state, enabled), ClockBoundOutOfRange);
        EXPECT_TRUE(enabled.empty());
        state->release();
        EXPECT_EQ(statesInUse(checker), before);

        state = stateAt(checker, 1, 7);
        checker.getTransitions(state, enabled);
        ASSERT_EQ(enabled.size(), 1u);
        enabled.front().first->release();
        state->release();
        EXPECT_EQ(statesInUse(checker), before);
    }
}

// The deadlocked part of A leaves along A -> B into B's invariant, which
// the edge's update puts beyond the range.
TEST(ClockBoundLimitTest, DeadlockedPartsStopAtAnInvariantBeyondTheRange)
{
    ParsedModel parsed(invariant);
    const Options options = with(1, 0, 1, 0);
    ModelChecker checker(&parsed.parsed, &options);
    const size_t before = statesInUse(checker);
    TCTLExpressionHandle deadlock = new CDDDeadlockExpr(checker.getSystem().get());
    StateList pieces{stateAt(checker, 0, 7)};
    EXPECT_THROW(deadlock->restrict(pieces), ClockBoundOutOfRange);
    for (GlobalState* piece : pieces)
        piece->release();
    EXPECT_EQ(statesInUse(checker), before);
}

// Judged per valuation, B's deadlocked part needs B delayed within its
// invariant, which n puts beyond the range.
TEST(ClockBoundLimitTest, DeadlockPerValuationStopsAtAnInvariantBeyondTheRange)
{
    ParsedModel parsed(invariant);
    const Options options = with(1, 0, 1, 0);
    ModelChecker checker(&parsed.parsed, &options);
    const size_t before = statesInUse(checker);
    base::Handle<CDDDeadlockExpr> deadlock = new CDDDeadlockExpr(checker.getSystem().get(), DeadlockScope::valuation);
    TCTLExpressionHandle notDeadlock = deadlock->negate();
    GlobalState* atB = stateAt(checker, 1, big);
    EXPECT_THROW(deadlock->evaluate(*atB), ClockBoundOutOfRange);
    EXPECT_THROW(notDeadlock->evaluate(*atB), ClockBoundOutOfRange);
    StateList pieces{atB->clone()};
    EXPECT_THROW(notDeadlock->restrict(pieces), ClockBoundOutOfRange);
    for (GlobalState* piece : pieces)
        piece->release();
    atB->release();
    EXPECT_EQ(statesInUse(checker), before);
}

// Evaluation failures of the model stay false: a guard that divides by
// zero disables its edge, and an invariant that indexes out of range
// leaves no state. A property that divides by zero leaves its check
// undecided.
TEST(ClockBoundLimitTest, EvaluationFailuresStayFalse)
{
    ParsedModel parsed("clock x;\nint[0, 1] z;\nint a[2];\nint[0, 2] i = 2;\n"
                       "process T() {\nstate A, B, C { x <= a[i] };\ninit A;\n"
                       "trans A -> B { guard x <= 5 / z; }, A -> C { };\n}\nsystem T;\n");
    const Options options = with(1, 0, 1, 0);
    ModelChecker checker(&parsed.parsed, &options);
    EXPECT_EQ(checkProperty(checker, "E<> T.B"), NOT_SATISFIED);
    EXPECT_EQ(checkProperty(checker, "E<> T.C"), NOT_SATISFIED);
    EXPECT_EQ(checkProperty(checker, "E<> x <= 5 / z"), MAYBE_SATISFIED);
}

} // namespace
