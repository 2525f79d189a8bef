// The liveness search against the reachability search on the same models:
// Fischer's protocol for n processes, compiled from generated text, checked
// with the standard stage configuration, conservative reduction, a DBM
// passed list for the liveness search and no trace store (as a check that
// asks for no trace). Each case counts the states the searches expand, so
// that their rates can be compared as well as their times.
//
// - Reachability: the whole state space (property 1).
// - Leads-to: P1.req --> P1.wait, which holds, so the reachability search
//   reports every state with P1 in req and each of them starts a liveness
//   search through the states where P1 has not reached wait; compared with
//   the reachability search for E<> P1.req that finds the same p-states.
// - E[]: E[] t <= 12 on Fischer's protocol with a global clock t that is
//   never reset; no path keeps it (every round of the protocol takes
//   time), so the liveness search explores every state reachable by time
//   12; compared with the reachability search on the same protocol with
//   the invariant t <= 12 on every location, which explores those states.
//   The same with (deadlock || not deadlock) conjoined: the same states,
//   two conjunctions to cross between.
// - Clock disjuncts: E[] over a property whose normal form has many
//   conjunctions, on one location with no edge, so that the cost is the
//   restricted delay of the initial state crossing between them.

#include "base/Handle.h"
#include "cdd/levels.h"
#include "cdd/library.h"
#include "model/compile/CommonBuilder.h"
#include "model/property/TCTLExpressions.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "search/FilterConfiguration.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/checker/DeadlockExpr.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/liveness/LeadsToChecker.h"
#include "search/liveness/LivenessChecker.h"
#include "search/pipeline/PureSink.h"
#include "search/reachability/ReachabilityFilter.h"
#include "search/storage/PassedListFactories.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/successor/TransitionFilter.h"
#include "search/trace/TraceStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// States put into a transition stage made by the configuration below.
long expanded = 0;

class CountingTransitionFilter : public NewTransitionFilter {
public:
    bool put(GlobalState* state) override
    {
        ++expanded;
        return NewTransitionFilter::put(state);
    }
};

pipeline::Connectable* createCountingTransitionFilter()
{
    return new CountingTransitionFilter;
}

void clearTables()
{
    ClockInfo::clear();
    ChannelInfo::clear();
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
}

// Fischer's protocol for n processes. The clock t, which no edge resets,
// is there only with a horizon: 0 for none, -1 for t without bound, else
// the invariant t <= horizon on every location.
std::string fischer(int n, int horizon = 0)
{
    std::string text = "const int k = 2;\nint[0, " + std::to_string(n) + "] id;\n";
    std::string bound;
    if (horizon != 0)
        text += "clock t;\n";
    if (horizon > 0)
        bound = "t <= " + std::to_string(horizon);
    const std::string invariant = bound.empty() ? "" : " { " + bound + " }";
    text += "process P(const int pid) {\n"
            "  clock x;\n"
            "  state A" + invariant + ", req { x <= k" + (bound.empty() ? "" : " && " + bound) + " }, wait" + invariant
        + ", cs" + invariant + ";\n"
            "  init A;\n"
            "  trans A -> req { guard id == 0; assign x = 0; },\n"
            "        req -> wait { assign x = 0, id = pid; },\n"
            "        wait -> req { guard id == 0; assign x = 0; },\n"
            "        wait -> cs { guard x > k && id == pid; },\n"
            "        cs -> A { assign id = 0; };\n"
            "}\n";
    std::string names;
    for (int i = 1; i <= n; ++i) {
        const std::string index = std::to_string(i);
        text += "P" + index + " := P(" + index + ");\n";
        names += (i > 1 ? ", P" : "P") + index;
    }
    return text + "system " + names + ";\n";
}

// The search order of the reachability stage: 0 breadth first, 1 depth
// first.
int reachabilityOrder = 0;

PassedWaitingList* passedWaitingList()
{
    return createSimplePassedWaitingList(reachabilityOrder, 0);
}

class CountingSink : public pipeline::PureSink<GlobalState> {
public:
    bool put(GlobalState*) override
    {
        ++count;
        return true;
    }
    long count = 0;
};

class PairSink : public pipeline::PureSink<std::pair<int, int>> {
public:
    explicit PairSink(pipeline::Connectable* owner) : owner_(owner) {}
    bool put(std::pair<int, int>*) override
    {
        found = true;
        owner_->setProperty(option::STOP, nullptr);
        return true;
    }
    bool found = false;

private:
    pipeline::Connectable* owner_;
};

// A compiled model with the diagram library started and the stages a
// checker would use.
class Model {
public:
    explicit Model(const std::string& text)
    {
        clearTables();
        registerDeadlockProperty();
        if (!VEKT::loadKPLBuffer(text.c_str(), &errors, &parsed, true) || !errors.getErrors().empty())
            return;
        builder = new CommonBuilder(&parsed);
        system = builder->build();
        system->analyseProcesses();
        cdd_init(64, 100000, 100000);
        cdd_set_collect_handler(nullptr);
        cdd_add_clock_levels(uint32_t(builder->getClockCount()));
        libraryStarted_ = true;
        configuration.set(role::NEW_TRANSITION_FILTER, &createCountingTransitionFilter);
    }
    ~Model()
    {
        if (initial)
            initial->release();
        system = nullptr;
        builder = nullptr;
        if (libraryStarted_)
            cdd_done();
        clearTables();
    }

    bool ready(benchmark::State& bench)
    {
        if (system)
            return true;
        std::string message = "the generated model does not load";
        for (const VEKT::error_t& error : errors.getErrors())
            message.append(": ").append(error.toString());
        bench.SkipWithError(message.c_str());
        return false;
    }

    TCTLExpressionHandle compile(const char* text)
    {
        VEKT::ErrorCollector propertyErrors;
        return builder->compileProperty(VEKT::parseExpression(text, &propertyErrors, &parsed, true));
    }

    // A new reachability stage set up as the checker's cached stage.
    std::unique_ptr<ReachabilityFilter> reachability()
    {
        std::unique_ptr<ReachabilityFilter> stage(createReachabilityFilter(configuration));
        stage->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&passedWaitingList));
        stage->setProperty(option::SYSTEM, system.get());
        stage->setProperty(option::TRACESTORE, traces.get());
        return stage;
    }

    // Sets what the checker sets on a liveness or leads-to checker.
    void configure(pipeline::Connectable& checker, TCTLExpression* property, NormalisationInfo& bounds)
    {
        int passedSize = 1 << 16;
        checker.setProperty(option::PASSEDLISTFACTORY, reinterpret_cast<void*>(&createDBMPassedList));
        checker.setProperty(option::SYSTEM, system.get());
        checker.setProperty(option::TRACESTORE, traces.get());
        checker.setProperty(option::EXPRESSION_INFO, &bounds);
        checker.setProperty(option::EXPRESSION, property);
        checker.setProperty(option::PASSEDSIZE, &passedSize);
    }

    GlobalState* initialState()
    {
        if (!initial)
            initial = system->getInitialState();
        return initial;
    }

    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem parsed;
    base::Handle<CommonBuilder> builder;
    base::Handle<System> system;
    FilterConfiguration configuration;
    base::Handle<TraceStore> traces = new NullTraceStore;
    GlobalState* initial = nullptr;

private:
    bool libraryStarted_ = false;
};

void report(benchmark::State& bench, long expandedPerSearch, const char* verdictName, bool verdict)
{
    bench.counters["expanded"] = double(expandedPerSearch);
    bench.counters["expanded/s"] = benchmark::Counter(double(expandedPerSearch) * double(bench.iterations()),
                                                      benchmark::Counter::kIsRate);
    bench.counters[verdictName] = verdict ? 1 : 0;
}

// One reachability search for E<> property, reporting every state found.
void runReachability(benchmark::State& bench, int horizon, const char* property, int order = 0)
{
    reachabilityOrder = order;
    Model model(fischer(int(bench.range(0)), horizon));
    if (!model.ready(bench))
        return;
    TCTLExpressionHandle compiled = model.compile(property);
    NormalisationInfo bounds;
    compiled->accept(bounds);
    std::unique_ptr<ReachabilityFilter> search = model.reachability();
    search->setProperty(option::EXPRESSION_INFO, &bounds);
    search->setProperty(option::EXPRESSION, compiled.get());
    CountingSink found;
    search->connect(&found);
    long perSearch = 0;
    for (auto _ : bench) {
        expanded = 0;
        found.count = 0;
        search->start();
        search->put(model.initialState());
        search->finish();
        perSearch = expanded;
    }
    report(bench, perSearch, "found", found.count > 0);
}

void BM_FischerReachability(benchmark::State& bench)
{
    runReachability(bench, 0, "1");
}
BENCHMARK(BM_FischerReachability)->DenseRange(4, 5)->Unit(benchmark::kMillisecond);

void BM_FischerReachabilityOfReq(benchmark::State& bench)
{
    runReachability(bench, 0, "P1.req");
}
BENCHMARK(BM_FischerReachabilityOfReq)->DenseRange(4, 5)->Unit(benchmark::kMillisecond);

// One leads-to check of P1.req --> P1.wait per iteration, over a new
// checker and the cached reachability stage, as the checker runs it.
void BM_FischerLeadsTo(benchmark::State& bench)
{
    Model model(fischer(int(bench.range(0))));
    if (!model.ready(bench))
        return;
    TCTLExpressionHandle property = new OrExpr(model.compile("P1.req"), model.compile("P1.wait"));
    NormalisationInfo bounds;
    property->accept(bounds);
    std::unique_ptr<ReachabilityFilter> reachability = model.reachability();
    long perSearch = 0;
    bool holds = true;
    for (auto _ : bench) {
        expanded = 0;
        std::unique_ptr<LeadsToChecker> checker(createLeadsToChecker(reachability.get(), model.configuration));
        PairSink sink(checker.get());
        checker->connect(&sink);
        model.configure(*checker, property.get(), bounds);
        checker->start();
        checker->put(model.initialState());
        checker->finish();
        holds = !sink.found;
        perSearch = expanded;
    }
    report(bench, perSearch, "holds", holds);
}
BENCHMARK(BM_FischerLeadsTo)->DenseRange(4, 5)->Unit(benchmark::kMillisecond);

constexpr int horizon = 12;

// The states reachable by time 12: the invariant t <= 12 everywhere;
// range(1) is the search order.
void BM_FischerBoundedReachability(benchmark::State& bench)
{
    runReachability(bench, horizon, "1", int(bench.range(1)));
}
BENCHMARK(BM_FischerBoundedReachability)->ArgsProduct({{4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

// One liveness search of the compiled property from the model's initial
// state, as the checker runs it; whether it found a witness.
bool searchOnce(Model& model, TCTLExpression* property, NormalisationInfo& bounds)
{
    std::unique_ptr<LivenessChecker> checker(createLivenessChecker(model.configuration));
    PairSink sink(checker.get());
    checker->connect(&sink);
    model.configure(*checker, property, bounds);
    checker->start();
    checker->put(model.initialState());
    checker->finish();
    return sink.found;
}

// One liveness check of E[] t <= T per iteration, as the checker runs it;
// with deadlock, E[] t <= T && (deadlock || not deadlock), the same set of
// valuations as two conjunctions to cross between.
void runBoundedLiveness(benchmark::State& bench, const std::string& property)
{
    Model model(fischer(int(bench.range(0)), -1));
    if (!model.ready(bench))
        return;
    TCTLExpressionHandle compiled = model.compile(property.c_str());
    NormalisationInfo bounds;
    compiled->accept(bounds);
    long perSearch = 0;
    bool found = false;
    for (auto _ : bench) {
        expanded = 0;
        found = searchOnce(model, compiled.get(), bounds);
        perSearch = expanded;
    }
    report(bench, perSearch, "found", found);
}

void BM_FischerBoundedLiveness(benchmark::State& bench)
{
    runBoundedLiveness(bench, "t <= " + std::to_string(horizon));
}
BENCHMARK(BM_FischerBoundedLiveness)->DenseRange(4, 5)->Unit(benchmark::kMillisecond);

void BM_FischerBoundedLivenessDeadlock(benchmark::State& bench)
{
    runBoundedLiveness(bench, "t <= " + std::to_string(horizon) + " && (deadlock || not deadlock)");
}
BENCHMARK(BM_FischerBoundedLivenessDeadlock)->DenseRange(4, 5)->Unit(benchmark::kMillisecond);

// One liveness check of E[] property on the one location P.A with no edge.
void runOneLocation(benchmark::State& bench, const std::string& property)
{
    Model model("clock x;\nprocess P() {\n  state A;\n  init A;\n}\nsystem P;\n");
    if (!model.ready(bench))
        return;
    TCTLExpressionHandle compiled = model.compile(property.c_str());
    NormalisationInfo bounds;
    compiled->accept(bounds);
    bool found = false;
    for (auto _ : bench)
        found = searchOnce(model, compiled.get(), bounds);
    bench.counters["found"] = found ? 1 : 0;
}

// E[] x < 1 || ... || x < k || P.A: k + 1 conjunctions (holds).
void BM_ClockDisjuncts(benchmark::State& bench)
{
    std::string property;
    for (int i = 1; i <= int(bench.range(0)); ++i)
        property += "x < " + std::to_string(i) + " || ";
    runOneLocation(bench, property + "P.A");
}
BENCHMARK(BM_ClockDisjuncts)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// E[] (x < 1 || true) && ... && (x < k || true): 2^k conjunctions (holds).
void BM_ClockOrTrueConjuncts(benchmark::State& bench)
{
    std::string property;
    for (int i = 1; i <= int(bench.range(0)); ++i)
        property += (i > 1 ? " && " : "") + std::string("(x < ") + std::to_string(i) + " || true)";
    runOneLocation(bench, property);
}
BENCHMARK(BM_ClockOrTrueConjuncts)->DenseRange(2, 6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
