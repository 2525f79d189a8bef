/*
 * Unit tests of the reachability sinks and the clock-guard filter, driven by hand rather than
 * through a search. States come from small compiled models, and an Owner stands in for the stage a
 * sink reports to. The stop and cost sinks keep copies and leave the states put to the caller. The
 * guard filter and ZoneSink take over the states they are given, releasing them or handing them
 * on. Several tests check a release by seeing the released state come back first from the system's
 * pool.
 */
#include "search/reachability/CollectSuccessorSink.h"
#include "search/reachability/EvaluateClockGuardFilter.h"
#include "search/reachability/StopSink.h"

#include "SearchFixture.h"
#include "dbm/bound.h"
#include "model/state/Region.h"
#include "model/system/Transition.h"
#include "search/OptionKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The stop and cost announcements a sink makes to its owner.
class Owner : public pipeline::Connectable {
public:
    void setProperty(const char* key, void* value) override
    {
        // Keys are compared as pointers, so only a sink that passes the option constants
        // themselves is counted; a MINCOST value is read as an int.
        if (key == option::STOP)
            ++stops;
        else if (key == option::MINCOST)
            announced.push_back(*static_cast<int*>(value));
    }
    int stops = 0;
    std::vector<int> announced;
};

// One process with one location and a single integer v, so v alone tells states apart and serves
// as their cost.
const char counter[] = "int[0, 9] v;\n"
                       "process P() { state A; init A; }\n"
                       "system P;\n";

// Used as the cost function: the first integer of the state, which in these models is v.
int valueOfV(const GlobalState* state)
{
    return state->getIntegers()->values()[0];
}

TEST(StopSink, KeepsACopyOfTheLastStateAndStopsTheOwner)
{
    CompiledModel model(counter);
    ASSERT_TRUE(model.system);
    Owner owner;
    GlobalState* first = model.system->getInitialState();
    GlobalState* second = first->clone();
    second->getIntegers()->values()[0] = 4;
    {
        StopSink sink(&owner, valueOfV);
        // Construction alone announces noCost once, before any state is put.
        EXPECT_EQ(owner.announced, std::vector<int>{StopSink::noCost});
        EXPECT_EQ(sink.getState(), nullptr);
        sink.put(first);
        GlobalState* firstCopy = sink.getState();
        ASSERT_NE(firstCopy, nullptr);
        // The sink keeps its own copy, not the pointer it was given, which is why the caller still
        // releases first and second at the end.
        EXPECT_NE(firstCopy, first);
        EXPECT_EQ(sink.getCost(), 0);
        sink.put(second);
        // Each put stops the owner, so two puts make two stops.
        EXPECT_EQ(owner.stops, 2);
        ASSERT_NE(sink.getState(), nullptr);
        EXPECT_EQ(valueOfV(sink.getState()), 4);
        EXPECT_EQ(sink.getCost(), 4);
        // The first copy went back to the pool: it is the next state handed out.
        GlobalState* reused = model.system->newState();
        EXPECT_EQ(reused, firstCopy);
        reused->release();
    }
    // The states put stay the caller's.
    EXPECT_EQ(valueOfV(first), 0);
    first->release();
    second->release();
}

TEST(MinCostSink, KeepsTheCheapestStateWithoutStopping)
{
    CompiledModel model(counter);
    ASSERT_TRUE(model.system);
    Owner owner;
    MinCostSink sink(&owner, valueOfV);
    GlobalState* state = model.system->getInitialState();
    // The same state is changed and put three times, so the sink has to copy it to still hold cost
    // 5 after the state is released below.
    for (int cost : {7, 5, 9}) {
        state->getIntegers()->values()[0] = cost;
        sink.put(state);
    }
    state->release();
    EXPECT_EQ(owner.stops, 0);
    // Only a cost below the best so far is announced: 7 is the first, 5 beats 7, 9 does not beat 5
    // and is neither announced nor kept.
    EXPECT_EQ(owner.announced, (std::vector<int>{StopSink::noCost, 7, 5}));
    ASSERT_NE(sink.getState(), nullptr);
    EXPECT_EQ(valueOfV(sink.getState()), 5);
    EXPECT_EQ(sink.getCost(), 5);
}

TEST(TraceStopSink, StoresTheIdsOfAFoundPath)
{
    Owner owner;
    TraceStopSink sink(&owner);
    EXPECT_FALSE(sink.isFound());
    EXPECT_EQ(sink.getFirst(), -1);
    EXPECT_EQ(sink.getSecond(), -1);
    // The pair carries the first and second trace ids of the found path.
    std::pair<int, int> ids(3, 8);
    sink.put(&ids);
    EXPECT_TRUE(sink.isFound());
    EXPECT_EQ(sink.getFirst(), 3);
    EXPECT_EQ(sink.getSecond(), 8);
    EXPECT_EQ(owner.stops, 1);
}

// The states put after the guards, with their zone's bounds on x.
class ZoneSink : public pipeline::PureSink<Succ> {
public:
    // Bound (0,1) is the lower bound on x as the DBM stores it, negated, so x >= 2 shows as
    // weak(-2); bound (1,0) is the upper bound. The sink owns each state it gets and releases it.
    bool put(Succ* pair) override
    {
        const Region* zone = pair->first->getZone();
        lower.push_back(zone->bound(0, 1));
        upper.push_back(zone->bound(1, 0));
        pair->first->release();
        return true;
    }
    std::vector<dbm_bound_t> lower;
    std::vector<dbm_bound_t> upper;
};

// Three edges from A to B, each with its own guard on x, so the test can combine the guards in any
// mix.
const char guarded[] = "clock x;\n"
                       "process P() { state A, B; init A;\n"
                       "  trans A -> B { guard x > 5; }, A -> B { guard x < 1; }, A -> B { guard x >= 2; }; }\n"
                       "system P;\n";

TEST(EvaluateClockGuardFilter, CutsByEveryGuardOrDropsTheState)
{
    CompiledModel model(guarded);
    ASSERT_TRUE(model.system);
    model.system->analyseProcesses();
    const Transition* above5 = &model.edge(0, 0);
    const Transition* below1 = &model.edge(0, 1);
    const Transition* from2 = &model.edge(0, 2);
    struct Case {
        std::vector<const Transition*> edges;
        bool passes;
        dbm_bound_t lower;
    };
    // After the delay x ranges from 0 upward; cutting by x >= 2 leaves lower bound weak(-2),
    // adding x > 5 tightens it to strict(-5), while x > 5 with x < 1 is empty. The lower bound of
    // the failing case is never checked.
    const std::vector<Case> cases = {
        {{}, true, dbm_bound_weak(0)},
        {{from2}, true, dbm_bound_weak(-2)},
        {{from2, above5}, true, dbm_bound_strict(-5)},
        {{above5, below1}, false, 0},
    };
    for (const Case& test : cases) {
        ZoneSink sink;
        EvaluateClockGuardFilter filter;
        filter.connect(&sink);
        GlobalState* state = model.system->getInitialState();
        // The delay lets x grow without limit, which is why every passing zone has an infinite
        // upper bound.
        state->delay();
        std::vector<const Transition*> edges = test.edges;
        // The filter reads the edges up to a null terminator.
        edges.push_back(nullptr);
        Succ pair{state, edges.data()};
        EXPECT_EQ(filter.put(&pair), test.passes);
        ASSERT_EQ(sink.lower.size(), test.passes ? 1u : 0u);
        if (test.passes) {
            EXPECT_EQ(sink.lower[0], test.lower);
            EXPECT_EQ(sink.upper[0], DBM_INFINITY);
        } else {
            // Dropped: the state is the next one its pool hands out.
            GlobalState* next = model.system->newState();
            EXPECT_EQ(next, state);
            next->release();
        }
    }
}

TEST(CollectSuccessorSink, AppendsTheStateWithItsEdges)
{
    CompiledModel model(guarded);
    ASSERT_TRUE(model.system);
    std::list<CollectedSuccessor> out;
    CollectSuccessorSink sink(out);
    GlobalState* state = model.system->getInitialState();
    const Transition* edges[] = {&model.edge(0, 2), &model.edge(0, 0), nullptr};
    Succ pair{state, edges};
    EXPECT_TRUE(sink.put(&pair));
    ASSERT_EQ(out.size(), 1u);
    // The state is stored as the same pointer, not a copy, so the test still releases it itself.
    EXPECT_EQ(out.front().first, state);
    // Only the edges before the null are kept, in their given order.
    EXPECT_EQ(out.front().second, (std::vector<const Transition*>{edges[0], edges[1]}));
    state->release();
}

} // namespace
