/*
 * Checks that replaying a trace recorded during a search reproduces that search's states. The
 * fixture compiles a small model and runs a search that records each state's step in a
 * MemoryTraceStore. It then indexes the found states by trace id. The tests build TraceSimulation
 * or TraversableTraceSimulation from traces the store creates, start them at the compiled initial
 * state, and compare each replayed step and state with the stored ones. A second model checks
 * which edge combinations a one-step replay accepts. A table checks delayConcreteValuation against
 * hand-built zones.
 */
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "search/FilterConfiguration.h"
#include "search/StageRoles.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/trace/DelayConcreteValuation.h"
#include "search/trace/MemoryTraceStore.h"
#include "search/trace/TraceSimulation.h"
#include "search/trace/TraversableTraceSimulation.h"
#include "tests/model/CompiledModel.h"
#include "tests/search/storage/ModelSearch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// P loops A -> B -> C -> A, synchronising with Q on the way out of A; y is
// reset before it is read, so the search's extrapolation frees it where it
// is not needed, while the replay keeps it.
const char model[] = "clock x, y;\nchan c;\nint[0, 3] n;\n"
                     "process P() { state A { x <= 2 }, B, C; init A;\n"
                     "  trans A -> B { guard x >= 1 && n < 3; sync c!; assign y = 0, n = n + 1; },\n"
                     "        B -> C { guard y > 2; assign x = 0; },\n"
                     "        C -> A { guard n < 3; assign n = n + 1; };\n"
                     "}\n"
                     "process Q() { state Q0, Q1; init Q0;\n"
                     "  trans Q0 -> Q1 { sync c?; }, Q1 -> Q0 { };\n"
                     "}\nsystem P, Q;\n";

// Copies a null-terminated step into a vector without its terminating null, so that steps can be
// compared with EXPECT_EQ.
std::vector<const Transition*> edges(const Transition* const* step)
{
    std::vector<const Transition*> out;
    for (; *step; ++step)
        out.push_back(*step);
    return out;
}

class TraceSimulationTest : public ::testing::Test {
protected:
    TraceSimulationTest() : compiled(model)
    {
        list.reset(createSimplePassedWaitingList(0, 0));
        // The search records every state's step in store, which path() and createTrace() read back
        // later.
        search = std::make_unique<ModelSearch>(compiled.system.get(), list.get(), store, role::NORMALISATION_FILTER);
        // found is only complete after run(), so the map below can only be filled after this call.
        search->run();
        for (GlobalState* state : search->found)
            byTraceId[state->getTraceId()] = state;
    }
    // search was built with list.get(), so it is released first to keep it from outliving the list
    // it points to.
    ~TraceSimulationTest() override
    {
        search.reset();
        list.reset();
    }

    // The trace ids from the root down to id.
    std::vector<int> path(int id) const
    {
        std::vector<int> ids;
        // Follows parent links until -1, the root's parent, and inserts each id at the front so
        // the result runs from the root down to id.
        for (; id != -1; id = store->getParent(id))
            ids.insert(ids.begin(), id);
        return ids;
    }

    TraceSimulationHandle simulate(TraceHandle trace)
    {
        GlobalState& start = compiled.initial();
        // The replay uses the search's filter configuration, so both apply the same filtering; the
        // trace handle is moved into the simulation.
        return new TraceSimulation(std::move(trace), compiled.system, &start, search->configuration);
    }

    // 2 or 3: the replayed zone lies inside the search's.
    static int relation(const GlobalState* replayed, const GlobalState* searched)
    {
        // The discrete parts must match before the zones are compared; the code is returned so
        // callers can count strict inclusions, which are code 2.
        EXPECT_TRUE(replayed->equalsDiscrete(searched));
        const int relation = replayed->relation(searched);
        EXPECT_TRUE(relation == 2 || relation == 3) << relation;
        return relation;
    }

    CompiledModel compiled;
    base::Handle<MemoryTraceStore> store = new MemoryTraceStore;
    std::unique_ptr<PassedWaitingList> list;
    std::unique_ptr<ModelSearch> search;
    std::map<int, const GlobalState*> byTraceId;
};

TEST_F(TraceSimulationTest, ReplayedTracesFollowTheSearchsStates)
{
    // The model must yield more than four states for the checks below to cover the loop.
    ASSERT_GT(search->found.size(), 4u);
    int strictlyInside = 0;
    size_t longest = 0;
    for (const GlobalState* target : search->found) {
        const std::vector<int> ids = path(target->getTraceId());
        SCOPED_TRACE(testing::Message() << "trace id " << target->getTraceId());
        longest = std::max(longest, ids.size());
        // Each target gets a fresh simulation of the trace from the root to it.
        TraceSimulationHandle simulation = simulate(store->createTrace(target->getTraceId()));
        ASSERT_TRUE(simulation->getState());
        // Before any step, the simulation's state is compared with the search's root, ids[0].
        strictlyInside += relation(simulation->getState(), byTraceId.at(ids[0])) == 2;
        std::vector<const Transition*> recorded;
        for (size_t k = 1; k < ids.size(); ++k) {
            ASSERT_FALSE(simulation->atEnd());
            const std::vector<const Transition*> taken = edges(simulation->step());
            // The stored step ends with a null entry that edges() leaves out, so that entry is
            // popped before comparing.
            store->copyStep(ids[k], recorded);
            recorded.pop_back();
            EXPECT_EQ(taken, recorded);
            ASSERT_TRUE(simulation->getState());
            strictlyInside += relation(simulation->getState(), byTraceId.at(ids[k])) == 2;
        }
        // After as many steps as the path has edges, the simulation must be exhausted.
        EXPECT_TRUE(simulation->atEnd());
    }
    // A path longer than four ids means the replay went round A -> B -> C -> A at least once.
    EXPECT_GT(longest, 4u);
    // The replay does not extrapolate.
    EXPECT_GT(strictlyInside, 0);
}

TEST_F(TraceSimulationTest, TheTraversableReplayKeepsEveryStateWithItsOrigin)
{
    // Picks the state with the longest root path; on ties the earlier state in found is kept.
    const GlobalState* deepest = search->found.front();
    for (const GlobalState* state : search->found)
        if (path(state->getTraceId()).size() > path(deepest->getTraceId()).size())
            deepest = state;
    const std::vector<int> ids = path(deepest->getTraceId());
    // whole replays the entire trace up front; stepwise replays the same trace one step at a time
    // and serves as the reference.
    TraversableTraceSimulation whole(store->createTrace(deepest->getTraceId()), &compiled.initial(),
                                     search->configuration);
    TraceSimulationHandle stepwise = simulate(store->createTrace(deepest->getTraceId()));
    // There is one state for each path entry, root included.
    ASSERT_EQ(whole.size(), int(ids.size()));
    // Index 0 is the start state, with no source and an empty step.
    EXPECT_EQ(whole.getSource(0), -1);
    EXPECT_EQ(whole.getStep(0)[0], nullptr);
    EXPECT_TRUE(whole.getState(0)->equals(stepwise->getState()));
    std::vector<const Transition*> recorded;
    for (int k = 1; k < whole.size(); ++k) {
        stepwise->step();
        // The trace is linear, so each state's source is the state just before it.
        EXPECT_EQ(whole.getSource(k), k - 1);
        store->copyStep(ids[size_t(k)], recorded);
        recorded.pop_back();
        EXPECT_EQ(edges(whole.getStep(k)), recorded);
        EXPECT_TRUE(whole.getState(k)->equals(stepwise->getState())) << k;
    }
}

TEST_F(TraceSimulationTest, NullAndOneStepTraces)
{
    // No steps: the delayed start state.
    TraceSimulationHandle none = simulate(new NullTrace);
    EXPECT_TRUE(none->atEnd());
    ASSERT_TRUE(none->getState());
    // Against the undelayed initial state the relation code is 1, unlike the 2 or 3 expected
    // against the search's root below.
    EXPECT_EQ(none->getState()->relation(&compiled.initial()), 1);
    relation(none->getState(), byTraceId.at(0));

    // The synchronisation out of A.
    const Transition* synchronisation[] = {&compiled.edge(0, 0), &compiled.edge(1, 0), nullptr};
    TraceSimulationHandle one = simulate(new OneStepTrace(synchronisation));
    ASSERT_FALSE(one->atEnd());
    // step() returns the trace's own array, so the pointers compare equal.
    EXPECT_EQ(one->step(), synchronisation);
    EXPECT_TRUE(one->atEnd());
    ASSERT_TRUE(one->getState());
    EXPECT_EQ(one->getState()->getLocation(0)->getName(), "B");
    EXPECT_EQ(one->getState()->getLocation(1)->getName(), "Q1");
    // Variable 0 is n, which A -> B raises from 0 to 1.
    EXPECT_EQ(one->getState()->getVariables()[0], 1);

    // y > 2 cannot hold at the start, where y = x <= 2.
    const Transition* disabled[] = {&compiled.edge(0, 1), nullptr};
    // A disabled step is still consumed: afterwards the simulation is at its end and has no state.
    TraceSimulationHandle blocked = simulate(new OneStepTrace(disabled));
    ASSERT_FALSE(blocked->atEnd());
    blocked->step();
    EXPECT_TRUE(blocked->atEnd());
    EXPECT_EQ(blocked->getState(), nullptr);
}

// P's edges: 0 A -> C (committed) sending on a with n = 2, 1 A -> D when
// n > 0, 2 C -> A setting n = 1, 3 A -> A broadcasting on all, 4 A -> A
// sending on b. Q: 0 Q0 -> Q1 receiving on a with n = n + 1, 1 Q0 -> Q0
// receiving on all, 2 Q1 -> Q0, 3 Q0 -> Q0 receiving on c. R: 0 receives
// on all, 1 internal.
const char steps[] = "int[0, 3] n;\nchan a, b, c;\nbroadcast chan all;\n"
                     "process P() { state A, C, D; commit C; init A;\n"
                     "  trans A -> C { guard n == 0; sync a!; assign n = 2; }, A -> D { guard n > 0; },\n"
                     "        C -> A { assign n = 1; }, A -> A { sync all!; }, A -> A { sync b!; };\n"
                     "}\n"
                     "process Q() { state Q0, Q1; init Q0;\n"
                     "  trans Q0 -> Q1 { sync a?; assign n = n + 1; }, Q0 -> Q0 { sync all?; }, Q1 -> Q0 { },\n"
                     "        Q0 -> Q0 { sync c?; };\n"
                     "}\n"
                     "process R() { state R0; init R0; trans R0 -> R0 { sync all?; }, R0 -> R0 { }; }\n"
                     "system P, Q, R;\n";

// The locations and n of the state a one-step replay reaches, "none" when
// it reaches nothing.
std::string reached(CompiledModel& model, const GlobalState& start, std::vector<std::pair<int, int>> step)
{
    // Each (process, edge) pair becomes an edge pointer, and a null ends the step.
    std::vector<const Transition*> edges;
    for (const auto& [process, edge] : step)
        edges.push_back(&model.edge(process, edge));
    edges.push_back(nullptr);
    FilterConfiguration configuration;
    // The replay uses a default FilterConfiguration and starts from start.
    TraceSimulationHandle simulation = new TraceSimulation(new OneStepTrace(edges.data()), model.system, &start,
                                                           configuration);
    while (!simulation->atEnd())
        simulation->step();
    GlobalState* state = simulation->getState();
    // A null state means the step was not enabled from start.
    if (!state)
        return "none";
    std::string text;
    // Location names are listed in process order and followed by n, for example "C Q1 R0 n=3".
    for (int p = 0; p < state->getProcessCount(); ++p)
        text += state->getLocation(p)->getName() + " ";
    return text + "n=" + std::to_string(state->getVariables()[0]);
}

TEST(TraceSimulationSteps, OnlyEnabledCombinationsOfEdgesLeadAnywhere)
{
    CompiledModel model(steps);
    ASSERT_TRUE(model.system);
    // Run on the system before any replay below.
    model.system->analyseProcesses();
    // Each step lists (process, edge index) pairs in the order they are passed to the trace. In "a
    // synchronisation", the sender sets n from 0 to 2 and the receiver's n = n + 1 then gives 3,
    // whichever order the pair is listed in.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> step;
        const char* expected;
    } fromInitial[] = {
        // The sender's update runs first, in either order of the step.
        {"a synchronisation", {{0, 0}, {1, 0}}, "C Q1 R0 n=3"},
        {"the same, receiver first", {{1, 0}, {0, 0}}, "C Q1 R0 n=3"},
        {"a broadcast with every enabled receiver", {{2, 0}, {0, 3}, {1, 1}}, "A Q0 R0 n=0"},
        {"an internal edge", {{2, 1}}, "A Q0 R0 n=0"},
        {"a false integer guard", {{0, 1}}, "none"},
        {"an edge from another location", {{0, 2}}, "none"},
        {"a lone sender on a binary channel", {{0, 0}}, "none"},
        {"a lone receiver", {{1, 0}}, "none"},
        {"a sender with a receiver on another channel", {{0, 4}, {1, 3}}, "none"},
        {"a broadcast without one of its receivers", {{0, 3}, {1, 1}}, "none"},
        {"a broadcast without receivers", {{0, 3}}, "none"},
        {"a synchronisation with an extra edge", {{0, 0}, {1, 0}, {2, 1}}, "none"},
        {"the same edge twice", {{0, 0}, {0, 0}}, "none"},
        {"no edge: the state itself", {}, "A Q0 R0 n=0"},
    };
    GlobalState& initial = model.initial();
    for (const Case& c : fromInitial) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reached(model, initial, c.step), c.expected);
    }

    // While P is committed only P may move.
    const Transition* synchronisation[] = {&model.edge(0, 0), &model.edge(1, 0), nullptr};
    // This step takes P into the committed location C and Q into Q1, with n = 3.
    TraceSimulationHandle toC = new TraceSimulation(new OneStepTrace(synchronisation), model.system, &initial,
                                                    FilterConfiguration());
    toC->step();
    ASSERT_TRUE(toC->getState());
    // From C, R's internal edge and Q's Q1 -> Q0 are refused; only P's C -> A is accepted, and it
    // sets n = 1 while Q stays in Q1.
    EXPECT_EQ(reached(model, *toC->getState(), {{2, 1}}), "none");
    EXPECT_EQ(reached(model, *toC->getState(), {{1, 2}}), "none");
    EXPECT_EQ(reached(model, *toC->getState(), {{0, 2}}), "A Q1 R0 n=1");
}

TEST(DelayConcreteValuation, MovesTheValuationIntoTheZone)
{
    // The cases read each bound as clock i minus clock j below value, or at most value when not
    // strict, with index 0 as the zero clock. So {0, 1, -1, false} means x1 >= 1.
    struct Bound {
        uint32_t i, j;
        int32_t value;
        bool strict;
    };
    struct Case {
        const char* name;
        std::vector<Bound> zone;
        std::vector<float> valuation;
        double delay;
        std::vector<float> after;
    };
    // Worked case: with x1 >= 1, x2 >= 4 and valuation (0, 0, 1), a delay of 3 lifts x2 to 4 and
    // x1 to 3. When x1 > 2 and x1 < 3, the delay 2.5 lands between the two bounds. When x2 = 5
    // already exceeds x2 <= 2, the result is -3 and the valuation is left unchanged.
    for (const Case& c : std::vector<Case>{
             {"lower bounds met", {{0, 1, -1, false}, {1, 0, 4, false}}, {0, 2, 2}, 0, {0, 2, 2}},
             {"strict lower, room above", {{0, 1, -2, true}, {1, 0, 5, false}}, {0, 0, 0}, 3, {0, 3, 3}},
             {"strict lower, strict upper one above", {{0, 1, -2, true}, {1, 0, 3, true}}, {0, 0, 0}, 2.5, {0, 2.5, 2.5}},
             {"strict lower, upper one above", {{0, 1, -2, true}, {1, 0, 3, false}}, {0, 0, 0}, 3, {0, 3, 3}},
             {"the farthest lower bound", {{0, 1, -1, false}, {0, 2, -4, false}}, {0, 0, 1}, 3, {0, 3, 4}},
             {"already past", {{0, 1, -1, false}}, {0, 5, 5}, 0, {0, 5, 5}},
             {"past an upper bound", {{0, 1, 0, true}, {2, 0, 2, false}}, {0, 0, 5}, -3, {0, 0, 5}},
         }) {
        SCOPED_TRACE(c.name);
        Region* zone = region::allocate(3, true);
        for (const Bound& b : c.zone)
            ASSERT_TRUE(region::constrain(zone, b.i, b.j, b.value, b.strict));
        std::vector<float> valuation = c.valuation;
        // The function returns the delay and shifts the valuation in place; element 0 stays 0 in
        // every case.
        EXPECT_DOUBLE_EQ(delayConcreteValuation(zone, valuation.data()), c.delay);
        EXPECT_EQ(valuation, c.after);
        region::destroy(zone);
    }
}

} // namespace
