/*
 * Runs ModelChecker on small parsed models and checks its verdicts, traces and the errors it
 * raises. Each test builds a ParsedModel from text and makes Options with makeOptions, overriding
 * some fields. It constructs a ModelChecker from pointers to both, then runs properties through
 * checkProperty, or through makeJob followed by modelCheck. Afterwards it reads the job's status
 * list, its prefix and loop traces and its errors. Some tests also read the global ClockInfo and
 * VariableInfo tables, which follow whichever checker was constructed or recompiled last.
 */
#include "tests/search/checker/CheckerFixture.h"

#include "base/Exceptions.h"
#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "model/system/Transition.h"
#include "search/checker/CheckerExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// A leaves for B between x = 2 and 5; B may stay forever or move to C,
// which loops.
const char* const steps =
    "clock x;\nint v;\n"
    "process P() {\n"
    "state A { x <= 5 }, B, C;\ninit A;\n"
    "trans A -> B { guard x >= 2; assign v := 1; }, B -> C { assign v := 2; }, C -> C { };\n"
    "}\nsystem P;\n";

// One property and its expected status for each representation; representation 1 is checked
// against the exact column.
struct VerdictCase {
    const char* property;
    // The status with representations 0 (exact), 2 (under) and 3 (over).
    int exact;
    int under;
    int over;
};

// Short names so that each row of the verdict table fits on one line.
constexpr int yes = SATISFIED, no = NOT_SATISFIED, maybe = MAYBE_SATISFIED;

TEST(ModelCheckerTest, VerdictsPerRepresentation)
{
    // Under-approximation confirms what a found state decides (an E<> witness, an A[]
    // counter-example) and answers maybe where all states must be seen; over-approximation is the
    // mirror image. P.B && x > 100 is reachable because B has no invariant. P.A --> v == 1 holds
    // because every edge out of A sets v to 1. v == 3 --> P.A holds vacuously, since v is never 3.
    const VerdictCase cases[] = {
        {"E<> P.C", yes, yes, maybe},
        {"E<> v == 3", no, maybe, no},
        {"E<> P.B && x > 100", yes, yes, maybe},
        {"A[] v <= 2", yes, maybe, yes},
        {"A[] v < 2", no, no, maybe},
        {"A[] (P.A imply x <= 5)", yes, maybe, yes},
        {"E[] not P.C", yes, yes, maybe},
        {"E[] P.A", no, maybe, no},
        {"A<> P.B", yes, maybe, yes},
        {"A<> P.C", no, no, maybe},
        {"P.A --> P.B", yes, maybe, yes},
        {"P.A --> v == 1", yes, maybe, yes},
        {"P.B --> P.C", no, no, maybe},
        {"v == 3 --> P.A", yes, maybe, yes},
    };
    ParsedModel model(steps);
    for (int representation : {0, 1, 2, 3}) {
        Options options = makeOptions(representation);
        // The same store size is used for every representation, so only the representation differs
        // between runs.
        options.passedSize = 1 << 16;
        ModelChecker checker(&model.parsed, &options);
        for (const VerdictCase& c : cases) {
            SCOPED_TRACE(std::string(c.property) + " representation " + std::to_string(representation));
            // Representation 2 takes the under column and 3 the over column; 0 and 1 both take the
            // exact column.
            const int expected = representation == 2 ? c.under : representation == 3 ? c.over : c.exact;
            JobHandle job;
            EXPECT_EQ(checkProperty(checker, c.property, &job), expected);
            // The first recorded status is RUNNING, as in the other tests, even when a verdict
            // follows.
            EXPECT_EQ(job->statuses.front(), RUNNING);
            // makeOptions with one argument leaves tracing off, so even a satisfied E<> leaves the
            // prefix empty.
            EXPECT_FALSE(job->prefix) << "no trace without the trace option";
        }
    }
}

// The location of process 0 in the state the trace leads to from the job's
// start, replayed by the checker.
std::string replayedLocation(ModelChecker& checker, const TraceHandle& trace, AbstractJob* job)
{
    TraceSimulationHandle simulation = checker.createJobTraceSimulation(trace, job);
    // Stepping to the end makes getState the state the whole trace leads to; a null state becomes
    // "(none)", so a failed replay shows up as a readable mismatch.
    while (!simulation->atEnd())
        simulation->step();
    return simulation->getState() ? simulation->getState()->getLocation(0)->getName() : "(none)";
}

TEST(ModelCheckerTest, TracesOfTheVerdicts)
{
    ParsedModel model(steps);
    // The second argument turns tracing on, so the verdicts below carry prefix and loop traces.
    Options options = makeOptions(0, 1);
    ModelChecker checker(&model.parsed, &options);

    JobHandle job;
    EXPECT_EQ(checkProperty(checker, "E<> P.C", &job), yes);
    ASSERT_TRUE(job->prefix && job->loop);
    // Two transitions, A to B and B to C; a reachability witness has an empty loop.
    EXPECT_EQ(job->prefix->length(), 2);
    EXPECT_EQ(job->loop->length(), 0);
    EXPECT_EQ(replayedLocation(checker, job->prefix, job.get()), "C");

    // Time passes in A up to its invariant x <= 5, so x >= 3 holds without any transition being
    // taken.
    EXPECT_EQ(checkProperty(checker, "E<> P.A && x >= 3", &job), yes);
    ASSERT_TRUE(job->prefix);
    EXPECT_EQ(job->prefix->length(), 0) << "found in the delay of the initial state";

    // The counter-example ends in C, the first location where v is 2.
    EXPECT_EQ(checkProperty(checker, "A[] v < 2", &job), no);
    ASSERT_TRUE(job->prefix);
    EXPECT_EQ(replayedLocation(checker, job->prefix, job.get()), "C");

    EXPECT_EQ(checkProperty(checker, "A[] v <= 2", &job), yes);
    EXPECT_FALSE(job->prefix) << "nothing found, no trace";

    // A counter-example of A<> P.C: staying in B forever.
    EXPECT_EQ(checkProperty(checker, "A<> P.C", &job), no);
    ASSERT_TRUE(job->prefix && job->loop);
    // The trace holds one transition in all, A to B. In the prefix, the replay ends in B; in the
    // loop, the prefix is empty and the replay ends in A.
    EXPECT_EQ(job->prefix->length() + job->loop->length(), 1);
    EXPECT_EQ(replayedLocation(checker, job->prefix, job.get()), job->prefix->length() ? "B" : "A");

    // p --> q fails: after A, B may stay forever without reaching C.
    EXPECT_EQ(checkProperty(checker, "P.A --> P.C", &job), no);
    ASSERT_TRUE(job->prefix && job->loop);
    EXPECT_GE(job->prefix->length(), 1);
    // The prefix takes at least the A to B step, and the loop then stays in B.
    EXPECT_EQ(replayedLocation(checker, job->prefix, job.get()), "B");

    // Representation 3 finds it, but gives no trace.
    Options over = makeOptions(3, 1);
    // A second checker on the same model with representation 3 and tracing on.
    ModelChecker approximating(&model.parsed, &over);
    EXPECT_EQ(checkProperty(approximating, "E<> P.C", &job), maybe);
    EXPECT_FALSE(job->prefix);
}

TEST(ModelCheckerTest, WitnessLoop)
{
    // A's invariant x <= 3 forces the self-loop once x >= 1, and the loop resets x, so runs stay
    // in A for ever.
    ParsedModel model("clock x;\nprocess P() {\nstate A { x <= 3 };\ninit A;\n"
                      "trans A -> A { guard x >= 1; assign x := 0; };\n}\nsystem P;\n");
    // Representation 1 with tracing.
    Options options = makeOptions(1, 1);
    ModelChecker checker(&model.parsed, &options);
    JobHandle job;
    EXPECT_EQ(checkProperty(checker, "E[] P.A", &job), yes);
    ASSERT_TRUE(job->prefix && job->loop);
    EXPECT_GE(job->loop->length(), 1) << "the witness is the loop";
    // The edge cannot fire before x = 1 and the invariant forces it by x = 3, so every run reaches
    // x >= 1.
    EXPECT_EQ(checkProperty(checker, "A<> x >= 1", &job), yes);
    EXPECT_EQ(checkProperty(checker, "A<> x >= 3", &job), no) << "the loop may leave at x = 1";
}

// Two ways to G: the direct edge is one step but needs 5 time units; the
// way through B takes two steps and 2 time units. Edges are listed so that
// a depth-first search finds the long way first.
const char* const twoWays =
    "clock x;\n"
    "process P() {\n"
    "state A, B, C, G;\ninit A;\n"
    "trans A -> B { guard x >= 1; }, B -> C { }, C -> G { guard x >= 2; }, A -> G { guard x >= 5; };\n"
    "}\nsystem P;\n";

TEST(ModelCheckerTest, ShortestAndFastestTraces)
{
    ParsedModel model(twoWays);
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        // Trace option 2 asks for the fewest transitions: the direct edge gives a prefix of length
        // 1. The third argument is the search order.
        Options shortest = makeOptions(0, 2, order);
        ModelChecker depth(&model.parsed, &shortest);
        // This checker registers a "#depth" meta variable and no time clock.
        EXPECT_GE(VariableInfo::metas().findVariable("#depth"), 0);
        EXPECT_EQ(ClockInfo::timeClock(), -1);
        JobHandle job;
        EXPECT_EQ(checkProperty(depth, "E<> P.G", &job), yes);
        ASSERT_TRUE(job->prefix);
        EXPECT_EQ(job->prefix->length(), 1);

        // Trace option 3 asks for the least time: A to B to C to G reaches G at x = 2 instead of
        // 5, a prefix of three transitions.
        Options fastest = makeOptions(0, 3, order);
        ModelChecker time(&model.parsed, &fastest);
        // Constructing the second checker adds "#tau" as the last clock in the global table.
        EXPECT_EQ(ClockInfo::timeClock(), ClockInfo::size() - 1);
        EXPECT_EQ(ClockInfo::at(ClockInfo::timeClock()).name, "#tau");
        EXPECT_EQ(time.getOptions().extrapolation, 3) << "automatic becomes LU";
        EXPECT_EQ(checkProperty(time, "E<> P.G", &job), yes);
        ASSERT_TRUE(job->prefix);
        EXPECT_EQ(job->prefix->length(), 3);

        // The first checker recompiles, with its cost hook, after the second.
        EXPECT_EQ(checkProperty(depth, "E<> P.G", &job), yes);
        EXPECT_EQ(job->prefix->length(), 1);
        // The time clock is gone again: the global tables follow the checker that compiled last.
        EXPECT_EQ(ClockInfo::timeClock(), -1);
    }
}

TEST(ModelCheckerTest, DeadlockInConjunctionsIsJudgedBeforeTheCut)
{
    // The self-loop stays enabled from x = 7 to the invariant's bound and leaves x unchanged, so
    // no state is deadlocked.
    ParsedModel model("clock x;\nprocess P() {\nstate A { x <= 10 };\ninit A;\n"
                      "trans A -> A { guard x >= 7; };\n}\nsystem P;\n");
    for (int representation : {0, 1}) {
        Options options = makeOptions(representation);
        ModelChecker checker(&model.parsed, &options);
        // The expected no needs deadlock to be judged on the whole state: the part cut to x < 6
        // alone has no enabled edge and cannot reach 7.
        EXPECT_EQ(checkProperty(checker, "E<> x < 6 && deadlock"), no);
        EXPECT_EQ(checkProperty(checker, "A[] (x >= 6 || not deadlock)"), yes);
        EXPECT_EQ(checkProperty(checker, "A[] not deadlock"), yes);
        EXPECT_EQ(checkProperty(checker, "E<> deadlock"), no);
    }
    // B has no outgoing edge, so every run that takes A to B ends deadlocked there.
    ParsedModel stuck("clock x;\nprocess P() {\nstate A { x <= 10 }, B;\ninit A;\n"
                      "trans A -> B { guard x >= 7; };\n}\nsystem P;\n");
    Options options = makeOptions(1, 1);
    ModelChecker checker(&stuck.parsed, &options);
    JobHandle job;
    EXPECT_EQ(checkProperty(checker, "A[] not deadlock", &job), no);
    ASSERT_TRUE(job->prefix);
    EXPECT_EQ(replayedLocation(checker, job->prefix, job.get()), "B");
    // In A the edge to B is always reached before the invariant runs out, so A itself is never
    // deadlocked.
    EXPECT_EQ(checkProperty(checker, "E<> P.A && deadlock"), no);
}

// x - y < 3 is a difference constraint; x := 5 a non-zero clock assignment.
const char* const differences =
    "clock x, y;\n"
    "process P() {\n"
    "state A, B;\ninit A;\n"
    "trans A -> B { guard x - y < 3; assign x := 5; }, B -> A { guard y > 1; assign y := 0; };\n"
    "}\nsystem P;\n";

// One option combination that modelCheck must refuse for a property, with the SystemException text
// it throws.
struct OptionErrorCase {
    const char* name;
    const char* model;
    int representation;
    int trace;
    int extrapolation;
    const char* property;
    const char* message;
};

TEST(ModelCheckerTest, PropertiesThatDoNotFitTheOptions)
{
    const char* const plain = steps;
    // Each row uses one of these two named constants, so the pointer comparison below identifies
    // the LU rows.
    const char* const needDifference = "Need difference extrapolation for system with difference constraints";
    const char* const noLU = "Cannot use LU extrapolation for this property";
    const OptionErrorCase cases[] = {
        {"local extrapolation, differences", differences, 0, 0, 2, "E<> P.B", needDifference},
        {"LU extrapolation, differences", differences, 0, 0, 3, "E<> P.B", needDifference},
        {"unknown extrapolation, differences", differences, 0, 0, 7, "E<> P.B", needDifference},
        {"LU with deadlock", plain, 0, 0, 3, "A[] not deadlock", noLU},
        {"LU with deadlock deep inside", plain, 0, 0, 3, "E<> P.B && not (deadlock && x > 2)", noLU},
        {"LU with E[]", plain, 0, 0, 3, "E[] P.A", noLU},
        {"fastest trace with deadlock", plain, 0, 3, 0, "A[] not deadlock", noLU},
        {"fastest trace with A<>", plain, 0, 3, 0, "A<> P.B", noLU},
    };
    for (const OptionErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedModel model(c.model);
        Options options = makeOptions(c.representation, c.trace);
        // The extrapolation is overridden after makeOptions, so this value reaches the checker; 7
        // is outside the values the other tests use.
        options.extrapolation = c.extrapolation;
        ModelChecker checker(&model.parsed, &options);
        JobHandle job = makeJob(checker, c.property);
        try {
            checker.modelCheck(job.get());
            // Reached only if modelCheck returns normally.
            ADD_FAILURE() << "no exception";
        } catch (const SystemException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The refusal records no verdict; the job keeps only its RUNNING status.
        EXPECT_EQ(job->status(), RUNNING);
        if (c.message == noLU) {
            // After an LU refusal, a property that fits LU still gets its verdict from the same
            // checker.
            EXPECT_EQ(checkProperty(checker, "E<> P.A"), yes) << "the checker stays usable for what fits";
        }
    }

    ParsedModel model(steps);
    Options options = makeOptions(0, 3);
    // Fastest traces with extrapolation 2 are refused by the constructor itself, not by
    // modelCheck.
    options.extrapolation = 2;
    try {
        ModelChecker checker(&model.parsed, &options);
        ADD_FAILURE() << "no exception";
    } catch (const InvalidOptionsException& e) {
        EXPECT_STREQ(e.what(), "Must use LU normalisation for continous cost");
    }
    // The refused constructor leaves no active system and an empty clock table behind.
    EXPECT_EQ(VakoruSystem::getActive(), nullptr);
    EXPECT_EQ(ClockInfo::size(), 0) << "a refused checker leaves no tables";
}

// Whether the checker's "normalisation-filter" makes a stage of the role's
// class.
bool extrapolatesAs(const ModelChecker& checker, const char* role)
{
    std::unique_ptr<pipeline::Connectable> chosen(checker.getConfiguration().create("normalisation-filter"));
    std::unique_ptr<pipeline::Connectable> expected(checker.getConfiguration().create(role));
    // A role the configuration cannot create counts as not matching.
    if (!chosen || !expected)
        return false;
    const pipeline::Connectable& chosenStage = *chosen;
    const pipeline::Connectable& expectedStage = *expected;
    // typeid on the dereferenced stages compares their dynamic classes; on the pointers it would
    // compare only the static type.
    return typeid(chosenStage) == typeid(expectedStage);
}

TEST(ModelCheckerTest, ExtrapolationChoice)
{
    // Two clocks, so that a property can bring a difference constraint.
    ParsedModel model("clock x, y;\nprocess P() { state A { x <= 5 }, B; init A;\n"
                      "  trans A -> B { guard x >= 2; }; }\nsystem P;\n");
    // The roles whose stages the alias is compared against.
    const char* const lu = "lu-local-normalisation-filter";
    const char* const local = "local-normalisation-filter";
    const char* const difference = "difference-normalisation-filter";
    struct Case {
        int extrapolation;
        // Checked in turn by one checker; each moves the alias away from
        // where the one before left it, where the choice allows that.
        std::vector<std::pair<const char*, const char*>> checks;
    } cases[] = {
        {0,
         {{"E<> P.B", lu},
          {"E<> P.B && x - y < 1", difference},
          {"E[] P.A || P.B", local},
          {"E<> P.B && x - y < 1", difference},
          {"E<> P.B", lu},
          {"E<> P.B && deadlock", local},
          {"E<> P.B", lu}}},
        // Whatever the property, the same filter; the constructor's own
        // is the difference filter, which no check of these can move.
        {1, {{"E<> P.B", difference}, {"E[] P.A || P.B", difference}}},
        {7, {{"E<> P.B", difference}, {"E[] P.A || P.B", difference}}},
        {2, {{"E<> P.B", local}, {"E[] P.A || P.B", local}}},
        {3, {{"E<> P.B", lu}}},
    };
    // A fresh checker for each extrapolation value, so each case starts from the constructor's own
    // choice.
    for (const Case& c : cases) {
        Options options = makeOptions();
        options.extrapolation = c.extrapolation;
        // With extrapolation 0 the choice follows the property: a clock difference picks the
        // difference filter, deadlock or E[] the local filter, anything else LU.
        ModelChecker checker(&model.parsed, &options);
        for (const auto& [property, role] : c.checks) {
            SCOPED_TRACE(std::string(property) + " extrapolation " + std::to_string(c.extrapolation));
            EXPECT_EQ(checkProperty(checker, property), yes);
            EXPECT_TRUE(extrapolatesAs(checker, role));
        }
    }

    // A check that fails on the choice leaves the alias where the check
    // before put it.
    Options options = makeOptions();
    options.extrapolation = 3;
    ModelChecker checker(&model.parsed, &options);
    EXPECT_EQ(checkProperty(checker, "E<> P.B"), yes);
    EXPECT_THROW(checkProperty(checker, "E<> P.B && x - y < 1"), SystemException);
    EXPECT_TRUE(extrapolatesAs(checker, lu));
}

TEST(ModelCheckerTest, UnderApproximationWithDifferencesAndClockAssignments)
{
    ParsedModel model(differences);
    Options options = makeOptions(2);
    options.passedSize = 1 << 16;
    ModelChecker checker(&model.parsed, &options);
    // The model's x := 5 is a non-zero clock assignment, and its guard x - y < 3 a difference
    // constraint.
    EXPECT_TRUE(checker.hasClockAssignments());
    const char* const message = "Cannot use under-approximation for system with expressions over clock differences "
                                "and non-zero assignments to clocks.";

    // An error that returns still ends the check without a verdict.
    JobHandle job = makeJob(checker, "E<> P.B");
    // modelCheck returns normally and records the error in the job.
    checker.modelCheck(job.get());
    ASSERT_EQ(job->errors.size(), 1u);
    EXPECT_EQ(job->errors[0], message);
    // No verdict is appended after the error.
    EXPECT_EQ(job->statuses, std::vector<int>{RUNNING});
    EXPECT_FALSE(job->prefix);

    job = makeJob(checker, "A[] P.A || P.B");
    // With throwOnError the same error leaves modelCheck as a std::runtime_error.
    job->throwOnError = true;
    EXPECT_THROW(checker.modelCheck(job.get()), std::runtime_error);
    EXPECT_EQ(job->statuses, std::vector<int>{RUNNING});

    // Exact: over-approximated, as the differences may be extrapolated
    // wrongly after such an assignment.
    Options exact = makeOptions(0);
    ModelChecker checking(&model.parsed, &exact);
    // The expected maybe holds even for y > 100.
    EXPECT_EQ(checkProperty(checking, "E<> P.B"), maybe);
    EXPECT_EQ(checkProperty(checking, "E<> P.B && y > 100"), maybe);
}

TEST(ModelCheckerTest, UnsupportedStores)
{
    ParsedModel model(steps);
    struct Case {
        int representation;
        int order;
        const char* property;
        const char* message;
    } cases[] = {
        {4, 0, "E<> P.C", "Representation not supported"},
        {-1, 0, "E<> P.C", "Representation not supported"},
        {17, 0, "E<> P.C", "Representation not supported"},
        {4, 0, "E[] P.A", "Representation not supported"},
        {0, 3, "E<> P.C", "Order not supported"},
        {1, -1, "A[] v < 5", "Order not supported"},
        // The representation's upper limit first, then the order, then
        // the lower limit.
        {4, 3, "E<> P.C", "Representation not supported"},
        {-1, 3, "E<> P.C", "Order not supported"},
    };
    for (const Case& c : cases) {
        // Each row checks which representation or order is refused, and with which message.
        SCOPED_TRACE(c.message + std::string(" ") + std::to_string(c.representation) + " " + c.property);
        Options options = makeOptions(c.representation, 0, c.order);
        // The constructor accepts these values; only modelCheck throws the Bug.
        ModelChecker checker(&model.parsed, &options);
        // The meta variable exists exactly when bit 16 is set: -1 (all bits set) and 17 have it,
        // while 4 and 1 do not.
        EXPECT_EQ(VariableInfo::metas().findVariable("#passed mode") >= 0, (c.representation & 16) != 0);
        JobHandle job = makeJob(checker, c.property);
        try {
            checker.modelCheck(job.get());
            ADD_FAILURE() << "no exception";
        } catch (const Bug& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
