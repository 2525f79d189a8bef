/*
 * Tests the stages that follow transition enumeration in the search pipeline. The successor stage
 * applies guards, resets and updates to a state along a null-terminated edge list. The trace-store
 * stage records each step's parent and edges, and the store-flag stage sets a state's flag by
 * reduction mode. The wrapper runs a state filter over successor pairs, and a full chain is built
 * from configuration roles. Each test registers its clocks, integers and channels in the shared
 * global tables through the fixture, which clears them before and after the test. Stages are used
 * in one order throughout: setProperty, start, connect to a recorder, then put.
 */
#include "StageTestModel.h"

#include "dbm/dbm.h"
#include "model/Region.h"
#include "search/FilterConfiguration.h"
#include "search/StageRoles.h"
#include "search/successor/DeallocationSink.h"
#include "search/successor/DelayFilter.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/ReductionMode.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"
#include "search/successor/SuccessorWrapperFilter.h"
#include "search/successor/TraceStoreFilter.h"
#include "search/successor/TransitionFilter.h"
#include "search/trace/MemoryTraceStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fails as compiled code does on an assignment out of the variable's range.
class OutOfRangeAssignment : public Expression {
public:
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        // The value 11 lies outside a's declared range of 0 to 10. Writing it before the throw
        // leaves the state half updated, so the stage must discard the state rather than pass it
        // on.
        state.getVariables()[0] = 11;
        throw CannotEvaluateExpression("Assignment to variable %s at line %d is out of range", "a", 3);
    }
};

// Joins two expressions into one, so a single update argument can carry both a clock reset and an
// integer assignment.
ExpressionHandle comma(ExpressionHandle left, ExpressionHandle right) { return new CommaExpression(left, right); }

// Clocks x (1) and y (2); integers a (3) and b (0); channels 1 binary
// "c" and 2 broadcast "b".
class SuccessorFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clock 0 is the reference clock t(0), so x and y get indices 1 and 2, the indices that
        // bound() and clockTerm use below. The last argument of addVariable is the initial value,
        // as the 3 + 4 = 7 check further down shows.
        clearTables();
        for (const char* name : {"t(0)", "x", "y"})
            ClockInfo::addClock(name);
        VariableInfo::integers().addVariable("a", 0, 10, 3);
        VariableInfo::integers().addVariable("b", 0, 10, 0);
        ChannelInfo::addChannel(false, false, "c", 0);
        ChannelInfo::addChannel(false, true, "b", 0);
    }
    void TearDown() override
    {
        clearTables();
        // StoreFlags changes the global reduction mode, so it is put back to 1 here for the tests
        // that follow.
        setReductionMode(1);
    }

    // The successor of the state along the edges through a new successor
    // stage set up with the system; the stage's result.
    static bool successor(System& system, GlobalState* state, std::vector<const Transition*> edges,
                          SuccRecorder& out, std::function<void(NewSuccessorFilter&)> configure = nullptr)
    {
        NewSuccessorFilter stage;
        stage.setProperty(option::SYSTEM, &system);
        // Properties such as PRUNING and MINCOST are set by configure before start, the same order
        // the other stages use.
        if (configure)
            configure(stage);
        stage.start();
        stage.connect(&out);
        // The stage reads the edge list up to a null entry. The vector lives until this function
        // returns, so the pair's pointer into it stays valid for the whole put.
        edges.push_back(nullptr);
        Succ pair{state, edges.data()};
        return stage.put(&pair);
    }

    // Every clock at 0, then delayed.
    static GlobalState* delayed(NamedModel& model, const std::vector<int>& at)
    {
        GlobalState* state = model.stateAt(at);
        state->delay();
        return state;
    }

    // The DBM bound on clock i minus clock j. For example, bound(s, 0, 2) equal to
    // dbm_bound_weak(-2) means 0 - y <= -2, that is y >= 2.
    static dbm_bound_t bound(const GlobalState* state, uint32_t i, uint32_t j) { return state->getZone()->bound(i, j); }

    // Channel numbers as registered in SetUp. An edge's synchronisation is this number for a
    // sender and its negation for a receiver.
    const int c = 1, b = 2;
};

TEST_F(SuccessorFilterTest, AlongGuardsResetsAndUpdates)
{
    NamedModel model({{"P", {"A", "B"}}, {"Q", {"A"}}});
    // P moves from A to B on an internal edge guarded by x >= 2, then resets x and adds 4 to a.
    Transition* edge = model.named("go", 0, 0, 1, 0, nullptr, clockTerm(0, 1, -2, false),
                                   comma(new ClockReset(1, 0), new AddToInteger(0, 4)));
    System& system = model.finish();
    SuccRecorder out(model, true);
    // After the delay x = y with no upper bound, so the guard x >= 2 can be met.
    GlobalState* state = delayed(model, {0, 0});
    EXPECT_TRUE(successor(system, state, {edge}, out));

    ASSERT_EQ(out.states.size(), 1u);
    GlobalState* next = out.states[0];
    // The successor is computed in place: the recorded state is the very state passed in.
    EXPECT_EQ(next, state);
    EXPECT_EQ(out.edges[0], "go");
    EXPECT_EQ(next->getLocation(0), model.location(0, 1));
    EXPECT_EQ(next->getLocation(1), model.location(1, 0));
    // a starts at 3 and the update adds 4, giving 7.
    EXPECT_EQ(next->getVariables()[0], 7);
    // x was reset after x >= 2; y keeps y >= 2 and no upper bound.
    EXPECT_EQ(bound(next, 1, 0), DBM_ZERO_WEAK);
    EXPECT_EQ(bound(next, 0, 1), DBM_ZERO_WEAK);
    EXPECT_EQ(bound(next, 0, 2), dbm_bound_weak(-2));
    EXPECT_EQ(bound(next, 2, 0), DBM_INFINITY);
    // x - y <= -2 follows from x = 0 together with y >= 2.
    EXPECT_EQ(bound(next, 1, 2), dbm_bound_weak(-2));
}

TEST_F(SuccessorFilterTest, UpdatesRunAfterAllGuardsSenderFirst)
{
    std::string log;
    // Process numbers follow this list: R2 is 0, S is 1 and R1 is 2. The edge list s, r2, r1 below
    // is therefore not in process order.
    NamedModel model({{"R2", {"A", "B"}}, {"S", {"A", "B"}}, {"R1", {"A", "B"}}});
    // The receivers' clock guards need a != 0, and the sender sets a to 0:
    // the guards see the source value. The first receiver then copies the
    // sender's value into b.
    Transition* s = model.named("s", 1, 0, 1, b, nullptr, nullptr,
                                comma(new Logged("S", &log), new SetInteger(0, 0)));
    Transition* r1 = model.named("r1", 2, 0, 1, -b, nullptr, predicate(new IntegerValue(0)),
                                 new Logged("R1", &log));
    Transition* r2 = model.named("r2", 0, 0, 1, -b, nullptr, predicate(new IntegerValue(0)),
                                 comma(new Logged("R2", &log), new CopyInteger(1, 0)));
    System& system = model.finish();
    // B and A log the system-wide expressions that run before and after the edges' updates.
    system.addBeforeUpdate(new Logged("B", &log));
    system.addAfterUpdate(new Logged("A", &log));

    SuccRecorder out(model, true);
    GlobalState* state = model.stateAt({0, 0, 0});
    // b starts at 0, so it is set to 7 first to make R2's copy visible.
    state->getVariables()[1] = 7;
    EXPECT_TRUE(successor(system, state, {s, r2, r1}, out));
    // The log runs B, then the sender S, then the receivers in edge-list order (R2 before R1),
    // then A.
    EXPECT_EQ(log, "BSR2R1A");
    ASSERT_EQ(out.states.size(), 1u);
    // R2 copied a after S set it to 0, so b holds 0 rather than 7 or a's initial 3.
    EXPECT_EQ(state->getVariables()[1], 0);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(state->getLocation(p)->getNumber(), 1);
}

TEST_F(SuccessorFilterTest, ABinaryReceiverSeesTheSendersUpdate)
{
    NamedModel model({{"P", {"A", "B"}}, {"Q", {"A", "B"}}});
    model.named("s", 0, 0, 1, c, nullptr, nullptr, new SetInteger(0, 9));
    model.named("r", 1, 0, 1, -c, nullptr, nullptr, new CopyInteger(1, 0));
    System& system = model.finish();

    // Through the transition stage, as in a search.
    NewTransitionFilter transitions;
    NewSuccessorFilter successors;
    SuccRecorder out(model, true);
    for (pipeline::Connectable* stage : {static_cast<pipeline::Connectable*>(&transitions),
                                         static_cast<pipeline::Connectable*>(&successors)})
        stage->setProperty(option::SYSTEM, &system);
    transitions.start();
    transitions.connect(&successors);
    successors.connect(&out);
    transitions.put(model.stateAt({0, 0}));
    // From locations A, A the only combination is the binary pair of s and r.
    ASSERT_EQ(out.edges, std::vector<std::string>{"s r"});
    EXPECT_EQ(out.states[0]->getVariables()[0], 9);
    // r copied a after s had set it to 9.
    EXPECT_EQ(out.states[0]->getVariables()[1], 9);
}

TEST_F(SuccessorFilterTest, DroppedSuccessors)
{
    // The cost is the first integer, a. It is handed to the stage as PRUNING in the last case.
    GlobalState::CostFunction cost = [](const GlobalState* state) { return state->getIntegers()->values()[0]; };
    struct Case {
        const char* name;
        // Makes the edges of the successor; model and system as built.
        std::function<std::vector<const Transition*>(NamedModel&, System&)> build;
        // Extra stage properties to set before start, or null for none.
        std::function<void(NewSuccessorFilter&)> configure;
        // The error text expected in verbose mode; nothing is printed otherwise.
        const char* message;
    } cases[] = {
        {"a clock guard contradicting the zone",
         [](NamedModel& m, System&) {
             // The guard x >= 5 cannot hold in the zone x = y in [0, 1] made below.
             return std::vector<const Transition*>{m.named("e", 0, 0, 1, 0, nullptr, clockTerm(0, 1, -5, false))};
         },
         nullptr, ""},
        {"a broadcast receiver whose clock guard cannot hold",
         [&](NamedModel& m, System&) {
             // r1 can receive, but r2's guard y > 2 cannot hold with y <= 1. The whole broadcast
             // is dropped rather than sent with r1 alone.
             return std::vector<const Transition*>{m.named("s", 0, 0, 1, b),
                                                   m.named("r1", 1, 0, 1, -b),
                                                   m.named("r2", 2, 0, 1, -b, nullptr, clockTerm(0, 2, -2, true))};
         },
         nullptr, ""},
        {"an update out of range",
         [](NamedModel& m, System&) {
             return std::vector<const Transition*>{m.named("e", 0, 0, 1, 0, nullptr, nullptr, new OutOfRangeAssignment)};
         },
         nullptr, "State discarded: Assignment to variable a at line 3 is out of range\n"},
        {"a receiver's update fails",
         [&](NamedModel& m, System&) {
             // s sends on c and r's update fails, showing that a failing receiver update discards
             // the state too.
             return std::vector<const Transition*>{m.named("s", 0, 0, 1, c),
                                                   m.named("r", 1, 0, 1, -c, nullptr, nullptr, new Failing)};
         },
         nullptr, "State discarded: Division by zero at line 7\n"},
        {"the before-update expression fails",
         [](NamedModel& m, System& system) {
             // Failing throws the same division error from the system-wide expressions as from an
             // edge.
             system.addBeforeUpdate(new Failing);
             return std::vector<const Transition*>{m.named("e", 0, 0, 1)};
         },
         nullptr, "State discarded: Division by zero at line 7\n"},
        {"the after-update expression fails",
         [](NamedModel& m, System& system) {
             system.addAfterUpdate(new Failing);
             return std::vector<const Transition*>{m.named("e", 0, 0, 1)};
         },
         nullptr, "State discarded: Division by zero at line 7\n"},
        {"a cost at the bound after the update",
         [](NamedModel& m, System&) {
             // a becomes 3 + 1 = 4 after the update. That reaches the MINCOST bound of 4, so the
             // successor is pruned without a message.
             return std::vector<const Transition*>{m.named("e", 0, 0, 1, 0, nullptr, nullptr, new AddToInteger(0, 1))};
         },
         [&](NewSuccessorFilter& stage) {
             // Static so the pointer given to the stage stays valid after the lambda returns.
             static int bound = 4;
             // The cost function travels as an untyped property value, like the other options.
             stage.setProperty(option::PRUNING, reinterpret_cast<void*>(cost));
             stage.setProperty(option::MINCOST, &bound);
         },
         ""},
    };
    for (const Case& test : cases) {
        for (bool verbose : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (verbose ? ", verbose" : ""));
            NamedModel model({{"P", {"A", "B"}}, {"Q", {"A", "B"}}, {"R", {"A", "B"}}});
            // The system is taken before finish so that build can add before- and after-update
            // expressions to it.
            System& system = *model.system;
            std::vector<const Transition*> edges = test.build(model, system);
            model.finish();
            // x = y in [0, 1].
            GlobalState* state = model.stateAt({0, 0, 0});
            state->delay();
            // Adds x - 0 <= 1 to the delayed zone, where x = y, giving the x = y in [0, 1] noted
            // above.
            ASSERT_TRUE(state->constrain(std::vector<dbm_constraint_t>{{1, 0, dbm_bound_weak(1)}}.data(), 1));
            setVerbose(verbose);
            ErrorCapture errors;
            SuccRecorder out(model);
            // Every case drops the successor: put answers false and nothing reaches the recorder.
            EXPECT_FALSE(successor(system, state, edges, out, test.configure));
            EXPECT_TRUE(out.edges.empty());
            // A dropped successor's state goes back to the pool.
            EXPECT_TRUE(releasedLast(system, state));
            EXPECT_EQ(errors.text(), verbose ? test.message : "");
        }
    }
}

TEST_F(SuccessorFilterTest, TheTraceStoreStageRecordsParentsAndEdges)
{
    NamedModel model({{"P", {"A", "B"}}, {"Q", {"A"}}});
    Transition* s = model.named("s", 0, 0, 1, c);
    Transition* r = model.named("r", 1, 0, 0, -c);
    model.finish();
    base::Handle<MemoryTraceStore> store = new MemoryTraceStore;
    // The root entry has no parent and no edge list. Its id becomes the state's trace id.
    int root = store->store(nullptr, -1);

    TraceStoreFilter stage;
    SuccRecorder out(model, true);
    stage.connect(&out);
    const Transition* edges[] = {s, r, nullptr};
    GlobalState* state = model.stateAt({0, 0});
    state->setTraceId(root);

    // Without a store the pair passes as it is.
    Succ pair{state, edges};
    EXPECT_TRUE(stage.put(&pair));
    EXPECT_EQ(state->getTraceId(), root);
    // Property keys are matched by pointer. The same text at another address is ignored, so the
    // store gains no entry.
    std::string copy = option::TRACESTORE;
    stage.setProperty(copy.c_str(), store.get());
    EXPECT_TRUE(stage.put(&pair));
    EXPECT_EQ(state->getTraceId(), root);
    EXPECT_EQ(store->size(), 1u);

    stage.setProperty(option::TRACESTORE, store.get());
    // With the real key, the stage stores a new entry holding the pair's edges, makes it a child
    // of the root and gives its id to the state.
    EXPECT_TRUE(stage.put(&pair));
    int id = state->getTraceId();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(store->getParent(id), root);
    TraceHandle trace = store->createTrace(id);
    ASSERT_EQ(trace->length(), 1);
    EXPECT_EQ(model.text(trace->current()), "s r");
    // The same state went through three times; it is released once.
    EXPECT_EQ(out.states.size(), 3u);
    out.kept.resize(1);
}

TEST_F(SuccessorFilterTest, StoreFlags)
{
    // B has an internal self-loop and is marked; C is committed; D is
    // neither.
    NamedModel model({{"P", {"A", "B", "C:c", "D"}}, {"Q", {"A"}}});
    Transition* toB = model.named("toB", 0, 0, 1);
    model.named("loop", 0, 1, 1);
    Transition* toC = model.named("toC", 0, 0, 2);
    Transition* toD = model.named("toD", 0, 0, 3);
    model.finish();
    ASSERT_TRUE(model.processes[0]->isMarked(1));
    ASSERT_FALSE(model.processes[0]->isMarked(3));

    // Per reduction mode and target location, the flag the stage must leave. Mode 0 flags every
    // target, mode 1 every target except the committed C, and mode 2 only the marked B.
    struct Case {
        int mode;
        const Transition* edge;
        int flag;
    } cases[] = {
        {0, toB, 1}, {0, toC, 1}, {0, toD, 1},
        {1, toB, 1}, {1, toC, 0}, {1, toD, 1},
        {2, toB, 1}, {2, toC, 0}, {2, toD, 0},
    };
    SuccessorToGlobalStateFilter stage;
    StateRecorder out;
    stage.connect(&out);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        SCOPED_TRACE(model.names[test.edge]);
        setReductionMode(test.mode);
        GlobalState* state = model.stateAt({0, 0});
        state->setLocation(0, test.edge->getTarget());
        // The flag starts opposite to the expected one, so the test can see that the stage wrote
        // it.
        state->setStoreFlag(test.flag ? 0 : 1);
        const Transition* edges[] = {test.edge, nullptr};
        Succ pair{state, edges};
        // The recorder answers false in mode 2 to check that put returns the downstream answer.
        out.result = test.mode != 2;
        EXPECT_EQ(stage.put(&pair), out.result);
        // The state passes on as is, not copied.
        ASSERT_EQ(out.states.back(), state);
        EXPECT_EQ(state->getStoreFlag(), test.flag);
    }
}

// Passes each state on and a copy with a = 0 after it; answers whether
// either was taken.
class Splitter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // start and setProperty are only counted and logged, to check that the wrapper forwards them.
    void start() override { ++starts; }
    void setProperty(const char* key, void*) override { keys.push_back(key); }
    bool put(GlobalState* state) override
    {
        GlobalState* copy = state->clone();
        copy->getVariables()[0] = 0;
        // Both puts run before the results are combined, so the copy is sent even when the first
        // state is taken.
        bool first = next->put(state);
        bool second = next->put(copy);
        return first || second;
    }
    int starts = 0;
    std::vector<const char*> keys;
};

TEST_F(SuccessorFilterTest, TheWrapperPassesEveryEmittedStateWithTheEdges)
{
    NamedModel model({{"P", {"A", "B"}}});
    Transition* e = model.named("e", 0, 0, 1);
    model.finish();
    auto* splitter = new Splitter;
    // The wrapper owns the splitter and pairs every state it emits with the incoming pair's edges.
    SUCCESSORWrapperFilter wrapper(splitter);
    SuccRecorder out(model, true);
    wrapper.connect(&out);
    wrapper.start();
    wrapper.setProperty(option::SYSTEM, model.system.get());
    // start and setProperty each reached the wrapped filter exactly once.
    EXPECT_EQ(splitter->starts, 1);
    EXPECT_EQ(splitter->keys, std::vector<const char*>{option::SYSTEM});

    const Transition* edges[] = {e, nullptr};
    GlobalState* state = model.stateAt({0});
    Succ pair{state, edges};
    EXPECT_TRUE(wrapper.put(&pair));
    ASSERT_EQ(out.edges, (std::vector<std::string>{"e", "e"}));
    EXPECT_EQ(out.states[0], state);
    // The original keeps a's initial 3, while the splitter's copy has 0.
    EXPECT_EQ(out.states[0]->getVariables()[0], 3);
    EXPECT_EQ(out.states[1]->getVariables()[0], 0);
}

TEST_F(SuccessorFilterTest, AChainFromTheInitialStateAndItsTraces)
{
    // P: A -> B -> C, each edge a := a + 1; Q at D receives c from P's
    // second edge.
    NamedModel model({{"P", {"A", "B", "C"}}, {"Q", {"D"}}});
    // P1 is internal and P2 sends c to Q's self-loop. From A only P1 is enabled; from B only the
    // pair P2 Q is.
    model.named("P1", 0, 0, 1, 0, nullptr, nullptr, new AddToInteger(0, 1));
    model.named("P2", 0, 1, 2, c, nullptr, nullptr, new AddToInteger(0, 1));
    model.named("Q", 1, 0, 0, -c);
    System& system = model.finish();

    FilterConfiguration roles;
    std::unique_ptr<pipeline::Filter<GlobalState, Succ>> transitions(
        roles.createAs<pipeline::Filter<GlobalState, Succ>>(role::NEW_TRANSITION_FILTER));
    std::unique_ptr<pipeline::Filter<Succ, Succ>> successors(
        roles.createAs<pipeline::Filter<Succ, Succ>>(role::NEW_SUCCESSOR_FILTER));
    std::unique_ptr<pipeline::Filter<Succ, Succ>> traces(
        roles.createAs<pipeline::Filter<Succ, Succ>>(role::TRACESTORE_FILTER));
    std::unique_ptr<pipeline::Filter<Succ, GlobalState>> states(
        dynamic_cast<pipeline::Filter<Succ, GlobalState>*>(createSuccessorToGlobalStateFilter()));
    std::unique_ptr<pipeline::Filter<GlobalState, GlobalState>> delay(
        roles.createAs<pipeline::Filter<GlobalState, GlobalState>>(role::DELAY_FILTER));
    std::unique_ptr<pipeline::Sink<GlobalState>> deallocation(
        roles.createAs<pipeline::Sink<GlobalState>>(role::DEALLOCATION_SINK));
    ASSERT_TRUE(transitions && successors && traces && states && delay && deallocation);

    base::Handle<MemoryTraceStore> store = new MemoryTraceStore;
    StateRecorder out;
    std::vector<pipeline::Connectable*> stages = {transitions.get(), successors.get(), traces.get(), states.get(),
                                                  delay.get()};
    // Every stage except the deallocation sink gets the system and the store, and is started
    // before the chain is connected.
    for (pipeline::Connectable* stage : stages) {
        stage->setProperty(option::SYSTEM, &system);
        stage->setProperty(option::TRACESTORE, store.get());
        stage->start();
    }
    transitions->connect(successors.get());
    successors->connect(traces.get());
    traces->connect(states.get());
    states->connect(delay.get());
    delay->connect(&out);

    GlobalState* initial = system.getInitialState();
    // The initial state points at a root entry, so the traces below end there.
    initial->setTraceId(store->store(nullptr, -1));
    transitions->put(initial);
    ASSERT_EQ(out.states.size(), 1u);
    GlobalState* second = out.states[0];
    EXPECT_EQ(second->getLocation(0)->getNumber(), 1);
    EXPECT_TRUE(second->isUnbounded());
    // A clone goes in because the transition stage hands its input state to the last transition it
    // finds. second must stay unchanged for the trace check below.
    transitions->put(second->clone());
    ASSERT_EQ(out.states.size(), 2u);
    GlobalState* third = out.states[1];
    EXPECT_EQ(third->getLocation(0)->getNumber(), 2);
    // a was 3, plus 1 on P1 and 1 on P2, giving 5.
    EXPECT_EQ(third->getVariables()[0], 5);

    TraceHandle trace = store->createTrace(third->getTraceId());
    // From the root to third there are two steps: P1, then P2 with Q.
    ASSERT_EQ(trace->length(), 2);
    EXPECT_EQ(model.text(trace->current()), "P1");
    trace->next();
    EXPECT_EQ(model.text(trace->current()), "P2 Q");
    trace->next();
    EXPECT_TRUE(trace->atEnd());
    // Between second and third lies only the P2 Q step.
    EXPECT_EQ(store->createTrace(second->getTraceId(), third->getTraceId())->length(), 1);

    // The deallocation sink gives states back to their pool.
    GlobalState* spare = system.getInitialState();
    // The sink answers true and returns the state to the system's pool.
    EXPECT_TRUE(deallocation->put(spare));
    EXPECT_TRUE(releasedLast(system, spare));
}

} // namespace
