/*
 * Exercises a ModelChecker over its lifetime. Process-wide state follows whichever checker is
 * active: the clock, channel and variable tables, the CDD library, the reduction mode and
 * verbosity. So the tests alternate checkers and check that each use reinstalls that checker's own
 * model and settings. Other tests cover a model refused at construction, every store and search
 * order, and reuse of an earlier search, including after an exception. They also cover the job
 * progress stage and the successor and simulation calls. Models load through ParsedModel, and
 * verdicts, traces and progress reports are read from a RecordingJob.
 */
#include "tests/search/checker/CheckerFixture.h"

#include "base/Exceptions.h"
#include "cdd/levels.h"
#include "cdd/library.h"
#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "model/system/Transition.h"
#include "search/checker/CheckerExceptions.h"

#include <gtest/gtest.h>

#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"
#include "search/checker/JobProgressFilter.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/successor/ReductionMode.h"

#include <memory>
#include <new>

namespace {

// A reaches B once x is at least 2 and sets v to 1. B reaches C and sets v to 2, and C loops
// forever. So C with v == 2 is reachable and no deadlock occurs.
const char* const steps =
    "clock x;\nint v;\n"
    "process P() {\n"
    "state A { x <= 5 }, B, C;\ninit A;\n"
    "trans A -> B { guard x >= 2; assign v := 1; }, B -> C { assign v := 2; }, C -> C { };\n"
    "}\nsystem P;\n";

// Other tables: two clocks, a channel, two integers, two processes.
const char* const handshake =
    "clock y, z;\nchan c;\nint a, b;\n"
    "process S() {\nstate S0, S1;\ninit S0;\ntrans S0 -> S1 { guard y >= 1; sync c!; assign a := 1; };\n}\n"
    "process R() {\nstate R0 { z <= 4 }, R1;\ninit R0;\ntrans R0 -> R1 { sync c?; assign b := a + 1; };\n}\n"
    "system S, R;\n";

TEST(CheckerLifecycleTest, TwoCheckersUsedAlternately)
{
    ParsedModel first(steps);
    ParsedModel second(handshake);
    Options options = makeOptions(1, 1);
    ModelChecker one(&first.parsed, &options);
    ModelChecker other(&second.parsed, &options);
    // The last constructed checker is active, and the tables hold its model. ClockInfo counts one
    // more than the declared clocks: 3 for y and z here, 2 for x alone.
    EXPECT_EQ(VakoruSystem::getActive(), &other);
    EXPECT_EQ(ClockInfo::size(), 3);
    EXPECT_EQ(ChannelInfo::size(), 1);

    // Repeating the rounds shows that each switch, not only the first, gives a checker its own
    // tables back.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        JobHandle job;
        EXPECT_EQ(checkProperty(one, "E<> P.C && v == 2", &job), SATISFIED);
        EXPECT_EQ(VakoruSystem::getActive(), &one);
        // Checking with one makes it active again and reloads its tables, including the CDD
        // library's clock count.
        EXPECT_EQ(ClockInfo::size(), 2) << "only the first model's clocks";
        EXPECT_EQ(ChannelInfo::size(), 0);
        EXPECT_EQ(VariableInfo::integers().size(), 1);
        EXPECT_EQ(int(cdd_clock_count()), 2);
        ASSERT_TRUE(job->prefix);
        // The witness trace has length 2, matching the two steps A to B to C.
        EXPECT_EQ(job->prefix->length(), 2);
        EXPECT_EQ(checkProperty(one, "A[] not deadlock"), SATISFIED);

        EXPECT_EQ(checkProperty(other, "E<> R.R1 && b == 2 && z <= 4", &job), SATISFIED);
        EXPECT_EQ(VakoruSystem::getActive(), &other);
        EXPECT_EQ(ClockInfo::size(), 3);
        EXPECT_EQ(VariableInfo::integers().size(), 2);
        EXPECT_EQ(checkProperty(other, "E<> deadlock"), SATISFIED);
        // S can reach S1 only through the handshake, which moves R out of R0 at the same time, so
        // this combination is unreachable.
        EXPECT_EQ(checkProperty(other, "E<> S.S1 && R.R0"), NOT_SATISFIED);
    }


    // A state of the active model goes back to its pool before another
    // model compiles; afterwards the first model's states are new ones.
    GlobalState* initial = one.getInitialState();
    // Delaying lets x reach 2, so A to B is the single enabled step.
    initial->delay();
    std::list<CollectedSuccessor> out;
    one.getTransitions(initial, out);
    EXPECT_EQ(out.size(), 1u);
    for (CollectedSuccessor& entry : out)
        one.releaseState(entry.first);
    one.releaseState(initial);
    // After another checker becomes active, exploring from one must again give the same single
    // successor from its own model.
    ModelChecker third(&second.parsed, &options);
    initial = one.getInitialState();
    initial->delay();
    out.clear();
    one.getTransitions(initial, out);
    EXPECT_EQ(out.size(), 1u);
    for (CollectedSuccessor& entry : out)
        one.releaseState(entry.first);
    one.releaseState(initial);
}

TEST(CheckerLifecycleTest, AModelThatDoesNotFit)
{
    // Declares 254 clocks, c0 to c253, which ClockInfo counts as 255.
    std::string clocks = "clock c0";
    for (int i = 1; i < 254; ++i)
        clocks += ", c" + std::to_string(i);
    ParsedModel model(clocks + ";\nprocess P() {\nstate A;\ninit A;\n}\nsystem P;\n");
    Options plain = makeOptions();
    {
        ModelChecker fits(&model.parsed, &plain);
        EXPECT_EQ(ClockInfo::size(), 255);
    }
    // With trace 3 the constructor refuses the same model that plain options accepted.
    Options fastest = makeOptions(0, 3);
    try {
        ModelChecker refused(&model.parsed, &fastest);
        ADD_FAILURE() << "no exception";
    } catch (const SystemException& e) {
        EXPECT_STREQ(e.what(), "Cannot handle systems with more than 253 clocks when the time clock is added");
    }
    // A refused construction leaves nothing active: the tables are empty and the CDD library is
    // not initialised, and the check that follows still works.
    EXPECT_EQ(VakoruSystem::getActive(), nullptr);
    EXPECT_EQ(ClockInfo::size(), 0);
    EXPECT_FALSE(cdd_is_initialised());

    // Nothing left behind: another model checks as usual.
    ParsedModel other(steps);
    ModelChecker checker(&other.parsed, &plain);
    EXPECT_EQ(checkProperty(checker, "E<> P.C"), SATISFIED);
}

TEST(CheckerLifecycleTest, ProcessWideSettingsFollowTheActiveChecker)
{
    ParsedModel model(steps);
    // With representation 4, modelCheck throws Bug. Checker a is still used here for the settings
    // it installs: reduction 0, verbosity, and the #depth meta variable that trace 2 brings.
    Options broken = makeOptions(4, 2);
    broken.reduction = 0;
    broken.verbose = true;
    Options working = makeOptions(1, 0);
    working.reduction = 2;
    ModelChecker a(&model.parsed, &broken);
    ModelChecker b(&model.parsed, &working);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(checkProperty(b, "E<> P.C"), SATISFIED);
        EXPECT_EQ(getReductionMode(), 2);
        EXPECT_FALSE(isVerbose());
        // With trace 0, checker b has no #depth meta variable, and findVariable gives -1 for the
        // missing name.
        EXPECT_EQ(VariableInfo::metas().findVariable("#depth"), -1);

        JobHandle job = makeJob(a, "E<> P.C");
        // Even though its check fails, a is now active, so its reduction mode and verbosity are in
        // force.
        EXPECT_THROW(a.modelCheck(job.get()), Bug) << "a's representation 4 reaches the factory";
        EXPECT_EQ(getReductionMode(), 0);
        EXPECT_TRUE(isVerbose());
        GlobalState* initial = a.getInitialState();
        EXPECT_EQ(GlobalState::getCost(initial), 0);
        GlobalState* moved = initial->clone();
        moved->getMetas()->values()[VariableInfo::metas().findVariable("#depth")] = 4;
        // The cost is read from #depth, so setting it to 4 gives cost 4, while the initial state's
        // depth of 0 gave 0.
        EXPECT_EQ(GlobalState::getCost(moved), 4) << "the depth prices states for trace 2";
        a.releaseState(moved);
        a.releaseState(initial);
    }
    // Verbosity is process-wide and a left it on, so it is turned off here to keep later tests
    // quiet.
    setVerbose(false);
}

TEST(CheckerLifecycleTest, EveryStoreAndOrderDecides)
{
    ParsedModel model(steps);
    for (int representation : {0, 1, 2, 3})
        for (int order : {0, 1, 2})
            for (bool sweepLine : {false, true}) {
                SCOPED_TRACE(std::to_string(representation) + " " + std::to_string(order) + " " +
                             std::to_string(sweepLine));
                Options options = makeOptions(representation, 0, order);
                options.sweepLine = sweepLine;
                // Lowered from the default of 1 << 27 for each of the 24 checkers built here.
                options.passedSize = 1 << 16;
                ModelChecker checker(&model.parsed, &options);
                // Representation 3 answers MAYBE_SATISFIED for reachability, and 2 does so for the
                // invariant and the E[] property; 0 and 1 decide exactly. This holds in every
                // order, with and without the sweep line.
                EXPECT_EQ(checkProperty(checker, "E<> P.C && v == 2"),
                          representation == 3 ? MAYBE_SATISFIED : SATISFIED);
                EXPECT_EQ(checkProperty(checker, "A[] v != 3"), representation == 2 ? MAYBE_SATISFIED : SATISFIED);
                EXPECT_EQ(checkProperty(checker, "E[] P.A"), representation == 2 ? MAYBE_SATISFIED : NOT_SATISFIED);
            }
}

// A counter: 21 states in a row.
const char* const counter =
    "int i;\nprocess P() {\nstate A;\ninit A;\ntrans A -> A { guard i < 20; assign i := i + 1; };\n}\n"
    "system P;\n";

TEST(CheckerLifecycleTest, ReuseContinuesThePreviousSearch)
{
    ParsedModel model(counter);
    Options options = makeOptions();
    options.progress = true;
    int whole;
    {
        ModelChecker checker(&model.parsed, &options);
        JobHandle job;
        // i == 30 is never reached, so the search explores all 21 states; its report count is the
        // reference for a whole search.
        EXPECT_EQ(checkProperty(checker, "E<> i == 30", &job), NOT_SATISFIED);
        whole = job->reports;
        EXPECT_GE(whole, 20);
        // Without reuse every check starts afresh.
        EXPECT_EQ(checkProperty(checker, "E<> i == 30", &job), NOT_SATISFIED);
        EXPECT_FALSE(checker.isReused());
        // The same count again: without reuse, the second check explores everything anew.
        EXPECT_EQ(job->reports, whole);
    }

    options.reuse = true;
    ModelChecker checker(&model.parsed, &options);
    JobHandle job;
    // With reuse, this check stops early at i == 5, so it reports fewer than a whole search.
    EXPECT_EQ(checkProperty(checker, "E<> i == 5", &job), SATISFIED);
    EXPECT_FALSE(checker.isReused());
    const int part = job->reports;
    EXPECT_LT(part, whole);
    EXPECT_EQ(checkProperty(checker, "E<> i == 15", &job), SATISFIED);
    EXPECT_TRUE(checker.isReused());
    const int more = job->reports;
    EXPECT_EQ(checkProperty(checker, "E<> i == 30", &job), NOT_SATISFIED);
    EXPECT_TRUE(checker.isReused());
    // Each check continues where the previous one stopped, so the three counts add up to one full
    // search.
    EXPECT_EQ(part + more + job->reports, whole) << "no state explored twice";
    EXPECT_EQ(checkProperty(checker, "E<> i == 3", &job), SATISFIED) << "found among the stored states";
    // Zero reports: i == 3 is among the stored states, so no new state is explored.
    EXPECT_EQ(job->reports, 0);
    EXPECT_EQ(checkProperty(checker, "A[] i <= 20", &job), SATISFIED);
    EXPECT_TRUE(checker.isReused());
    EXPECT_EQ(job->reports, 0);

    // Other bounds (a clock constant) or another kind of property: afresh.
    ParsedModel timed("clock x;\nint i;\nprocess P() {\nstate A;\ninit A;\n"
                      "trans A -> A { guard i < 20; assign i := i + 1, x := 0; };\n}\nsystem P;\n");
    ModelChecker clocked(&timed.parsed, &options);
    EXPECT_EQ(checkProperty(clocked, "E<> i == 30", &job), NOT_SATISFIED);
    // The constant 2 in x > 2 changes the clock bounds, so this check starts afresh; repeating it
    // with equal bounds is reused.
    EXPECT_EQ(checkProperty(clocked, "E<> i == 30 && x > 2", &job), NOT_SATISFIED);
    EXPECT_FALSE(clocked.isReused());
    EXPECT_EQ(checkProperty(clocked, "E<> i == 30 && x > 2", &job), NOT_SATISFIED);
    EXPECT_TRUE(clocked.isReused());
    EXPECT_EQ(checkProperty(clocked, "E<> i == 30 && deadlock", &job), NOT_SATISFIED);
    EXPECT_FALSE(clocked.isReused()) << "deadlock forbids LU: another extrapolation";
}

TEST(CheckerLifecycleTest, AllPropertiesShareTheirBounds)
{
    ParsedModel timed("clock x;\nint i;\nprocess P() {\nstate A;\ninit A;\n"
                      "trans A -> A { guard i < 20; assign i := i + 1, x := 0; };\n}\nsystem P;\n");
    Options options = makeOptions();
    options.reuse = true;
    options.progress = true;
    ModelChecker checker(&timed.parsed, &options);
    JobHandle found = makeJob(checker, "E<> i == 5");
    JobHandle timedOut = makeJob(checker, "E<> i == 30 && x > 2");
    JobHandle invariant = makeJob(checker, "A[] i <= 20");
    // modelCheckAll gives its properties shared bounds, so the second and third continue the
    // first's search.
    checker.modelCheckAll({found.get(), timedOut.get(), invariant.get()});
    EXPECT_EQ(found->status(), SATISFIED);
    EXPECT_EQ(timedOut->status(), NOT_SATISFIED);
    EXPECT_EQ(invariant->status(), SATISFIED);
    EXPECT_TRUE(checker.isReused());
    EXPECT_EQ(invariant->reports, 0) << "the third continues the second's finished search";

    // Each with its own bounds, the second starts afresh.
    found = makeJob(checker, "E<> i == 5");
    timedOut = makeJob(checker, "E<> i == 30 && x > 2");
    checker.modelCheck(found.get());
    checker.modelCheck(timedOut.get());
    // Checked one at a time, the first has no clock constant and the second has x > 2, so the
    // bounds differ and the second is not reused.
    EXPECT_FALSE(checker.isReused());
}

TEST(CheckerLifecycleTest, JobProgressCountsSuccessors)
{
    // Counts the successors the progress stage passes on, accepting each one.
    struct Pass : pipeline::Sink<Succ> {
        bool put(Succ*) override
        {
            ++passed;
            return true;
        }
        int passed = 0;
    } next;
    ParsedModel model(steps);
    Options options = makeOptions();
    ModelChecker checker(&model.parsed, &options);
    JobHandle job = makeJob(checker, "E<> P.C");
    std::vector<int> counts;
    job->onReport = [&counts](int states) { counts.push_back(states); };
    std::unique_ptr<PassedWaitingList> list(createSimplePassedWaitingList(0, 0));

    std::unique_ptr<pipeline::Connectable> made(createJobProgressFilter());
    auto& stage = dynamic_cast<JobProgressFilter&>(*made);
    stage.connect(&next);
    stage.setProperty(option::JOB, job.get());
    stage.setProperty(option::PWLIST, list.get());
    // Null pointers are used because the test reads only the report counts and next.passed.
    Succ pair{nullptr, nullptr};
    stage.start();
    stage.put(&pair);
    stage.put(&pair);
    stage.start();
    stage.put(&pair);
    // start resets the count: two puts report 1 and 2, then one put after the second start reports
    // 1. Every put is passed on, giving 3.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(next.passed, 3);
}

// A job whose progress report runs out of memory at the fourth successor.
JobHandle failingJob(ModelChecker& checker, const std::string& property)
{
    JobHandle job = makeJob(checker, property);
    // Throwing from the progress callback at the fourth report breaks off the search from inside
    // the job.
    job->onReport = [](int states) {
        if (states == 4)
            throw std::bad_alloc();
    };
    return job;
}

TEST(CheckerLifecycleTest, AfterAnExceptionTheNextCheckStartsAfresh)
{
    ParsedModel model(counter);
    Options options = makeOptions();
    options.progress = true;
    int whole;
    {
        ModelChecker checker(&model.parsed, &options);
        JobHandle job = failingJob(checker, "E<> i == 30");
        EXPECT_THROW(checker.modelCheck(job.get()), std::bad_alloc);
        // Only RUNNING was recorded, because the exception left modelCheck before a verdict was
        // set.
        EXPECT_EQ(job->statuses, std::vector<int>{RUNNING});
        // This check runs to the end, so its report count is the full search that the reuse case
        // is measured against.
        EXPECT_EQ(checkProperty(checker, "E<> i == 30", &job), NOT_SATISFIED);
        whole = job->reports;
    }

    // With reuse: the search broken off is not continued.
    options.reuse = true;
    ModelChecker checker(&model.parsed, &options);
    JobHandle job = failingJob(checker, "E<> i == 30");
    EXPECT_THROW(checker.modelCheck(job.get()), std::bad_alloc);
    EXPECT_EQ(checkProperty(checker, "E<> i == 30", &job), NOT_SATISFIED);
    // The broken-off search is discarded: this check is not reused and reports as many states as a
    // full search.
    EXPECT_FALSE(checker.isReused());
    EXPECT_EQ(job->reports, whole);
    EXPECT_EQ(checkProperty(checker, "E<> i == 20", &job), SATISFIED);
    EXPECT_TRUE(checker.isReused()) << "a search that ended normally is";
}

// The state with every clock zero, as the initial state before any delay.
TEST(CheckerLifecycleTest, TransitionsOfAState)
{
    // The four steps from A test each kind of guard. B and E need clock values that the zone x = 0
    // lacks, D needs v == 0 while v starts at 1, and C has only a guard on v.
    ParsedModel model("clock x;\nint v = 1;\nprocess P() {\nstate A, B, C, D, E { x <= 1 };\ninit A;\n"
                      "trans A -> B { guard v == 1 && x > 3; }, A -> C { guard v == 1; }, "
                      "A -> D { guard v == 0; }, A -> E { guard x >= 2; };\n}\nsystem P;\n");
    Options options = makeOptions();
    ModelChecker checker(&model.parsed, &options);

    GlobalState* initial = checker.getInitialState();
    std::list<CollectedSuccessor> out;
    checker.getTransitions(initial, out);
    ASSERT_EQ(out.size(), 1u) << "x > 3 and x >= 2 are empty on the zone x = 0";
    ASSERT_EQ(out.front().second.size(), 1u);
    EXPECT_EQ(out.front().second[0]->getTarget()->getName(), "C");
    // Each entry's state is the source constrained by the guard, not the target. For C, which has
    // no clock guard, it equals the initial state.
    EXPECT_TRUE(out.front().first->equals(initial));
    for (CollectedSuccessor& entry : out)
        checker.releaseState(entry.first);
    out.clear();

    GlobalState* delayed = initial->clone();
    delayed->delay();
    checker.getTransitions(delayed, out);
    // After the delay three entries come back: first B, with its state cut by the guard, then C,
    // with the state unchanged.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out.front().second[0]->getTarget()->getName(), "B");
    // bound(0, 1) holds the constraint 0 - x < -3, so negating its constant gives 3.
    EXPECT_EQ(-dbm_bound_constant(out.front().first->getZone()->bound(0, 1)), 3) << "cut to x > 3";
    EXPECT_EQ((++out.begin())->second[0]->getTarget()->getName(), "C");
    EXPECT_TRUE((++out.begin())->first->equals(delayed));
    for (CollectedSuccessor& entry : out)
        checker.releaseState(entry.first);

    // The successor along a step, and none where the step is not enabled.
    const Transition* toB[] = {out.front().second[0], nullptr};
    base::Handle<Trace> step = new OneStepTrace(toB);
    GlobalState* successor = checker.getSuccessor(delayed, step);
    ASSERT_TRUE(successor);
    EXPECT_EQ(successor->getLocation(0)->getName(), "B");
    checker.releaseState(successor);
    // Index 3 of the process's transitions is A to E, as the next assertion checks.
    const Transition* toE[] = {checker.getSystem()->getProcess(0)->getTransitions()[3].get(), nullptr};
    ASSERT_EQ(toE[0]->getTarget()->getName(), "E");
    step = new OneStepTrace(toE);
    EXPECT_EQ(checker.getSuccessor(initial, step), nullptr) << "x >= 2 leaves nothing of x <= 1";

    std::list<GlobalState*> visited;
    step = new OneStepTrace(toB);
    // simulate fills visited with the start state and each state along the trace, here delayed and
    // then B, and the caller releases them all.
    checker.simulate(delayed, step, visited);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited.back()->getLocation(0)->getName(), "B");
    for (GlobalState* state : visited)
        checker.releaseState(state);
    // delayed and initial were made in this test, and each needs its own release.
    checker.releaseState(delayed);
    checker.releaseState(initial);
}

} // namespace
