#include "search/liveness/LeadsToChecker.h"

#include "LivenessFixture.h"
#include "tests/search/reachability/SearchFixture.h"

#include "base/Exceptions.h"
#include "model/property/TCTLExpressions.h"
#include "search/StageRoles.h"
#include "search/successor/TransitionFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fixture::describe;

// The states each search expanded, in order: the transition stages of the
// two configurations below write here.
std::vector<std::string> reachabilityExpanded;
std::vector<std::string> livenessExpanded;

template <std::vector<std::string>* log>
class LoggingTransitionFilter : public NewTransitionFilter {
public:
    bool put(GlobalState* state) override
    {
        log->push_back(describe(state));
        return NewTransitionFilter::put(state);
    }
};

template <std::vector<std::string>* log>
pipeline::Connectable* createLoggingTransitionFilter()
{
    return new LoggingTransitionFilter<log>;
}

// A model with a cached reachability stage, checked for p --> q as the
// checker does it: a new leads-to checker per check over that stage, a
// sink that records every pair and stops the checker.
class LeadsToSearch {
public:
    explicit LeadsToSearch(const std::string& text, bool reuse = false) : model(text), reuse_(reuse)
    {
        cdd_init(64, 1024, 1024);
        cdd_set_collect_handler(nullptr);
        if (!model.system)
            return;
        model.system->analyseProcesses();
        cdd_add_clock_levels(model.initial().getZone()->dimension());
        reachabilityStages.set(role::NEW_TRANSITION_FILTER, &createLoggingTransitionFilter<&reachabilityExpanded>);
        livenessStages.set(role::NEW_TRANSITION_FILTER, &createLoggingTransitionFilter<&livenessExpanded>);
        reachability.reset(createReachabilityFilter(reachabilityStages));
        reachability->setProperty(option::REUSE, &reuse_);
        reachability->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&fixture::makeList));
        reachability->setProperty(option::SYSTEM, model.system.get());
        reachability->setProperty(option::TRACESTORE, traces.get());
        reachability->setProperty(option::SILENT, &silent_);
        root = traces->store(nullptr, -1);
    }
    ~LeadsToSearch()
    {
        checker.reset();
        reachability.reset();
        cdd_done();
    }

    // One check of p --> q from the initial state, or continuing the
    // previous search; the pairs received.
    std::vector<Witness> check(const std::string& p, const std::string& q, bool fromInitial = true)
    {
        reachabilityExpanded.clear();
        livenessExpanded.clear();
        checker.reset(createLeadsToChecker(reachability.get(), livenessStages));
        sink.stopped = checker.get();
        sink.witnesses.clear();
        checker->connect(&sink);
        property = new OrExpr(model.builder->compileProperty(model.parse(p)),
                              model.builder->compileProperty(model.parse(q)));
        bounds = std::make_unique<NormalisationInfo>();
        property->accept(*bounds);
        int passedSize = 1024;
        checker->setProperty(option::PASSEDLISTFACTORY, reinterpret_cast<void*>(&createDBMPassedList));
        checker->setProperty(option::SYSTEM, model.system.get());
        checker->setProperty(option::TRACESTORE, traces.get());
        checker->setProperty(option::EXPRESSION_INFO, bounds.get());
        checker->setProperty(option::EXPRESSION, property.get());
        checker->setProperty(option::PASSEDSIZE, &passedSize);
        checker->start();
        GlobalState* initial = nullptr;
        if (fromInitial) {
            initial = &model.initial();
            initial->setTraceId(root);
        }
        checker->put(initial);
        checker->finish();
        return sink.witnesses;
    }

    // The lengths of the counter-example's prefix and loop.
    std::pair<int, int> lengths(const Witness& witness)
    {
        return {traces->createTrace(witness.first)->length(),
                traces->createTrace(witness.first, witness.second)->length()};
    }

    std::set<GlobalState*> drainPool(int count = 500)
    {
        std::vector<GlobalState*> taken;
        for (int i = 0; i < count; ++i)
            taken.push_back(model.system->newState());
        for (GlobalState* state : taken)
            state->release();
        return {taken.begin(), taken.end()};
    }

    CompiledModel model;
    FilterConfiguration reachabilityStages;
    FilterConfiguration livenessStages;
    base::Handle<TraceStore> traces = new MemoryTraceStore;
    std::unique_ptr<ReachabilityFilter> reachability;
    int root = -1;
    TCTLExpressionHandle property;
    std::unique_ptr<NormalisationInfo> bounds;
    WitnessSink sink;
    std::unique_ptr<LeadsToChecker> checker;

private:
    bool reuse_;
    bool silent_ = true;
};

// A -> B -> C, each move within a time unit; time passes forever in C,
// whose self-loop keeps it from being deadlocked.
const char line[] = "clock x;\n"
                    "process P() { state A { x <= 1 }, B { x <= 1 }, C; init A;\n"
                    "  trans A -> B { assign x = 0; }, B -> C { assign x = 0; }, C -> C { };\n"
                    "}\n"
                    "system P;\n";

// A -> B -> C -> D, then D -> E -> G or back D -> C: the cycle C, D, C
// never reaches G.
const char cycle[] = "clock x;\n"
                     "process P() { state A { x <= 1 }, B { x <= 1 }, C { x <= 1 }, D { x <= 1 }, E { x <= 1 }, G;\n"
                     "  init A;\n"
                     "  trans A -> B { assign x = 0; }, B -> C { assign x = 0; }, C -> D { assign x = 0; },\n"
                     "        D -> E { assign x = 0; }, D -> C { assign x = 0; }, E -> G { assign x = 0; };\n"
                     "}\n"
                     "system P;\n";

// S -> L -> M -> G and S -> R -> M: both branches meet in M.
const char diamond[] = "clock x;\n"
                       "process P() { state S { x <= 1 }, L { x <= 1 }, R { x <= 1 }, M { x <= 1 }, G; init S;\n"
                       "  trans S -> L { assign x = 0; }, S -> R { assign x = 0; },\n"
                       "        L -> M { assign x = 0; }, R -> M { assign x = 0; }, M -> G { assign x = 0; };\n"
                       "}\n"
                       "system P;\n";

TEST(LeadsToChecker, VerdictsAndWhatTheLivenessSearchExplores)
{
    struct Case {
        const char* p;
        const char* q;
        std::vector<std::string> livenessExpanded;
        bool holds;
        // Of the pair received, when the property fails.
        std::pair<int, int> prefixAndLoop;
    };
    const std::vector<Case> cases = {
        // p is never reachable: the liveness search never runs.
        {"P.A && x > 1", "P.C", {}, true, {}},
        // not q fails on every p-state: nothing is explored.
        {"P.B", "P.B", {}, true, {}},
        {"P.A", "P.C", {"A|", "B|"}, true, {}},
        {"P.A", "P.B", {"A|"}, true, {}},
        // From B the path goes on to C, where time passes forever.
        {"P.B", "P.A", {"B|"}, false, {2, 0}},
        // The p-state itself lets time pass forever: the prefix ends there
        // and the loop is empty.
        {"P.C", "P.A", {}, false, {2, 0}},
    };
    for (const Case& test : cases) {
        LeadsToSearch search(line);
        ASSERT_TRUE(search.model.system);
        const std::vector<Witness> witnesses = search.check(test.p, test.q);
        const std::string name = std::string(test.p) + " --> " + test.q;
        EXPECT_EQ(livenessExpanded, test.livenessExpanded) << name;
        if (test.holds) {
            EXPECT_TRUE(witnesses.empty()) << name;
            continue;
        }
        ASSERT_EQ(witnesses.size(), 1u) << name;
        // An unbounded delay starts and ends in one state.
        EXPECT_EQ(witnesses[0].first, witnesses[0].second) << name;
        EXPECT_EQ(search.lengths(witnesses[0]), test.prefixAndLoop) << name;
    }
}

TEST(LeadsToChecker, CounterExampleLoopStopsBothSearches)
{
    LeadsToSearch search(cycle);
    ASSERT_TRUE(search.model.system);
    const std::vector<Witness> witnesses = search.check("P.B", "P.G");
    ASSERT_EQ(witnesses.size(), 1u);
    // Prefix A, B, C; loop C, D, C.
    EXPECT_EQ(search.lengths(witnesses[0]), std::make_pair(2, 2));
    // The loop closes while D is expanded: neither E (waiting in the
    // liveness search) nor B (waiting in the reachability search) is
    // expanded afterwards.
    EXPECT_EQ(livenessExpanded, (std::vector<std::string>{"B|", "C|", "D|"}));
    EXPECT_EQ(reachabilityExpanded, (std::vector<std::string>{"A|"}));
}

TEST(LeadsToChecker, LivenessPassedStatesAreSharedByAllPStates)
{
    LeadsToSearch search(diamond);
    ASSERT_TRUE(search.model.system);
    // From L the liveness search explores L and M; from R only R, its
    // successor M being passed; the p-state M is passed when the
    // reachability search reports it.
    EXPECT_TRUE(search.check("P.L || P.R || P.M", "P.G").empty());
    EXPECT_EQ(livenessExpanded, (std::vector<std::string>{"L|", "M|", "R|"}));
    EXPECT_EQ(reachabilityExpanded, (std::vector<std::string>{"S|", "L|", "R|", "M|", "G|"}));
}

TEST(LeadsToChecker, StoppedChecksReturnTheirStates)
{
    LeadsToSearch search(cycle);
    ASSERT_TRUE(search.model.system);
    ASSERT_EQ(search.check("P.B", "P.G").size(), 1u);
    search.checker.reset();
    const std::set<GlobalState*> pool = search.drainPool();
    for (int round = 0; round < 3; ++round) {
        // Each stop leaves states on the liveness search's front and
        // waiting stack; the checker is destroyed as the checker does.
        ASSERT_EQ(search.check("P.B", "P.G").size(), 1u);
        search.checker.reset();
        EXPECT_EQ(search.drainPool(), pool) << round;
    }
}

TEST(LeadsToChecker, ReusedSearchReportsFromStoredStates)
{
    LeadsToSearch search(cycle, true);
    ASSERT_TRUE(search.model.system);
    const std::vector<Witness> first = search.check("P.B", "P.G");
    ASSERT_EQ(first.size(), 1u);
    // No state: the stored states are queried again and B, stored by the
    // first check, starts a new liveness search.
    const std::vector<Witness> again = search.check("P.B", "P.G", false);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(search.lengths(again[0]), std::make_pair(2, 2));
    EXPECT_EQ(livenessExpanded, (std::vector<std::string>{"B|", "C|", "D|"}));
}

TEST(LeadsToChecker, RejectsAnExpressionThatIsNoPair)
{
    LeadsToSearch search(line);
    ASSERT_TRUE(search.model.system);
    std::unique_ptr<LeadsToChecker> checker(createLeadsToChecker(search.reachability.get(), search.livenessStages));
    TCTLExpressionHandle p = search.model.builder->compileProperty(search.model.parse("P.A"));
    TCTLExpressionHandle halfPair = new OrExpr(p, nullptr);
    EXPECT_THROW(checker->setProperty(option::EXPRESSION, p.get()), Bug);
    EXPECT_THROW(checker->setProperty(option::EXPRESSION, halfPair.get()), Bug);
}

} // namespace
