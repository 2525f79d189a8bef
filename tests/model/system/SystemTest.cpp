/*
 * Exercises System over hand-built models: the initial state, the pool that hands out and frees
 * GlobalState blocks, urgent and committed locations, urgent synchronisations, invariants,
 * computeRegion, transience, the update chains, printing and visitors. The fixture sets up three
 * clocks (the reference clock, then x and y), the integers a and b, and the meta m, so every zone
 * has dimension 3. Each test builds its processes, calls finish to get the System, takes states
 * from stateAt or getInitialState and gives most of them back with release. Verbose error output
 * is switched on only where a test captures reports with ErrorCapture.
 */
#include "tests/model/HandBuiltModel.h"

#include "dbm/dbm.h"
#include "model/system/IncrementMeta.h"
#include "model/state/Region.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Clocks x (1) and y (2); integers a (initially 3) and b; the meta m.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTables();
        // Clock 0 is the reference clock, so x and y get indices 1 and 2, which match the
        // clockTerm indices used below.
        for (const char* name : {"t(0)", "x", "y"})
            ClockInfo::addClock(name);
        // Arguments are name, minimum, maximum and initial value.
        VariableInfo::integers().addVariable("a", 0, 10, 3);
        VariableInfo::integers().addVariable("b", -5, 5, 0);
        VariableInfo::metas().addVariable("m", 0, 100, 7);
    }
    void TearDown() override { clearTables(); }

    // Every clock >= 0, then the constraints {i, j, raw}.
    static void setZone(GlobalState* state, std::initializer_list<dbm_constraint_t> constraints)
    {
        Region* zone = state->getZone();
        dbm_init(zone->bounds(), zone->dimension());
        for (const dbm_constraint_t& c : constraints)
            ASSERT_TRUE(dbm_constrain_one(zone->bounds(), zone->dimension(), uint32_t(c.i), uint32_t(c.j), c.raw));
    }
    static bool isEmpty(const Region* zone) { return dbm_is_empty(zone->bounds(), zone->dimension()); }
};

TEST_F(SystemTest, InitialState)
{
    HandBuiltModel model({{"P", {"A", "B"}}, {"Q", {"C"}}});
    // The initial location of P is moved from A to B before finish.
    model.processes[0]->setInitialLocation(model.location(0, 1));
    System& system = model.finish();
    // The initialiser runs on the new state: b starts at 0 and ends at 5, while a keeps its
    // declared 3.
    system.setInitialiser(new AddToInteger(1, 5));
    GlobalState* state = system.getInitialState();
    EXPECT_EQ(state->getLocation(0), model.location(0, 1));
    EXPECT_EQ(state->getLocation(1), model.location(1, 0));
    EXPECT_EQ(state->getVariables()[0], 3);
    EXPECT_EQ(state->getVariables()[1], 5);
    EXPECT_EQ(state->getMetaVariables()[0], 7);
    const Region* zone = state->getZone();
    // A raw DBM_ZERO_WEAK bound on every pair means all clocks equal zero in the initial zone.
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(zone->bound(i, j), DBM_ZERO_WEAK) << i << "," << j;
    state->release();

    // A failing initialiser gives its state back to the pool.
    system.setInitialiser(new Failing());
    EXPECT_THROW(system.getInitialState(), CannotEvaluateExpression);
    GlobalState* next = system.newState();
    // The block given back when the initialiser failed is the first one handed out again.
    EXPECT_EQ(next, state);
}

// Chunks of 8, 16 and 32 blocks; a state in use keeps its chunk, the
// others go, and the pool goes on handing out states.
TEST_F(SystemTest, ReleasingFreeChunksKeepsThoseInUse)
{
    HandBuiltModel model({{"P", {"A", "B"}}});
    System& system = model.finish();
    std::vector<GlobalState*> states;
    // 29 states fill the chunks of 8 and 16 and take 5 blocks of the chunk of 32. states[10] lies
    // in the chunk of 16 (indices 8 to 23).
    for (int i = 0; i < 8 + 16 + 5; ++i)
        states.push_back(system.newState());
    GlobalState* kept = states[10];
    for (GlobalState* state : states) {
        if (state != kept)
            state->release();
    }
    EXPECT_EQ(system.getStatesInUse(), 1u);
    // Only the chunks of 8 and 32 are fully free, so they are released while the kept state's
    // chunk stays.
    EXPECT_TRUE(system.releaseFreeChunks());
    EXPECT_EQ(system.getStatesInUse(), 1u);
    // The chunk of the kept state still hands out its 15 other blocks, the
    // last released first; the 16th state takes a new chunk.
    EXPECT_EQ(system.newState(), states[23]);
    std::vector<GlobalState*> again{states[23]};
    for (int i = 0; i < 15; ++i)
        again.push_back(system.newState());
    // The 17 are the kept state and the 16 just handed out, the last of which lives in a new
    // chunk.
    EXPECT_EQ(system.getStatesInUse(), 17u);
    for (GlobalState* state : again)
        state->release();
    EXPECT_TRUE(system.releaseFreeChunks());
    // A second call with nothing fully free returns false.
    EXPECT_FALSE(system.releaseFreeChunks());
    kept->release();
    EXPECT_TRUE(system.releaseFreeChunks());
    EXPECT_FALSE(system.releaseFreeChunks());
    EXPECT_EQ(system.getStatesInUse(), 0u);
    // The pool can still hand out states after every chunk is gone.
    GlobalState* fresh = system.newState();
    EXPECT_EQ(system.getStatesInUse(), 1u);
    fresh->release();
}

TEST_F(SystemTest, UrgentAndCommittedLocations)
{
    // The suffix :u makes a location urgent and :c makes it committed, as the cases show.
    HandBuiltModel model({{"P", {"A", "B:u", "C:c"}}, {"Q", {"D", "E:c"}}});
    System& system = model.finish();
    struct Case {
        std::vector<int> locations;
        bool urgent;
        int committed;
    } cases[] = {
        {{0, 0}, false, 0},
        {{1, 0}, true, 0},
        {{2, 1}, false, 2},
        {{1, 1}, true, 1},
        {{0, 1}, false, 1},
    };
    for (const Case& c : cases) {
        GlobalState* state = model.stateAt(c.locations);
        EXPECT_EQ(system.isUrgent(state), c.urgent) << c.locations[0] << c.locations[1];
        EXPECT_EQ(system.countCommitted(state), c.committed) << c.locations[0] << c.locations[1];
        state->release();
    }
}

TEST_F(SystemTest, EnabledUrgentSynchronisations)
{
    // Integer a is 3 and b is 0 in every state: IntegerValue(1) is false.
    int evaluations = 0;
    struct Case {
        const char* name;
        bool urgentChannels;
        std::function<void(HandBuiltModel&)> edges;
        bool enabled;
        const char* errors;
    } cases[] = {
        {"no urgent channels: nothing is evaluated", false,
         [&](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1, new IntegerValue(0, &evaluations));
             m.edge(1, 0, 0, -1, new IntegerValue(0, &evaluations));
         },
         false, ""},
        {"a sender and a receiver", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1);
             m.edge(1, 0, 0, -1);
         },
         true, ""},
        {"the receiver's data guard is false", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1);
             m.edge(1, 0, 0, -1, new IntegerValue(1));
         },
         false, ""},
        {"the sender's data guard is false", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1, new IntegerValue(1));
             m.edge(1, 0, 0, -1);
         },
         false, ""},
        {"one process alone", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1);
             m.edge(0, 0, 0, -1);
         },
         false, ""},
        {"two receivers", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, -1);
             m.edge(1, 0, 0, -1);
         },
         false, ""},
        {"the partner is at another location", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1);
             m.edge(1, 1, 0, -1);
         },
         false, ""},
        {"an urgent broadcast sender with no receiver", true, [](HandBuiltModel& m) { m.edge(0, 0, 0, 2); }, true,
         ""},
        {"an urgent broadcast sender whose guard is false", true,
         [](HandBuiltModel& m) { m.edge(0, 0, 0, 2, new IntegerValue(1)); }, false, ""},
        {"an urgent broadcast receiver", true, [](HandBuiltModel& m) { m.edge(0, 0, 0, -2); }, false, ""},
        {"a channel that is not urgent", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 3);
             // Channel 3 is d, which is registered as not urgent whatever the case says.
             m.edge(1, 0, 0, -3);
         },
         false, ""},
        {"a synchronisation that cannot be evaluated is skipped", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1)->setSynchronisation(new Failing(), {1}, "c!");
             m.edge(0, 0, 0, 1);
             m.edge(1, 0, 0, -1);
         },
         true, "Cannot evaluate synchronisation: Division by zero at line 7\n"},
        {"a receiver that cannot be evaluated ends the sender's turn", true,
         [](HandBuiltModel& m) {
             m.edge(0, 0, 0, 1);
             m.edge(1, 0, 0, -1)->setSynchronisation(new Failing(), {-1}, "c?");
             m.edge(1, 0, 0, -1);
         },
         false, "Cannot evaluate synchronisation: Division by zero at line 7\n"},
    };
    // Without verbose output the expected reports would not appear in the captured text.
    setVerbose(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Channels are cleared in each case because the urgent flag changes; adding them in the
        // same order keeps c, b and d at numbers 1, 2 and 3.
        ChannelInfo::clear();
        ChannelInfo::addChannel(c.urgentChannels, false, "c", 0);
        ChannelInfo::addChannel(c.urgentChannels, true, "b", 0);
        ChannelInfo::addChannel(false, false, "d", 0);
        HandBuiltModel model({{"P", {"A", "B"}}, {"Q", {"C", "D"}}});
        c.edges(model);
        System& system = model.finish();
        GlobalState* state = model.stateAt({0, 0});
        ErrorCapture errors;
        EXPECT_EQ(system.hasEnabledUrgentSync(state), c.enabled);
        EXPECT_EQ(errors.text(), c.errors);
        state->release();
    }
    EXPECT_EQ(evaluations, 0);
}

TEST_F(SystemTest, InvariantsAreAppliedInProcessOrder)
{
    int evaluations = 0;
    HandBuiltModel model({{"P", {"A", "B", "C"}}, {"Q", {"D"}}});
    model.location(0, 0)->setInvariant(clockTerm(1, 0, 3, false), "x <= 3");
    model.location(0, 1)->setInvariant(predicate(new Failing()), "1/0 > 0");
    model.location(0, 2)->setInvariant(predicate(new Constant(1)), "");
    model.location(1, 0)->setInvariant(predicate(new IntegerValue(0, &evaluations)), "a");
    System& system = model.finish();
    // A clock term is not trivial; a predicate on the constant 1 is.
    EXPECT_FALSE(model.location(0, 0)->hasTrivialInvariant());
    EXPECT_TRUE(model.location(0, 2)->hasTrivialInvariant());

    // x <= 3 fails on x >= 5: the zone is emptied, Q's invariant not applied.
    GlobalState* late = model.stateAt({0, 0});
    setZone(late, {{0, 1, dbm_bound_weak(-5)}});
    // P's invariant x <= 3 cannot hold when x >= 5, so the zone becomes empty and Q's invariant on
    // D is never evaluated.
    EXPECT_FALSE(system.applyInvariants(late));
    EXPECT_TRUE(isEmpty(late->getZone()));
    EXPECT_EQ(evaluations, 0);

    GlobalState* early = model.stateAt({0, 0});
    setZone(early, {{1, 0, dbm_bound_weak(10)}});
    EXPECT_TRUE(system.applyInvariants(early));
    // A zone with x <= 10 is tightened to x <= 3, and Q's invariant is then read once.
    EXPECT_EQ(early->getZone()->bound(1, 0), dbm_bound_weak(3));
    EXPECT_EQ(evaluations, 1);

    GlobalState* trivial = model.stateAt({2, 0});
    setZone(trivial, {});
    EXPECT_TRUE(system.applyInvariants(trivial));
    EXPECT_TRUE(dbm_is_unconstrained(trivial->getZone()->bounds(), 3));

    GlobalState* failing = model.stateAt({1, 0});
    setVerbose(true);
    ErrorCapture errors;
    // The invariant that cannot be evaluated makes the result false with a single report, and the
    // counter rising to 2 shows that Q's invariant was still read.
    EXPECT_FALSE(system.applyInvariants(failing));
    EXPECT_EQ(errors.text(), "Cannot evaluate invariant: Division by zero at line 7\n");
    EXPECT_EQ(evaluations, 2);
}

TEST_F(SystemTest, ComputeRegionGoesBackOverTheEdges)
{
    HandBuiltModel model({{"P", {"A"}}, {"Q", {"B"}}});
    // x >= 2 with x := 0 and b += 1; Q: x <= 1; Q: y <= 1.
    Transition* resetting = model.edge(0, 0, 0, 0, nullptr, clockTerm(0, 1, -2, false),
                                       new CommaExpression(new ClockReset(1, 0), new AddToInteger(1, 1)));
    Transition* early = model.edge(1, 0, 0, 0, nullptr, clockTerm(1, 0, 1, false));
    Transition* yEarly = model.edge(1, 0, 0, 0, nullptr, clockTerm(2, 0, 1, false));
    System& system = model.finish();
    GlobalState* state = model.stateAt({0, 0});

    struct Case {
        const char* name;
        std::vector<const Transition*> edges;
        std::initializer_list<dbm_constraint_t> zone;
        bool empty;
        std::vector<dbm_constraint_t> bounds; // expected {i, j, raw}
    } cases[] = {
        {"guard and reset",
         {resetting},
         {{1, 0, DBM_ZERO_WEAK}, {0, 2, dbm_bound_weak(-5)}},
         false,
         {{0, 1, dbm_bound_weak(-2)}, {0, 2, dbm_bound_weak(-5)}, {1, 0, DBM_INFINITY}, {2, 1, DBM_INFINITY}}},
        {"the reset value is outside the zone", {resetting}, {{0, 1, dbm_bound_weak(-3)}}, true, {}},
        {"the guard misses the zone", {early}, {{0, 1, dbm_bound_weak(-3)}}, true, {}},
        {"two guards miss it together", {early, yEarly}, {{0, 1, dbm_bound_weak(-3)}}, true, {}},
        {"guards of two edges that contradict", {early, resetting}, {{1, 0, DBM_ZERO_WEAK}, {0, 2, dbm_bound_weak(-5)}},
         true, {}},
        {"two guards within it", {early, yEarly}, {}, false, {{1, 0, dbm_bound_weak(1)}, {2, 0, dbm_bound_weak(1)}}},
        {"no edges", {}, {{1, 0, dbm_bound_weak(4)}}, false, {{1, 0, dbm_bound_weak(4)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const Transition*> edges = c.edges;
        // computeRegion reads the edges up to a null entry.
        edges.push_back(nullptr);
        setZone(state, c.zone);
        // Each case works on a copy; setZone rebuilds the state's own zone for the next case.
        Region* zone = region::clone(state->getZone());
        // computeRegion returns true in every case, including those that end with an empty zone.
        EXPECT_TRUE(system.computeRegion(state, edges.data(), zone));
        EXPECT_EQ(isEmpty(zone), c.empty);
        for (const dbm_constraint_t& b : c.bounds)
            EXPECT_EQ(zone->bound(uint32_t(b.i), uint32_t(b.j)), b.raw) << b.i << "," << b.j;
        region::destroy(zone);
    }
    // Integer updates act on copies.
    EXPECT_EQ(state->getVariables()[1], 0);
}

TEST_F(SystemTest, TransientStatesAreThoseAwayFromMarks)
{
    HandBuiltModel model({{"P", {"A", "B"}}, {"Q", {"C"}}});
    Transition* loop = model.edge(0, 0, 0);
    Transition* away = model.edge(1, 0, 0, 0, new Constant(0));
    model.edge(0, 0, 1);
    System& system = model.finish();
    // Both initial locations have self-loops, so both are marked, while B is not.
    ASSERT_TRUE(model.processes[0]->isMarked(0));
    ASSERT_TRUE(model.processes[1]->isMarked(0));

    GlobalState* atA = model.stateAt({0, 0});
    GlobalState* atB = model.stateAt({1, 0});
    const Transition* loopOnly[] = {loop, nullptr};
    const Transition* both[] = {loop, away, nullptr};
    const Transition* none[] = {nullptr};
    // A null list and an empty list are never transient.
    EXPECT_FALSE(system.isTransient(nullptr, atA));
    EXPECT_FALSE(system.isTransient(none, atA));
    EXPECT_FALSE(system.isTransient(loopOnly, atA));
    // P's edge with P at the unmarked B makes the state transient; adding Q's edge, with Q at the
    // marked C, makes it not transient.
    EXPECT_TRUE(system.isTransient(loopOnly, atB));
    EXPECT_FALSE(system.isTransient(both, atB));
}

TEST_F(SystemTest, UpdateChainsAndTheDepthCounter)
{
    HandBuiltModel model({ProcessSpec{"P", {"A"}}});
    System& system = model.finish();
    EXPECT_TRUE(system.getBeforeUpdate().isNull());
    std::string log;
    for (const char* name : {"1", "2", "3"})
        system.addBeforeUpdate(new Logged(name, &log));
    GlobalState* state = system.getInitialState();
    system.getBeforeUpdate()->evaluate(*state);
    EXPECT_EQ(log, "123");
    auto* outer = dynamic_cast<CommaExpression*>(system.getBeforeUpdate().get());
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(dynamic_cast<CommaExpression*>(outer->getLeft()), nullptr);

    // The counter is added once, after what was there.
    system.addAfterUpdate(new Logged("after", &log));
    system.addDepthCounter();
    // The second call adds nothing: only m and #depth are metas.
    system.addDepthCounter();
    EXPECT_EQ(VariableInfo::metas().size(), 2);
    const int depth = VariableInfo::metas().findVariable("#depth");
    EXPECT_EQ(VariableInfo::metas().getVariable(depth).min, 0);
    EXPECT_EQ(VariableInfo::metas().getVariable(depth).max, 2147483647);
    auto* after = dynamic_cast<CommaExpression*>(system.getAfterUpdate().get());
    ASSERT_NE(after, nullptr);
    // The counter is the right-hand side, so it runs after the update that was there before.
    auto* counter = dynamic_cast<IncrementMeta*>(after->getRight());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getIndex(), depth);
    EXPECT_EQ(counter->getRange(), (std::pair<int, int>{0, 0}));

    GlobalState* deeper = system.getInitialState();
    deeper->getMetaVariables()[1] = 41;
    // The counter increments #depth (41 becomes 42) and the chain yields 0.
    EXPECT_EQ(system.getAfterUpdate()->evaluate(*deeper), 0);
    EXPECT_EQ(deeper->getMetaVariables()[1], 42);
}

TEST_F(SystemTest, Texts)
{
    HandBuiltModel model({{"P", {"A"}}, {"Q", {"B"}}});
    model.edge(0, 0, 0);
    System& system = model.finish();
    GlobalState* state = system.getInitialState();
    setZone(state, {{1, 0, dbm_bound_weak(4)}});

    std::ostringstream locations;
    system.printLocations(state, locations);
    EXPECT_EQ(locations.str(), "( P.A Q.B )\n");

    std::ostringstream printed;
    state->print(printed);
    // Because y >= 0, the bound x <= 4 also gives x - y <= 4, which the printed zone lists.
    EXPECT_EQ(printed.str(), "\n( P.A Q.B )\nx<=4, x-y<=4 a=3 b=0  m=7 \n");

    std::ostringstream whole;
    system.print(whole);
    // P's A is marked by its self-loop and prints as +A+; Q's B has no edge and is not marked.
    EXPECT_EQ(whole.str(), "The system has 2 processes.\n\n"
                           "Process: P\n  Process with 1 states.\nStates:\n  +A+ { }\n\n"
                           "Transitions: \n  P.A->P.A { g, tau, u }\n\n"
                           "Process: Q\n  Process with 1 states.\nStates:\n  B { }\n\nTransitions: \n\n");
}

// Records the visit order: locations and processes by name, edges by their per-process edge
// number, and S for the system.
class ElementLog : public ModelVisitor {
public:
    std::string log;
    void visitSystem(System*) override { log += "S"; }
    void visitProcess(Process* process) override { log += process->getName(); }
    void visitControlState(ControlState* location) override { log += location->getName(); }
    void visitTransition(Transition* edge) override { log += std::to_string(edge->getEdgeNumber()); }
};

TEST_F(SystemTest, VisitorsSeeChildrenFirst)
{
    HandBuiltModel model({{"P", {"a", "b"}}, {"Q", {"c"}}});
    model.edge(0, 0, 1);
    model.edge(0, 1, 0);
    model.edge(1, 0, 0);
    System& system = model.finish();
    ElementLog visitor;
    system.accept(visitor);
    // "ab01Pc0QS" shows locations, then edges, then their process, and the system last. Edge
    // numbers restart at 0 in each process.
    EXPECT_EQ(visitor.log, "ab01Pc0QS");
}

} // namespace
