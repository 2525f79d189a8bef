// Successors per second through the innermost chain of a search: the
// transition stage, the successor stage, the trace-store stage, the
// store-flag stage and the delay stage, on models built by hand; the trace
// store keeps nothing (no trace asked for) or every record (a memory store).
// The reachability case runs whole breadth-first searches through the
// reachability stage on Fischer's protocol, compiled from the generated
// benchmark model.
// Every successor benchmark first explores the model breadth first (without a passed
// list) to a sample of its reachable states, then times the successors of
// the sample.

#include "base/Handle.h"
#include "bench/models/BenchmarkModels.h"
#include "model/tables/ChannelInfo.h"
#include "model/property/ClockExpr.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/code/Expressions.h"
#include "model/state/GlobalState.h"
#include "model/system/Process.h"
#include "model/state/PublicState.h"
#include "model/system/System.h"
#include "model/property/TCTLExpressions.h"
#include "model/system/Transition.h"
#include "model/tables/VariableInfo.h"
#include "model/compile/CommonBuilder.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "search/FilterConfiguration.h"
#include "search/OptionKeys.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/reachability/ReachabilityFilter.h"
#include "search/StageRoles.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/pipeline/PureSink.h"
#include "search/successor/DelayFilter.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"
#include "search/successor/TraceStoreFilter.h"
#include "search/successor/TransitionFilter.h"
#include "search/trace/MemoryTraceStore.h"
#include "search/trace/TraceStore.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// --- Expressions as compilation would make them ---------------------------------

// integer[index] == value.
class Equals : public Expression {
public:
    Equals(int index, int value) : index_(index), value_(value) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override { return state.getVariables()[index_] == value_; }

private:
    int index_;
    int value_;
};

// Optionally integer[index] := value, then the listed clocks reset to 0.
class Update : public Expression {
public:
    Update(int index, int value, std::vector<int> clocks) : index_(index), value_(value), clocks_(std::move(clocks)) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        if (index_ >= 0)
            state.getVariables()[index_] = value_;
        for (int clock : clocks_)
            state.resetClock(clock, 0);
        return 0;
    }

private:
    int index_;
    int value_;
    std::vector<int> clocks_;
};

// x_i - x_j <= bound, or < bound.
TCTLExpressionHandle clockBound(int i, int j, int bound, bool strict)
{
    std::set<int> is = i == 0 ? std::set<int>{} : std::set<int>{i};
    std::set<int> js = j == 0 ? std::set<int>{} : std::set<int>{j};
    return new ClockExpr(
        ClockConstraint(new Constant(i), new Constant(j), new Constant(bound), strict, is, js, bound, bound));
}

void clearTables()
{
    ClockInfo::clear();
    ClockInfo::setTimeClock(-1);
    ChannelInfo::clear();
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
}

// --- A model built by hand ---------------------------------------------------------

class Model {
public:
    // Processes of the given location counts; location names are numbers.
    explicit Model(const std::vector<int>& locationCounts)
    {
        int total = 0;
        for (int n : locationCounts)
            total += n;
        system = new System(int(locationCounts.size()), total);
        for (size_t p = 0; p < locationCounts.size(); ++p) {
            std::string name = "P";
            name += std::to_string(p);
            ProcessHandle process = new Process(locationCounts[p], name);
            for (int l = 0; l < locationCounts[p]; ++l)
                process->setLocation(l, system->getLocations().add(process.get(), l, std::to_string(l), false, false));
            process->setInitialLocation(process->getLocation(0));
            processes.push_back(process);
            edges.emplace_back();
        }
    }

    void edge(int p, int from, int to, int sync, ExpressionHandle dataGuard, TCTLExpressionHandle clockGuard,
              ExpressionHandle assignment)
    {
        TransitionHandle edge = new Transition();
        edge->setSource(processes[size_t(p)]->getLocation(from));
        edge->setTarget(processes[size_t(p)]->getLocation(to));
        edge->setSynchronisation(new Constant(sync), sync == 0 ? std::set<int>{} : std::set<int>{sync}, "");
        edge->setGuard(dataGuard ? dataGuard : new Constant(1),
                       clockGuard ? clockGuard : new TCTLExpressionAdaptor(new Constant(1)), "");
        edge->setAssignment(assignment, "");
        edges[size_t(p)].push_back(edge);
    }

    void invariant(int p, int location, TCTLExpressionHandle invariant)
    {
        processes[size_t(p)]->getLocation(location)->setInvariant(invariant, "");
    }

    System& finish()
    {
        for (size_t p = 0; p < processes.size(); ++p) {
            processes[p]->setTransitions(edges[p]);
            system->setProcess(int(p), processes[p]);
        }
        system->analyseProcesses();
        return *system;
    }

    base::Handle<System> system;
    std::vector<ProcessHandle> processes;
    std::vector<std::vector<TransitionHandle>> edges;
};

// Fischer's mutual exclusion: process i (clock i + 1) goes idle -> request
// (id == 0, x := 0; invariant x <= 2) -> wait (x <= 2, id := i + 1, x := 0)
// -> critical (x > 2, id == i + 1) -> idle (id := 0); wait -> request when
// id == 0 again.
void buildFischer(Model& model, int n)
{
    const int k = 2;
    for (int i = 0; i < n; ++i) {
        int x = i + 1;
        model.edge(i, 0, 1, 0, new Equals(0, 0), nullptr, new Update(-1, 0, {x}));
        model.edge(i, 1, 2, 0, nullptr, clockBound(x, 0, k, false), new Update(0, i + 1, {x}));
        model.edge(i, 2, 1, 0, new Equals(0, 0), nullptr, new Update(-1, 0, {x}));
        model.edge(i, 2, 3, 0, new Equals(0, i + 1), clockBound(0, x, -k, true), nullptr);
        model.edge(i, 3, 0, 0, nullptr, nullptr, new Update(0, 0, {}));
        model.invariant(i, 1, clockBound(x, 0, k, false));
    }
}

// A broadcast on channel 1 from process 0 to n receivers, each with two
// receiving edges at each of its two locations and an internal edge back;
// clock i + 1 of receiver i is reset by one of them and bounds the other.
void buildBroadcast(Model& model, int n)
{
    model.edge(0, 0, 0, 1, nullptr, nullptr, nullptr);
    for (int i = 1; i <= n; ++i) {
        model.edge(i, 0, 1, -1, nullptr, nullptr, new Update(-1, 0, {i}));
        model.edge(i, 0, 0, -1, nullptr, clockBound(i, 0, 10, false), nullptr);
        model.edge(i, 1, 0, -1, nullptr, nullptr, new Update(-1, 0, {i}));
        model.edge(i, 1, 1, -1, nullptr, nullptr, nullptr);
        model.edge(i, 1, 0, 0, nullptr, clockBound(0, i, -1, false), nullptr);
    }
}

// --- The chain -----------------------------------------------------------------------

class Collector : public pipeline::PureSink<GlobalState> {
public:
    bool put(GlobalState* state) override
    {
        ++count;
        if (keep)
            states.push_back(state);
        else
            state->release();
        return true;
    }
    bool keep = false;
    long count = 0;
    std::deque<GlobalState*> states;
};

struct Chain {
    Chain(System& system, TraceStoreHandle traceStore) : store(std::move(traceStore))
    {
        pipeline::Connectable* stages[] = {&transitions, &successors, &traces, &flags, &delay};
        for (pipeline::Connectable* stage : stages) {
            stage->setProperty(option::SYSTEM, &system);
            stage->setProperty(option::TRACESTORE, store.get());
            stage->start();
        }
        transitions.connect(&successors);
        successors.connect(&traces);
        traces.connect(&flags);
        flags.connect(&delay);
        delay.connect(&out);
    }

    TraceStoreHandle store;
    NewTransitionFilter transitions;
    NewSuccessorFilter successors;
    TraceStoreFilter traces;
    SuccessorToGlobalStateFilter flags;
    DelayFilter delay;
    Collector out;
};

// Explores breadth first from the delayed initial state until `size`
// states are reached; the states, owned by the caller.
std::vector<GlobalState*> sample(System& system, size_t size)
{
    Chain chain(system, new NullTraceStore);
    chain.out.keep = true;
    GlobalState* initial = system.getInitialState();
    initial->setTraceId(chain.store->store(nullptr, -1));
    chain.delay.put(initial);
    std::vector<GlobalState*> states;
    while (!chain.out.states.empty() && states.size() < size) {
        GlobalState* state = chain.out.states.front();
        chain.out.states.pop_front();
        states.push_back(state);
        chain.transitions.put(state->clone());
    }
    for (GlobalState* state : chain.out.states)
        state->release();
    return states;
}

// range(0): the size of the model; range(1): 1 for a memory trace store.
void runSuccessors(benchmark::State& bench, void (*build)(Model&, int), std::vector<int> locations)
{
    const int n = int(bench.range(0));
    const bool memory = bench.range(1) != 0;
    clearTables();
    ClockInfo::addClock("t(0)");
    for (size_t c = 1; c <= locations.size(); ++c) {
        std::string name = "x";
        name += std::to_string(c);
        ClockInfo::addClock(name);
    }
    VariableInfo::integers().addVariable("id", 0, 100, 0);
    ChannelInfo::addChannel(false, true, "b", 0);
    {
        Model model(locations);
        build(model, n);
        System& system = model.finish();
        std::vector<GlobalState*> states = sample(system, 4000);
        auto newStore = [memory]() -> TraceStoreHandle {
            if (!memory)
                return new NullTraceStore;
            TraceStoreHandle store = new MemoryTraceStore;
            store->store(nullptr, -1);
            return store;
        };
        Chain chain(system, newStore());
        for (GlobalState* state : states)
            state->setTraceId(memory ? 0 : -1);
        for (auto _ : bench) {
            for (GlobalState* state : states)
                chain.transitions.put(state->clone());
            // A fresh memory store now and then, so that memory stays
            // bounded.
            auto* store = dynamic_cast<MemoryTraceStore*>(chain.store.get());
            if (store && store->size() > (size_t(1) << 24)) {
                chain.store = newStore();
                chain.traces.setProperty(option::TRACESTORE, chain.store.get());
            }
        }
        long successors = chain.out.count;
        bench.SetItemsProcessed(successors);
        bench.counters["successors/state"] = double(successors) / double(bench.iterations()) / double(states.size());
        for (GlobalState* state : states)
            state->release();
    }
    clearTables();
}

void BM_FischerSuccessors(benchmark::State& bench)
{
    runSuccessors(bench, buildFischer, std::vector<int>(size_t(bench.range(0)), 4));
}
BENCHMARK(BM_FischerSuccessors)
    ->ArgsProduct({benchmark::CreateDenseRange(4, 10, 2), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_BroadcastSuccessors(benchmark::State& bench)
{
    std::vector<int> locations(size_t(bench.range(0)) + 1, 2);
    locations[0] = 1;
    runSuccessors(bench, buildBroadcast, locations);
}
BENCHMARK(BM_BroadcastSuccessors)->ArgsProduct({{3, 5, 6}, {0, 1}})->Unit(benchmark::kMicrosecond);

// --- Reachability ----------------------------------------------------------------

// A breadth-first list over a DBMStateSet that counts the states it hands
// out for exploration.
class CountingList : public PassedWaitingList {
public:
    CountingList() : set_(new DBMStateSet), inner_(newSimplePassedWaitingList(set_, 0)) {}

    void start() override { inner_->start(); }
    void finish() override { inner_->finish(); }
    void setProperty(const char* key, void* value) override { inner_->setProperty(key, value); }
    bool put(GlobalState* state) override { return inner_->put(state); }
    bool get(GlobalStateReference** out) override
    {
        const bool got = inner_->get(out);
        explored += got ? 1 : 0;
        return got;
    }
    int size() override { return inner_->size(); }
    pipeline::Source<GlobalStateReference*>* enumerate() override { return inner_->enumerate(); }
    void clear() override
    {
        explored = 0;
        inner_->clear();
    }

    const DBMStateSet& set() const { return *set_; }
    long explored = 0;

private:
    DBMStateSet* set_;  // owned by inner_
    std::unique_ptr<PassedWaitingList> inner_;
};

// The list the search made last (the search owns it).
CountingList* lastList = nullptr;

PassedWaitingList* countingList()
{
    lastList = new CountingList;
    return lastList;
}

// Counts the new states the query stage lets through.
class CountingSink : public pipeline::PureSink<GlobalState> {
public:
    bool put(GlobalState*) override
    {
        ++count;
        return true;
    }
    long count = 0;
};

// The largest resident size of the process so far (of every benchmark run
// before, too).
double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The extrapolation settings by bench argument: the roles the checker
// makes "normalisation-filter" an alias of, and none at all.
const char* const extrapolationRoles[] = {role::DIFFERENCE_NORMALISATION_FILTER, role::LOCAL_NORMALISATION_FILTER,
                                          role::LU_LOCAL_NORMALISATION_FILTER, nullptr};

// range(0): the number of processes; range(1): the extrapolation (0
// difference, 1 local, 2 lower-upper local, 3 none). One whole search per
// iteration, with the property "true" so that every new state reaches the
// output.
void BM_FischerReachability(benchmark::State& bench)
{
    const int n = int(bench.range(0));
    const char* extrapolation = extrapolationRoles[bench.range(1)];
    clearTables();
    {
        VEKT::ErrorCollector errors;
        VEKT::TimedAutomataSystem parsed;
        if (!VEKT::loadXMLBuffer(models::fischer(n, 10, 10).document, &errors, &parsed, true)
            || !errors.getErrors().empty()) {
            std::string message = "the generated model does not load";
            for (const VEKT::error_t& error : errors.getErrors())
                message.append(": ").append(error.toString());
            bench.SkipWithError(message.c_str());
            return;
        }
        base::Handle<CommonBuilder> builder = new CommonBuilder(&parsed);
        base::Handle<System> system = builder->build();
        system->analyseProcesses();
        VEKT::ErrorCollector propertyErrors;
        TCTLExpressionHandle property =
            builder->compileProperty(VEKT::parseExpression("1", &propertyErrors, &parsed, true));
        NormalisationInfo bounds;
        property->accept(bounds);

        FilterConfiguration configuration;
        if (extrapolation)
            configuration.alias(role::NORMALISATION_FILTER, extrapolation);
        else
            configuration.set(role::NORMALISATION_FILTER, nullptr);
        std::unique_ptr<ReachabilityFilter> search(createReachabilityFilter(configuration));
        search->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&countingList));
        search->setProperty(option::SYSTEM, system.get());
        search->setProperty(option::EXPRESSION_INFO, &bounds);
        search->setProperty(option::EXPRESSION, property.get());
        CountingSink states;
        search->connect(&states);
        GlobalState* initial = system->getInitialState();
        long perSearch = 0;
        for (auto _ : bench) {
            const long before = states.count;
            search->start();
            search->put(initial);
            search->finish();
            perSearch = states.count - before;
        }
        const DBMStateSet& stored = lastList->set();
        bench.SetItemsProcessed(states.count);
        bench.counters["states"] = double(perSearch);
        bench.counters["explored"] = double(lastList->explored);
        bench.counters["stored"] = double(stored.size());
        bench.counters["bytes_per_state"] = double(stored.pool().bytesInUse()) / stored.size();
        bench.counters["peak_per_state"] = double(stored.pool().peakBytesInUse()) / stored.size();
        bench.counters["reserved_per_state"] = double(stored.pool().bytesReserved()) / stored.size();
        bench.counters["peak_rss_MB"] = peakResidentMegabytes();
        initial->release();
        search.reset();
    }
    clearTables();
}
// Without extrapolation the search of Fischer's protocol does not end (an
// idle process's clock grows for ever), so that setting is left out.
BENCHMARK(BM_FischerReachability)
    ->ArgNames({"processes", "extrapolation"})
    ->ArgsProduct({{4, 5, 6}, {0, 1, 2}})
    ->ArgsProduct({{7, 8, 9, 10}, {2}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
