#include "SearchFixture.h"

#include "search/StageRoles.h"
#include "search/reachability/StopSink.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using fixture::RecordingSink;
using fixture::Search;

namespace {

// Fischer's protocol for two processes; with the guard "x >= k" in place
// of "x > k" mutual exclusion fails.
std::string fischer(const char* waitGuard)
{
    return std::string("const int k = 2;\n"
                       "int[0, 2] id;\n"
                       "process P(const int pid) {\n"
                       "  clock x;\n"
                       "  state A, req { x <= k }, wait, cs;\n"
                       "  init A;\n"
                       "  trans A -> req { guard id == 0; assign x = 0; },\n"
                       "        req -> wait { assign x = 0, id = pid; },\n"
                       "        wait -> req { guard id == 0; assign x = 0; },\n"
                       "        wait -> cs { guard ")
        + waitGuard
        + " && id == pid; },\n"
          "        cs -> A { assign id = 0; };\n"
          "}\n"
          "P1 := P(1);\n"
          "P2 := P(2);\n"
          "system P1, P2;\n";
}

// R -> A -> C and R -> B -> D, each edge setting v to its target's number.
const char tree[] = "int[0, 9] v;\n"
                    "process P() {\n"
                    "  state R, A, B, C, D;\n"
                    "  init R;\n"
                    "  trans R -> A { assign v = 1; }, R -> B { assign v = 2; },\n"
                    "        A -> C { assign v = 3; }, B -> D { assign v = 4; };\n"
                    "}\n"
                    "system P;\n";

const char line[] = "int[0, 9] v;\n"
                    "process P() {\n"
                    "  state R, A, B, C;\n"
                    "  init R;\n"
                    "  trans R -> A { assign v = 1; }, A -> B { assign v = 2; }, B -> C { assign v = 3; };\n"
                    "}\n"
                    "system P;\n";

TEST(ReachabilitySearch, VerdictsUnderEveryOrderAndReduction)
{
    struct Case {
        const char* guard;
        bool invariant; // A[] when true, else E<>
        const char* property;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"x > k", true, "!(P1.cs && P2.cs)", true},
        {"x >= k", true, "!(P1.cs && P2.cs)", false},
        {"x > k", false, "P1.cs", true},
        {"x > k", false, "P1.cs && P2.cs", false},
        {"x >= k", false, "P1.cs && P2.cs", true},
        {"x > k", false, "P1.wait && P1.x > 5", true},
        {"x > k", false, "P1.req && P1.x > 2", false},
        {"x > k", true, "!P1.req || P1.x <= 2", true},
        {"x > k", true, "P1.x <= 2", false},
        {"x > k", false, "(P1.cs && P2.cs) || (P1.req && P1.x > 3)", false},
        {"x > k", false, "(P1.cs && P2.cs) || P2.cs", true},
    };
    for (int order : {0, 1})
        for (int reduction : {0, 1, 2})
            for (const Case& test : cases) {
                Search search(fischer(test.guard), order, reduction);
                ASSERT_TRUE(search.filter);
                const bool holds = test.invariant ? search.invariant(test.property) : search.reachable(test.property);
                EXPECT_EQ(holds, test.holds) << (test.invariant ? "A[] " : "E<> ") << test.property << " with "
                                             << test.guard << ", order " << order << ", reduction " << reduction;
            }
}

TEST(ReachabilitySearch, NewStatesAreQueriedInTheOrderOfTheList)
{
    struct Case {
        int order;
        std::vector<std::string> seen;
    };
    for (const Case& test : std::vector<Case>{
             {0, {"R|0", "A|1", "B|2", "C|3", "D|4"}},
             {1, {"R|0", "A|1", "B|2", "D|4", "C|3"}},
         }) {
        Search search(tree, test.order, 0);
        ASSERT_TRUE(search.filter);
        RecordingSink all;
        search.run("1", &all);
        EXPECT_EQ(all.seen, test.seen) << "order " << test.order;
        // A second run from a state starts afresh.
        RecordingSink again;
        search.run("1", &again);
        EXPECT_EQ(again.seen, test.seen) << "order " << test.order;
    }
}

int pairsCounted = 0;

// A progress stage that counts the successor pairs.
class CountingStage : public pipeline::AbstractFilter<Succ, Succ> {
public:
    bool put(Succ* pair) override
    {
        ++pairsCounted;
        return next->put(pair);
    }
};

pipeline::Connectable* makeCountingStage()
{
    return new CountingStage();
}

TEST(ReachabilitySearch, TheProgressStageCountsEverySuccessorUnlessSilent)
{
    for (bool silent : {true, false}) {
        Search search(tree, 0, 0);
        search.configuration.set(role::PROGRESS_FILTER, makeCountingStage);
        search.filter.reset(createReachabilityFilter(search.configuration));
        search.filter->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&fixture::makeList));
        search.filter->setProperty(option::SYSTEM, search.model.system.get());
        pairsCounted = 0;
        RecordingSink all;
        search.run("1", &all, true, false, silent);
        EXPECT_EQ(all.seen.size(), 5u);
        EXPECT_EQ(pairsCounted, silent ? 0 : 4);
    }
}

int valueOfV(const GlobalState* state)
{
    return state->getIntegers()->values()[0];
}

TEST(ReachabilitySearch, SortingOrdersTheSuccessorsOfEachStateByDescendingKey)
{
    Search search(tree, 0, 0);
    ASSERT_TRUE(search.filter);
    bool sort = true;
    search.filter->setProperty(option::SORT, &sort);
    search.filter->setProperty(option::PRUNING, reinterpret_cast<void*>(&valueOfV));
    RecordingSink all;
    search.run("1", &all);
    EXPECT_EQ(all.seen, (std::vector<std::string>{"R|0", "B|2", "A|1", "D|4", "C|3"}));
}

TEST(ReachabilitySearch, ASatisfyingInitialStateStopsBeforeAnySuccessor)
{
    Search search(fischer("x > k"), 0, 1);
    ASSERT_TRUE(search.filter);
    StopSink sink(search.filter.get(), nullptr);
    search.run("P1.A && P2.A", &sink);
    ASSERT_NE(sink.getState(), nullptr);
    EXPECT_EQ(fixture::describe(sink.getState()), "A A|0");
    // The initial state is stored and still waiting; nothing else is.
    EXPECT_EQ(search.filter->getPassedWaitingList()->size(), 1);
}

TEST(ReachabilitySearch, AStoppedSearchContinuesWithTheWaitingStates)
{
    Search search(line, 0, 0);
    ASSERT_TRUE(search.filter);
    std::vector<std::string> found;
    for (int run = 0; run < 5; ++run) {
        RecordingSink stopping(search.filter.get());
        search.run("1", &stopping, run == 0);
        EXPECT_LE(stopping.seen.size(), 1u);
        found.insert(found.end(), stopping.seen.begin(), stopping.seen.end());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"R|0", "A|1", "B|2", "C|3"}));
}

TEST(ReachabilitySearch, OnlyTheFirstListFactoryMakesAList)
{
    Search search(tree, 0, 1);
    ASSERT_TRUE(search.filter);
    const int made = fixture::listsMade;
    PassedWaitingList* list = search.filter->getPassedWaitingList();
    ASSERT_NE(list, nullptr);
    search.filter->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&fixture::makeList));
    EXPECT_EQ(fixture::listsMade, made);
    EXPECT_EQ(search.filter->getPassedWaitingList(), list);
}

TEST(ReachabilitySearch, FoundStatesCarryTheirTraceId)
{
    Search search(line, 1, 1);
    ASSERT_TRUE(search.filter);
    StopSink sink(search.filter.get(), nullptr);
    search.run("P.C", &sink);
    ASSERT_NE(sink.getState(), nullptr);
    TraceHandle trace = search.traces->createTrace(sink.getState()->getTraceId());
    EXPECT_EQ(trace->length(), 3);
}

// Reuse: a second property is checked on every state the first search
// visited, the ones the reduction did not store included.
TEST(ReachabilitySearch, ReuseQueriesEveryVisitedState)
{
    struct Run {
        int reduction;
        bool traced;
    };
    for (const Run run : {Run{0, true}, Run{1, true}, Run{2, true}, Run{2, false}}) {
        const int reduction = run.reduction;
        Search search(tree, 0, reduction, true, run.traced);
        ASSERT_TRUE(search.filter);
        RecordingSink none;
        search.run("v > 8", &none);
        EXPECT_TRUE(none.seen.empty());

        RecordingSink reused;
        search.run("1", &reused, false);
        if (reduction == 2) {
            // Only the initial state is stored; the others are regenerated,
            // each after the states below it.
            for (int l = 1; l < 5; ++l)
                ASSERT_FALSE(search.model.process(0).isMarked(l)) << l;
            EXPECT_EQ(reused.seen, (std::vector<std::string>{"C|3", "A|1", "D|4", "B|2", "R|0"}));
        } else {
            std::vector<std::string> sorted = reused.seen;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<std::string>{"A|1", "B|2", "C|3", "D|4", "R|0"}))
                << "reduction " << reduction;
        }
    }
}

// Under conservative reduction only successors with a committed process
// were left unstored, so only those are regenerated.
TEST(ReachabilitySearch, ReuseUnderConservativeReductionRegeneratesCommittedStates)
{
    const char committed[] = "int[0, 9] v;\n"
                             "process P() {\n"
                             "  state R, A, B;\n"
                             "  commit A;\n"
                             "  init R;\n"
                             "  trans R -> A { assign v = 1; }, A -> B { assign v = 2; };\n"
                             "}\n"
                             "system P;\n";
    Search search(committed, 0, 1, true);
    ASSERT_TRUE(search.filter);
    ASSERT_FALSE(search.model.process(0).isMarked(1));
    RecordingSink none;
    search.run("v > 8", &none);
    RecordingSink reused;
    search.run("1", &reused, false);
    std::vector<std::string> sorted = reused.seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"A|1", "B|2", "R|0"}));
    const auto a = std::find(reused.seen.begin(), reused.seen.end(), "A|1");
    const auto r = std::find(reused.seen.begin(), reused.seen.end(), "R|0");
    EXPECT_LT(a, r);
}

// Counts the states it is given and the distinct ones; throws after a
// budget, so that a replay that walks every path fails instead of hanging.
class CountingSink : public pipeline::PureSink<GlobalState> {
public:
    explicit CountingSink(size_t budget) : budget_(budget) {}
    bool put(GlobalState* state) override
    {
        if (++count > budget_)
            throw std::runtime_error("state budget exhausted");
        distinct.insert(fixture::describe(state));
        return true;
    }
    size_t count = 0;
    std::set<std::string> distinct;

private:
    size_t budget_;
};

// Three independent lines of six edges: 343 states, of which aggressive
// reduction stores only those reached again; every other path through
// them is an interleaving of its own. The replay queries every state,
// and no state more than twice.
TEST(ReachabilitySearch, ReuseWalksEachUnstoredStateOnce)
{
    std::string lines;
    for (int p = 0; p < 3; ++p) {
        lines += "process P" + std::to_string(p) + "() {\n  state a0, a1, a2, a3, a4, a5, a6;\n  init a0;\n  trans ";
        for (int l = 0; l < 6; ++l)
            lines += (l ? ", a" : "a") + std::to_string(l) + " -> a" + std::to_string(l + 1) + " { }";
        lines += ";\n}\n";
    }
    lines += "system P0, P1, P2;\n";
    for (int order : {0, 1}) {
        Search search(lines, order, 2, true);
        ASSERT_TRUE(search.filter);
        RecordingSink none;
        search.run("P0.a0 && P0.a1", &none);
        EXPECT_TRUE(none.seen.empty());
        CountingSink reused(10 * 343);
        EXPECT_NO_THROW(search.run("1", &reused, false)) << "order " << order;
        EXPECT_EQ(reused.distinct.size(), 343u) << "order " << order;
        EXPECT_LE(reused.count, 2u * 343) << "order " << order;
    }
}

// D on paths of one to four edges from R (R -> D, R -> A -> D, A -> B -> D,
// B -> C -> D); no cycle, so aggressive reduction stores R alone. Breadth
// first D arrives on four levels, each after it was explored: it is
// explored without being stored twice, stored at its third arrival, and
// covers the fourth. Depth first every arrival finds D still waiting.
TEST(ReachabilitySearch, AStateReachedAgainIsStoredAfterItsExplorations)
{
    const char paths[] = "int[0, 1] v;\n"
                         "process P() {\n"
                         "  state R, A, B, C, D;\n"
                         "  init R;\n"
                         "  trans R -> D { }, R -> A { }, A -> D { }, A -> B { }, B -> D { }, B -> C { }, C -> D { };\n"
                         "}\n"
                         "system P;\n";
    struct Row {
        int order;
        long explorations;
        int stored;
    };
    for (const Row row : {Row{0, 3, 2}, Row{1, 1, 1}}) {
        Search search(paths, row.order, 2);
        ASSERT_TRUE(search.filter);
        RecordingSink queried;
        search.run("1", &queried);
        EXPECT_EQ(std::count(queried.seen.begin(), queried.seen.end(), "D|0"), row.explorations)
            << "order " << row.order;
        std::unique_ptr<pipeline::Source<GlobalStateReference*>> stored(
            search.filter->getPassedWaitingList()->enumerate());
        GlobalStateReference* reference = nullptr;
        int count = 0;
        while (stored->get(&reference))
            ++count;
        EXPECT_EQ(count, row.stored) << "order " << row.order;
    }
}

TEST(ReachabilitySearch, ReuseWithoutReuseOptionOnlyContinues)
{
    Search search(tree, 0, 0, false);
    ASSERT_TRUE(search.filter);
    RecordingSink none;
    search.run("v > 8", &none);
    RecordingSink again;
    search.run("1", &again, false);
    EXPECT_TRUE(again.seen.empty());
}

std::string location(int l)
{
    std::string name = "L";
    name += std::to_string(l);
    return name;
}

// Runs work on a thread with a stack of `bytes`, waiting for it.
void runOnStack(size_t bytes, std::function<void()> work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// A chain of transient states far longer than a small call stack could
// hold one frame set per state.
TEST(ReachabilitySearch, ReuseRegeneratesALongTransientChainWithoutRecursion)
{
    const int n = 20000;
    std::string text = "int[0, 1] v;\nprocess P() {\n  state L0";
    for (int l = 1; l <= n; ++l)
        text.append(", ").append(location(l));
    text += ";\n  init L0;\n  trans L0 -> L1 {}";
    for (int l = 1; l < n; ++l)
        text.append(", ").append(location(l)).append(" -> ").append(location(l + 1)).append(" {}");
    text += ";\n}\nsystem P;\n";

    Search search(text, 1, 2, true);
    ASSERT_TRUE(search.filter);
    ASSERT_FALSE(search.model.process(0).isMarked(n / 2));
    RecordingSink none;
    search.run("v == 1", &none);
    RecordingSink reused;
    runOnStack(1 << 20, [&] { search.run("1", &reused, false); });
    ASSERT_EQ(reused.seen.size(), size_t(n + 1));
    for (int i = 0; i <= n; i += 997)
        EXPECT_EQ(reused.seen[size_t(i)], location(n - i).append("|0"));
    EXPECT_EQ(reused.seen.back(), "L0|0");
}

} // namespace
