/*
 * Tests the stages that turn one state into every combination of edges that can fire together,
 * each paired with a state. NewTransitionFilter is checked for its order over internal, binary and
 * broadcast edges and committed locations, and for which guards it evaluates. Further checks cover
 * giving copies to every transition but the last, cost pruning, and skipping edges whose
 * synchronisation cannot be evaluated. It is also tested under reentrant calls, after a downstream
 * exception and with thousands of channels. RandomTransitionFilter's shuffle is traced against
 * std::rand, also in a child process, and PrioritisedTransition is shown to take its priority from
 * the first edge's channel.
 */
#include "StageTestModel.h"

#include "tests/model/CompiledModel.h"

#include "search/FilterConfiguration.h"
#include "search/StageRoles.h"
#include "search/successor/TransitionFilter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>

namespace {

// Channels: 1 binary "a", 2 broadcast "b", 3 binary "c", 4 urgent binary
// "u". Integers: 0 is 3 (true), 1 is 0 (false).
class TransitionFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTables();
        ClockInfo::addClock("t(0)");
        ClockInfo::addClock("x");
        // yes starts at 3 and no at 0, so the guard IntegerValue(0) reads as true and
        // IntegerValue(1) as false.
        VariableInfo::integers().addVariable("yes", 0, 10, 3);
        VariableInfo::integers().addVariable("no", 0, 10, 0);
        ChannelInfo::addChannel(false, false, "a", 0);
        ChannelInfo::addChannel(false, true, "b", 0);
        ChannelInfo::addChannel(false, false, "c", 0);
        // The first argument of addChannel marks an urgent channel, the second a broadcast one,
        // and the last is the channel's priority, 0 here.
        ChannelInfo::addChannel(true, false, "u", 0);
    }
    void TearDown() override { clearTables(); }

    // The transitions of the model's state at `locations`, by edge names.
    static std::vector<std::string> enumerate(NamedModel& model, const std::vector<int>& locations,
                                              AbstractTransitionFilter* stage = nullptr)
    {
        // A stage passed in is used and left to the caller, so its counters can be read
        // afterwards. Otherwise one is made and owned here.
        std::unique_ptr<AbstractTransitionFilter> own;
        if (!stage) {
            own.reset(new NewTransitionFilter);
            stage = own.get();
        }
        System& system = *model.system;
        SuccRecorder recorder(model);
        stage->setProperty(option::SYSTEM, &system);
        stage->start();
        stage->connect(&recorder);
        // Every enumeration is expected to answer true.
        EXPECT_TRUE(stage->put(model.stateAt(locations)));
        return recorder.edges;
    }

    using Strings = std::vector<std::string>;
};

// Channel numbers in registration order, starting at 1. An edge's synchronisation is the number
// for sending and its negation for receiving.
const int a = 1, b = 2, c = 3, u = 4;

// prefix followed by the number.
std::string numbered(const char* prefix, int number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

TEST_F(TransitionFilterTest, OrderOfEdgeCombinations)
{
    struct Case {
        const char* name;
        std::vector<ProcessSpec> processes;
        std::function<void(NamedModel&)> edges;
        std::vector<int> at;
        std::vector<std::string> expected;
    } cases[] = {
        {"internal edges first, then channel by channel, binary and broadcast interleaved",
         {{"P", {"A"}}, {"Q", {"A"}}, {"R", {"A"}}},
         [](NamedModel& m) {
             // Expected order: internal edges in process order, then channel a (1), b (2) and c
             // (3), whatever order the edges were declared in. Each combination lists the sender
             // first.
             m.named("P.c!", 0, 0, 0, c);
             m.named("P.tau", 0, 0, 0);
             m.named("P.b!", 0, 0, 0, b);
             m.named("Q.a?", 1, 0, 0, -a);
             m.named("Q.tau", 1, 0, 0);
             m.named("R.c?", 2, 0, 0, -c);
             m.named("R.a!", 2, 0, 0, a);
             m.named("R.b?", 2, 0, 0, -b);
         },
         {0, 0, 0},
         {"P.tau", "Q.tau", "R.a! Q.a?", "P.b! R.b?", "P.c! R.c?"}},
        {"only the current locations' edges",
         {{"P", {"A", "B"}}, {"Q", {"A"}}},
         [](NamedModel& m) {
             // Only edges leaving P's location B and Q's A appear; P.A leaves A.
             m.named("P.A", 0, 0, 1);
             m.named("P.B", 0, 1, 0);
             m.named("P.B.a!", 0, 1, 0, a);
             m.named("Q.a?", 1, 0, 0, -a);
         },
         {1, 0},
         {"P.B", "P.B.a! Q.a?"}},
        {"binary pairs sender-major",
         {{"P", {"A"}}, {"Q", {"A"}}, {"R", {"A"}}},
         [](NamedModel& m) {
             // Every receiver is paired with the first sender before the second sender is taken.
             m.named("P.a!1", 0, 0, 0, a);
             m.named("Q.a?", 1, 0, 0, -a);
             m.named("P.a!2", 0, 0, 0, a);
             m.named("R.a?", 2, 0, 0, -a);
         },
         {0, 0, 0},
         {"P.a!1 Q.a?", "P.a!1 R.a?", "P.a!2 Q.a?", "P.a!2 R.a?"}},
        {"a process is never paired with itself",
         {{"P", {"A"}}, {"Q", {"A"}}},
         [](NamedModel& m) {
             // P.a? cannot receive from P.a!, and Q's own c! and c? never pair, leaving one
             // combination.
             m.named("P.a!", 0, 0, 0, a);
             m.named("P.a?", 0, 0, 0, -a);
             m.named("Q.a?", 1, 0, 0, -a);
             m.named("Q.c!", 1, 0, 0, c);
             m.named("Q.c?", 1, 0, 0, -c);
         },
         {0, 0},
         {"P.a! Q.a?"}},
        {"receivers with a false guard: the last takes the free place",
         {{"S", {"A"}}, {"R", {"A"}}},
         [](NamedModel& m) {
             // r2's guard reads no, which is 0. The list r1 r2 r3 r4 loses r2 by moving the last
             // entry, r4, into its place, giving r1 r4 r3.
             m.named("s", 0, 0, 0, a);
             m.named("r1", 1, 0, 0, -a);
             m.named("r2", 1, 0, 0, -a, new IntegerValue(1));
             m.named("r3", 1, 0, 0, -a);
             m.named("r4", 1, 0, 0, -a);
         },
         {0, 0},
         {"s r1", "s r4", "s r3"}},
        {"senders are filtered the same way",
         {{"S", {"A"}}, {"R", {"A"}}},
         [](NamedModel& m) {
             // The same compaction applies to senders: s1 is false and s3 moves into its place,
             // giving s3 then s2.
             m.named("s1", 0, 0, 0, a, new IntegerValue(1));
             m.named("s2", 0, 0, 0, a);
             m.named("s3", 0, 0, 0, a);
             m.named("r", 1, 0, 0, -a);
         },
         {0, 0},
         {"s3 r", "s2 r"}},
        {"a broadcast without receivers",
         {{"S", {"A"}}, {"R", {"A"}}},
         [](NamedModel& m) {
             // A broadcast sender is enabled even when no receiver is.
             m.named("s", 0, 0, 0, b);
             m.named("r", 1, 0, 0, -b, new IntegerValue(1));
         },
         {0, 0},
         {"s"}},
        {"a broadcast takes one receiver of every other process",
         {{"S", {"A"}}, {"P1", {"A"}}, {"P2", {"A"}}},
         [](NamedModel& m) {
             // own is in the sender's process and is left out. P1's two receivers each combine
             // with P2's single one.
             m.named("s", 0, 0, 0, b);
             m.named("own", 0, 0, 0, -b);
             m.named("a", 1, 0, 0, -b);
             m.named("c", 2, 0, 0, -b);
             m.named("b", 1, 0, 0, -b);
         },
         {0, 0, 0},
         {"s a c", "s b c"}},
        {"broadcast combinations in odometer order, the lowest process fastest",
         {{"P0", {"A"}}, {"S", {"A"}}, {"P2", {"A"}}, {"P3", {"A"}}},
         [](NamedModel& m) {
             // Receivers per process: P0 has a and b, P2 has c, and P3 has d then e in declaration
             // order. P0's choice changes fastest and P3's slowest, giving four combinations.
             m.named("d", 3, 0, 0, -b);
             m.named("a", 0, 0, 0, -b);
             m.named("b", 0, 0, 0, -b);
             m.named("s", 1, 0, 0, b);
             m.named("c", 2, 0, 0, -b);
             m.named("e", 3, 0, 0, -b);
         },
         {0, 0, 0, 0},
         {"s a c d", "s b c d", "s a c e", "s b c e"}},
        {"every broadcast sender in turn, each leaving out its own process",
         {{"P", {"A"}}, {"Q", {"A"}}},
         [](NamedModel& m) {
             // Each process sends once and receives from the other; neither receives its own
             // broadcast.
             m.named("P.b!", 0, 0, 0, b);
             m.named("P.b?", 0, 0, 0, -b);
             m.named("Q.b!", 1, 0, 0, b);
             m.named("Q.b?", 1, 0, 0, -b);
         },
         {0, 0},
         {"P.b! Q.b?", "Q.b! P.b?"}},
        {"a committed process: only transitions that move a committed process",
         {{"C", {"A:c"}}, {"P", {"A"}}, {"Q", {"A"}}},
         [](NamedModel& m) {
             // C is committed, so only transitions that move C are kept: C.tau, P.a! with C.a?,
             // and the broadcast P.b!, whose receivers include C.b?. P.tau, P.a! with Q.a?, and
             // Q.c! with P.c? are left out.
             m.named("C.tau", 0, 0, 0);
             m.named("P.tau", 1, 0, 0);
             m.named("P.a!", 1, 0, 0, a);
             m.named("Q.a?", 2, 0, 0, -a);
             m.named("C.a?", 0, 0, 0, -a);
             m.named("P.b!", 1, 0, 0, b);
             m.named("Q.b?", 2, 0, 0, -b);
             m.named("C.b?", 0, 0, 0, -b);
             m.named("Q.c!", 2, 0, 0, c);
             m.named("P.c?", 1, 0, 0, -c);
         },
         {0, 0, 0},
         {"C.tau", "P.a! C.a?", "P.b! C.b? Q.b?"}},
        {"a committed broadcast sender; an uncommitted one alone is not enough",
         {{"C", {"A:c", "B"}}, {"P", {"A"}}},
         [](NamedModel& m) {
             // C.b! moves the committed C. P.b! has no receiver in C, so it does not move C and is
             // dropped.
             m.named("C.b!", 0, 0, 0, b);
             m.named("P.b?", 1, 0, 0, -b);
             m.named("P.b!", 1, 0, 0, b);
         },
         {0, 0},
         {"C.b! P.b?"}},
        {"urgent channels enumerate like the others",
         {{"P", {"A"}}, {"Q", {"A"}}},
         [](NamedModel& m) {
             // u is registered as urgent, yet it enumerates as a plain binary pair.
             m.named("P.u!", 0, 0, 0, u);
             m.named("Q.u?", 1, 0, 0, -u);
         },
         {0, 0},
         {"P.u! Q.u?"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NamedModel model(test.processes);
        test.edges(model);
        model.finish();
        EXPECT_EQ(enumerate(model, test.at), test.expected);
    }
}

TEST_F(TransitionFilterTest, GuardsOfSynchronisingEdgesOnlyWhenTheChannelHasAPartner)
{
    // The guards below increment these each time they are evaluated.
    int senderGuards = 0;
    int receiverGuards = 0;
    // Expected evaluation counts: a sender's guard runs only once a receiver on its channel is
    // enabled, and a receiver's guard only when its channel has a sender.
    struct Case {
        const char* name;
        int receiverSync;
        bool receiverGuard;
        int sendersEvaluated;
        int receiversEvaluated;
    } cases[] = {
        {"no receiver at all", 0, true, 0, 0},
        {"every receiver's guard is false", -a, false, 0, 1},
        {"a receiver on another channel without senders", -c, true, 0, 0},
        {"an enabled receiver", -a, true, 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        senderGuards = receiverGuards = 0;
        NamedModel model({{"P", {"A"}}, {"Q", {"A"}}});
        model.named("s", 0, 0, 0, a, new IntegerValue(0, &senderGuards));
        if (test.receiverSync != 0)
            model.named("r", 1, 0, 0, test.receiverSync, new IntegerValue(test.receiverGuard ? 0 : 1, &receiverGuards));
        model.finish();
        enumerate(model, {0, 0});
        EXPECT_EQ(senderGuards, test.sendersEvaluated);
        EXPECT_EQ(receiverGuards, test.receiversEvaluated);
    }
}

TEST_F(TransitionFilterTest, TheLastTransitionTakesTheStateAndTheOthersCopies)
{
    NamedModel model({{"P", {"A", "B"}}, {"Q", {"A"}}});
    model.named("one", 0, 0, 1);
    model.named("two", 0, 0, 0);
    model.named("three", 1, 0, 0);
    System& system = model.finish();

    NewTransitionFilter stage;
    SuccRecorder recorder(model, true);
    stage.setProperty(option::SYSTEM, &system);
    stage.start();
    stage.connect(&recorder);
    GlobalState* source = model.stateAt({0, 0});
    source->getVariables()[0] = 7;
    // The integer and the trace id mark the source, so the copies can be compared with it.
    source->setTraceId(5);
    EXPECT_TRUE(stage.put(source));

    ASSERT_EQ(recorder.edges, (Strings{"one", "two", "three"}));
    // The first two transitions get fresh copies, distinct from each other, and the last gets the
    // source itself.
    EXPECT_NE(recorder.states[0], source);
    EXPECT_NE(recorder.states[1], source);
    EXPECT_NE(recorder.states[0], recorder.states[1]);
    EXPECT_EQ(recorder.states[2], source);
    for (GlobalState* state : recorder.states) {
        EXPECT_TRUE(state->equals(source));
        EXPECT_EQ(state->getTraceId(), 5);
    }

    // A state without transitions goes back to the pool; true all the same.
    NamedModel empty(std::vector<ProcessSpec>{{"P", {"A"}}});
    System& emptySystem = empty.finish();
    NewTransitionFilter quiet;
    SuccRecorder none(empty);
    quiet.setProperty(option::SYSTEM, &emptySystem);
    quiet.start();
    quiet.connect(&none);
    GlobalState* alone = empty.stateAt({0});
    EXPECT_TRUE(quiet.put(alone));
    EXPECT_TRUE(none.edges.empty());
    EXPECT_TRUE(releasedLast(emptySystem, alone));
}

TEST_F(TransitionFilterTest, CostPruning)
{
    NamedModel model(std::vector<ProcessSpec>{{"P", {"A"}}});
    model.named("tau", 0, 0, 0);
    System& system = model.finish();
    NewTransitionFilter stage;
    SuccRecorder recorder(model);
    GlobalState::CostFunction cost = [](const GlobalState* state) { return state->getIntegers()->values()[0]; };
    stage.setProperty(option::SYSTEM, &system);
    stage.setProperty(option::PRUNING, reinterpret_cast<void*>(cost));
    stage.start();
    stage.connect(&recorder);
    // Before MINCOST is set, the bound is the class's initial value.
    EXPECT_EQ(stage.getCostBound(), AbstractTransitionFilter::initialCostBound);

    // The cost is the first integer, 3: at or above the bound, nothing.
    for (int bound : {5, 4, 3, 2}) {
        // The bound is read at once: getCostBound gives 2 below, although the loop variable no
        // longer exists by then.
        stage.setProperty(option::MINCOST, &bound);
        GlobalState* state = model.stateAt({0});
        stage.put(state);
        // Bounds 3 and 2 are at or below the cost of 3, so the state is pruned and goes back to
        // the pool. Bounds 5 and 4 let tau through, hence the two entries below.
        if (bound <= 3) {
            EXPECT_TRUE(releasedLast(system, state)) << bound;
        }
    }
    EXPECT_EQ(recorder.edges, (Strings{"tau", "tau"}));

    // A copied key text is no key.
    std::string copy = option::MINCOST;
    int low = 0;
    stage.setProperty(copy.c_str(), &low);
    // The bound stays at 2 from the last loop pass.
    EXPECT_EQ(stage.getCostBound(), 2);
}

TEST_F(TransitionFilterTest, SynchronisationsThatCannotBeEvaluatedSkipTheirEdge)
{
    struct Case {
        const char* name;
        // Replaces the edge's synchronisation with one that names no usable channel: a failing
        // expression, 5 or -5 beyond the four channels, INT_MIN, or 0.
        std::function<void(Transition*)> spoil;
        const char* message;
    } cases[] = {
        {"evaluation fails", [](Transition* e) { e->setSynchronisation(new Failing(), {a}, "a[1/0]!"); },
         "Cannot evaluate synchronisation: Division by zero at line 7\n"},
        {"beyond the last channel", [](Transition* e) { e->setSynchronisation(new Constant(5), {a}, "z!"); },
         "Cannot evaluate synchronisation: Synchronisation value 5 names no channel\n"},
        {"beyond the last channel, receiving", [](Transition* e) { e->setSynchronisation(new Constant(-5), {-a}, "z?"); },
         "Cannot evaluate synchronisation: Synchronisation value -5 names no channel\n"},
        {"the least int", [](Transition* e) { e->setSynchronisation(new Constant(INT_MIN), {-a}, "z?"); },
         "Cannot evaluate synchronisation: Synchronisation value -2147483648 names no channel\n"},
        {"no channel where one is expected", [](Transition* e) { e->setSynchronisation(new Constant(0), {a}, "a!"); },
         "Cannot evaluate synchronisation: Synchronisation value 0 names no channel\n"},
    };
    for (const Case& test : cases) {
        for (bool verbose : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (verbose ? ", verbose" : ""));
            NamedModel model({{"P", {"A"}}, {"Q", {"A"}}});
            model.named("P.tau", 0, 0, 0);
            // The spoiled edge lies between P.tau and a good sender, so skipping it must leave
            // both of those intact.
            test.spoil(model.named("bad", 0, 0, 0, a));
            model.named("P.a!", 0, 0, 0, a);
            model.named("Q.a?", 1, 0, 0, -a);
            model.named("Q.tau", 1, 0, 0);
            model.finish();
            setVerbose(verbose);
            ErrorCapture errors;
            // Only the bad edge is lost, and the message is printed in verbose mode alone.
            EXPECT_EQ(enumerate(model, {0, 0}), (Strings{"P.tau", "Q.tau", "P.a! Q.a?"}));
            EXPECT_EQ(errors.text(), verbose ? test.message : "");
        }
    }
}

// Puts every pair into `inner` the first time, then records as usual.
class ReenteringRecorder : public SuccRecorder {
public:
    ReenteringRecorder(const NamedModel& model, std::function<void()> inner)
        : SuccRecorder(model), inner_(std::move(inner))
    {
    }
    bool put(Succ* pair) override
    {
        // inner runs once, right after the first pair is recorded, so the nested call happens
        // while the stage is still inside its outer put.
        bool first = edges.empty();
        SuccRecorder::put(pair);
        if (first)
            inner_();
        // Always answers true, so enumeration never stops early.
        return true;
    }

private:
    std::function<void()> inner_;
};

TEST_F(TransitionFilterTest, NestedCallsHaveScratchOfTheirOwn)
{
    NamedModel model({{"P", {"A", "B"}}, {"Q", {"A"}}});
    model.named("P.tau", 0, 0, 0);
    model.named("P.a!", 0, 0, 0, a);
    model.named("P.b!", 0, 0, 0, b);
    model.named("Q.a?", 1, 0, 0, -a);
    model.named("Q.b?", 1, 0, 0, -b);
    model.named("P.B.c!", 0, 1, 0, c);
    model.named("Q.c?", 1, 0, 0, -c);
    System& system = model.finish();

    NewTransitionFilter stage;
    // The first pair (P.tau) reaches the sink when the second transition is
    // found; the sink then enumerates another state in the same stage.
    ReenteringRecorder recorder(model, [&] { stage.put(model.stateAt({1, 0})); });
    stage.setProperty(option::SYSTEM, &system);
    stage.start();
    stage.connect(&recorder);
    stage.put(model.stateAt({0, 0}));
    // The nested state's pair P.B.c! Q.c? lands between the outer P.tau and the rest, and the
    // outer enumeration then carries on unchanged.
    EXPECT_EQ(recorder.edges, (Strings{"P.tau", "P.B.c! Q.c?", "P.a! Q.a?", "P.b! Q.b?"}));
}

// Throws Bug at the n-th pair it receives (from 1).
class ThrowingRecorder : public SuccRecorder {
public:
    ThrowingRecorder(const NamedModel& model, int n) : SuccRecorder(model), n_(n) {}
    bool put(Succ* pair) override
    {
        // n_ counts down once per pair. At zero, the pair's state is released here because it
        // never reaches the recorder, and Bug is thrown into the stage.
        if (--n_ == 0) {
            pair->first->release();
            throw Bug("downstream");
        }
        return SuccRecorder::put(pair);
    }

private:
    int n_;
};

TEST_F(TransitionFilterTest, AnExceptionFromDownstreamLeavesNoStaleScratchAndNoStateOut)
{
    NamedModel model({{"P", {"A"}}, {"Q", {"A"}}, {"R", {"A"}}});
    model.named("P.a!", 0, 0, 0, a);
    model.named("P.b!", 0, 0, 0, b);
    model.named("Q.a?", 1, 0, 0, -a);
    model.named("Q.b?", 1, 0, 0, -b);
    model.named("R.b?", 2, 0, 0, -b);
    model.named("R.b?2", 2, 0, 0, -b);
    System& system = model.finish();
    // The exception comes at the first, second and third of the three pairs in turn.
    for (int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        NewTransitionFilter stage;
        ThrowingRecorder thrower(model, at);
        stage.setProperty(option::SYSTEM, &system);
        stage.start();
        stage.connect(&thrower);
        GlobalState* start = model.stateAt({0, 0, 0});
        // held includes start, which was just taken from the pool. One fewer after the throw means
        // start and every copy the stage made are back in the pool.
        const size_t held = system.getStatesInUse();
        EXPECT_THROW(stage.put(start), Bug);
        EXPECT_EQ(system.getStatesInUse(), held - 1) << "every state back in the pool";

        SuccRecorder recorder(model);
        // The same stage, reconnected, enumerates again as if nothing had happened.
        stage.connect(&recorder);
        stage.put(model.stateAt({0, 0, 0}));
        // b has two receivers in R, so P.b! Q.b? pairs with each of them.
        EXPECT_EQ(recorder.edges, (Strings{"P.a! Q.a?", "P.b! Q.b? R.b?", "P.b! Q.b? R.b?2"}));
    }
}

TEST_F(TransitionFilterTest, ThousandsOfChannelsAndEdges)
{
    // Every edge of P sends on its own channel, Q receives on every one.
    const int channels = 3000;
    // Drops the fixture's four channels so the 3000 here are numbered 1 to 3000. Channels 2, 4, 6
    // and so on are broadcast.
    ChannelInfo::clear();
    for (int k = 0; k < channels; ++k)
        ChannelInfo::addChannel(false, k % 2 == 1, numbered("c", k), 0);
    NamedModel model({{"P", {"A"}}, {"Q", {"A"}}});
    // P's senders are declared from the highest channel down, yet the output follows channel
    // order.
    for (int k = channels; k >= 1; --k)
        model.named(numbered("s", k), 0, 0, 0, k);
    for (int k = 1; k <= channels; ++k)
        model.named(numbered("r", k), 1, 0, 0, -k);
    model.finish();
    NewTransitionFilter stage;
    std::vector<std::string> edges = enumerate(model, {0, 0}, &stage);
    // The stage's tables hold one slot per channel and room for all 6000 edges. P's location has
    // the most edges, 3000.
    EXPECT_EQ(stage.getChannelCount(), unsigned(channels));
    EXPECT_EQ(stage.getEdgeCapacity(), unsigned(2 * channels));
    EXPECT_EQ(stage.getMaxOutDegree(), unsigned(channels));
    ASSERT_EQ(edges.size(), size_t(channels));
    for (int k = 1; k <= channels; ++k)
        ASSERT_EQ(edges[size_t(k - 1)], numbered("s", k) + " r" + std::to_string(k));
}

// The pairs of a random stage in the order they arrive, and whether the
// one listed first by the enumeration got the source state.
std::vector<std::string> randomOrder(NamedModel& model, const std::vector<int>& at, bool* sourceFirst = nullptr)
{
    RandomTransitionFilter stage;
    SuccRecorder recorder(model, true);
    stage.setProperty(option::SYSTEM, model.system.get());
    stage.start();
    stage.connect(&recorder);
    GlobalState* source = model.stateAt(at);
    stage.put(source);
    // The loop does nothing when no flag is wanted. The edge recorded with the source state shows
    // which transition received it.
    for (size_t i = 0; i < recorder.states.size() && sourceFirst; ++i)
        if (recorder.states[i] == source)
            *sourceFirst = recorder.edges[i] == "t0";
    return recorder.edges;
}

void internalEdges(NamedModel& model, int count)
{
    for (int i = 0; i < count; ++i)
        model.named(numbered("t", i), 0, 0, 0);
    model.finish();
}

TEST_F(TransitionFilterTest, RandomOrderOfFourTransitions)
{
    // The shuffle of t0 .. t3 draws r1, r2, r3 for i = 1, 2, 3: i = 1
    // always exchanges entries 0 and 1, so the order depends on r2 % 2 and
    // r3 % 3 alone.
    const std::string byDraws[2][3] = {
        {"t3 t0 t1 t2", "t2 t3 t1 t0", "t2 t0 t3 t1"},
        {"t3 t2 t0 t1", "t1 t3 t0 t2", "t1 t2 t3 t0"},
    };
    // Row is r2 % 2 and column is r3 % 3. The table follows each draw r swapping entry i with
    // entry r % i. With both 0, t0 t1 t2 t3 becomes t1 t0 t2 t3, then t2 t0 t1 t3, then t3 t0 t1
    // t2.
    NamedModel model(std::vector<ProcessSpec>{{"P", {"A"}}});
    internalEdges(model, 4);
    bool seen[2][3] = {};
    // Sixty seeds are expected to cover all six pairs of draws, which is checked after the loop.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        // Skips r1, which does not affect the order.
        std::rand();
        const unsigned second = unsigned(std::rand()) % 2;
        const unsigned third = unsigned(std::rand()) % 3;
        // Reseeds so the stage draws the same numbers just computed.
        std::srand(seed);
        bool sourceFirst = false;
        std::string order;
        for (const std::string& name : randomOrder(model, {0}, &sourceFirst))
            order += (order.empty() ? "" : " ") + name;
        EXPECT_EQ(order, byDraws[second][third]);
        // t0, listed first by the enumeration, receives the source state wherever it lands.
        EXPECT_TRUE(sourceFirst);
        seen[second][third] = true;
    }
    for (const auto& row : seen)
        for (bool drawn : row)
            EXPECT_TRUE(drawn);
}

TEST_F(TransitionFilterTest, RandomOrderIsOneCycle)
{
    // Entry i always moves below i, so the order, read as the permutation
    // from positions to transitions, is a single cycle through all n.
    for (int n = 2; n <= 9; ++n) {
        NamedModel model(std::vector<ProcessSpec>{{"P", {"A"}}});
        internalEdges(model, n);
        for (unsigned seed : {1u, 2u, 99u, 4242u}) {
            SCOPED_TRACE(testing::Message() << n << " transitions, seed " << seed);
            std::srand(seed);
            const std::vector<std::string> order = randomOrder(model, {0});
            ASSERT_EQ(order.size(), size_t(n));
            std::vector<int> moved(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                moved[size_t(k)] = std::stoi(order[size_t(k)].substr(1));
            int length = 0;
            int k = 0;
            // Follows the map from 0. A single cycle returns to 0 after exactly n steps, and
            // length <= n stops the walk if it never does.
            do {
                k = moved[size_t(k)];
                ++length;
            } while (k != 0 && length <= n);
            EXPECT_EQ(length, n);
        }
    }

    // No transition: the state goes back to the pool.
    NamedModel model(std::vector<ProcessSpec>{{"P", {"A", "B"}}});
    internalEdges(model, 1);
    RandomTransitionFilter stage;
    SuccRecorder recorder(model);
    stage.setProperty(option::SYSTEM, model.system.get());
    stage.start();
    stage.connect(&recorder);
    // Location B has no outgoing edge, since t0 leaves A.
    GlobalState* stuck = model.stateAt({1});
    EXPECT_TRUE(stage.put(stuck));
    EXPECT_TRUE(recorder.edges.empty());
    EXPECT_TRUE(releasedLast(*model.system, stuck));
}

// Run in a fresh process by the test below: prints the random order of five
// transitions, drawn from the generator as the process starts with it.
TEST_F(TransitionFilterTest, DISABLED_PrintRandomOrder)
{
    NamedModel model(std::vector<ProcessSpec>{{"P", {"A"}}});
    internalEdges(model, 5);
    std::string line = "ORDER:";
    for (const std::string& name : randomOrder(model, {0}))
        line += " " + name;
    // Printed to standard output, which the parent reads through a pipe.
    std::printf("%s\n", line.c_str());
}

// The ORDER line of a fresh run of this program's disabled test.
std::string orderOfFreshProcess()
{
    int fds[2];
    // On failure a marker text is returned instead of an order, and the test's comparison then
    // shows it.
    if (pipe(fds) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        // The child's standard output goes into the pipe. /proc/self/exe runs this same test
        // binary, filtered to the printing test only.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_also_run_disabled_tests",
              "--gtest_filter=TransitionFilterTest.DISABLED_PrintRandomOrder", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without flushing stdio buffers or running exit
        // handlers inherited from the parent.
        _exit(127);
    }
    // The parent closes its write end so that read sees end of file once the child exits.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    // Reaps the child; its status is not checked, since the output alone decides the result.
    waitpid(child, &status, 0);
    size_t start = output.find("ORDER:");
    if (start == std::string::npos)
        return "no order in: " + output;
    // Cuts at the line end. Without a newline, find gives npos and substr takes the rest.
    return output.substr(start, output.find('\n', start) - start);
}

TEST_F(TransitionFilterTest, AFreshProcessRepeatsTheRandomOrder)
{
    // Two fresh processes must print the same order.
    std::string first = orderOfFreshProcess();
    EXPECT_EQ(first, orderOfFreshProcess());
    // Nothing seeds the generator: it runs as after srand(1).
    NamedModel model(std::vector<ProcessSpec>{{"P", {"A"}}});
    internalEdges(model, 5);
    // Seeding with 1 here should reproduce exactly what the unseeded child drew.
    std::srand(1);
    std::string expected = "ORDER:";
    for (const std::string& name : randomOrder(model, {0}))
        expected += " " + name;
    EXPECT_EQ(first, expected);
}

// The priority comes from the channel the first edge names on the state,
// whatever its direction; the edges are copied.
TEST_F(TransitionFilterTest, PriorityOfATransitionIsItsChannelsPriority)
{
    // addChannel returns the new channel's number. p is binary with priority 3; q is broadcast
    // with priority 9.
    const int p = ChannelInfo::addChannel(false, false, "p", 3);
    const int q = ChannelInfo::addChannel(false, true, "q", 9);
    // which starts at p's number and is changed per case to steer sv's synchronisation.
    const int which = VariableInfo::integers().addVariable("which", 0, 100, p);
    NamedModel model({{"P", {"A"}}, {"Q", {"A"}}});
    Transition* tau = model.named("tau", 0, 0, 0);
    Transition* sa = model.named("sa", 0, 0, 0, a);
    Transition* ra = model.named("ra", 1, 0, 0, -a);
    Transition* sp = model.named("sp", 0, 0, 0, p);
    Transition* rp = model.named("rp", 1, 0, 0, -p);
    Transition* bq = model.named("bq", 0, 0, 0, q);
    Transition* sv = model.named("sv", 0, 0, 0, p);
    // sv's synchronisation value is read from which on the state at the time of the call.
    sv->setSynchronisation(new IntegerValue(which), {p, a}, "c");
    Transition* bad = model.named("bad", 0, 0, 0, p);
    // bad's synchronisation throws when evaluated, and the constructor passes the exception on
    // below.
    bad->setSynchronisation(new Failing, {p}, "c");
    System& system = model.finish();
    GlobalState* state = model.stateAt({0, 0});

    struct Case {
        std::vector<const Transition*> edges;
        int value; // of which
        int priority;
    };
    // An internal edge, or a channel of priority 0, gives 0. rp shows that the receiving side
    // counts too. For sv the value of which picks the channel, and 77, naming none, gives 0
    // without an error.
    const Case cases[] = {
        {{tau}, p, 0},
        {{sa, ra}, p, 0},
        {{sp, rp}, p, 3},
        {{rp}, p, 3},
        {{bq}, p, 9},
        {{bq, ra}, p, 9}, // the first edge decides
        {{sv}, p, 3},
        {{sv}, a, 0},
        {{sv}, 77, 0}, // names no channel
    };
    for (const Case& test : cases) {
        std::vector<const Transition*> edges = test.edges;
        edges.push_back(nullptr);
        // Only which changes between cases; the state is shared by all of them.
        state->getVariables()[which] = test.value;
        PrioritisedTransition transition(system, state, edges.data());
        EXPECT_EQ(transition.getPriority(), test.priority) << model.text(edges.data()) << " " << test.value;
        // The transition holds its own copy of the edge list.
        EXPECT_NE(transition.getTransitions(), edges.data());
        EXPECT_EQ(model.text(transition.getTransitions()), model.text(edges.data()));
        transition.release();
        // release drops the copy.
        EXPECT_EQ(transition.getTransitions(), nullptr);
    }
    const Transition* failing[] = {bad, nullptr};
    EXPECT_THROW(PrioritisedTransition(system, state, failing), CannotEvaluateExpression);
    // The state came from stateAt and is handed back here.
    state->release();
}

// No model the builder accepts gives a channel a priority: every
// transition, internal or synchronising, gets 0.
TEST(PrioritisedTransition, ZeroForACompiledModel)
{
    CompiledModel model("chan c; broadcast chan b; urgent chan u; chan k[2];\n"
                        "process P() { state A; init A; trans A -> A { sync c!; }, A -> A { sync b!; },\n"
                        "  A -> A { sync u!; }, A -> A { sync k[1]!; }, A -> A { }; }\n"
                        "process Q() { state A; init A; trans A -> A { sync c?; }, A -> A { sync k[1]?; }; }\n"
                        "system P, Q;");
    ASSERT_TRUE(model.system);
    GlobalState& state = model.initial();
    ASSERT_EQ(model.process(0).getTransitions().size(), 5u);
    for (const TransitionHandle& edge : model.process(0).getTransitions()) {
        // Pairs each of P's edges with Q's first edge, c?, whether the channels match or not. Only
        // the first edge decides the priority, so every channel kind is still covered.
        const Transition* edges[] = {edge.get(), model.process(1).getTransitions()[0].get(), nullptr};
        PrioritisedTransition transition(*model.system, &state, edges);
        EXPECT_EQ(transition.getPriority(), 0) << edge->getSynchronisationText();
        transition.release();
    }
}

TEST_F(TransitionFilterTest, RolesMakeTheTransitionStages)
{
    FilterConfiguration configuration;
    std::unique_ptr<pipeline::Connectable> plain(configuration.create(role::NEW_TRANSITION_FILTER));
    std::unique_ptr<pipeline::Connectable> random(configuration.create(role::RANDOM_TRANSITION_FILTER));
    EXPECT_NE(dynamic_cast<NewTransitionFilter*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<RandomTransitionFilter*>(random.get()), nullptr);
    // After the alias, the plain role creates the random stage.
    configuration.alias(role::NEW_TRANSITION_FILTER, role::RANDOM_TRANSITION_FILTER);
    std::unique_ptr<pipeline::Connectable> aliased(configuration.create(role::NEW_TRANSITION_FILTER));
    EXPECT_NE(dynamic_cast<RandomTransitionFilter*>(aliased.get()), nullptr);
}

} // namespace
