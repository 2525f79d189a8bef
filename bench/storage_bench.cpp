// Speed and memory of the state stores: inserts and inclusion lookups per
// second and bytes per stored state, on states shaped like those of
// Fischer's protocol with 6, 8 and 10 processes.

#include "dbm/dbm.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"
#include "model/system/System.h"
#include "model/tables/VariableInfo.h"
#include "search/OptionKeys.h"
#include "search/storage/ConvexHullStateSet.h"
#include "search/storage/DBMStateSet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int locationsPerProcess = 4;  // idle, req, wait, cs
constexpr int stateCount = 20000;
// Discrete parts drawn for the states: about five zones share each one.
constexpr int discreteCount = 4000;

// A System of n processes with four locations each, the integer id, the
// clocks x1 .. xn, and stateCount states: random locations and id values
// from discreteCount discrete parts, and random closed zones with lower
// and upper bounds on every clock and a few differences.
struct Model {
    std::unique_ptr<System> system;
    std::vector<GlobalState*> states;
    // The same states with every upper bound tightened by 1 (included).
    std::vector<GlobalState*> smaller;

    // Resets the global clock and variable tables before declaring anything, so that a Model for a
    // new n does not add to the clocks of the previous one. t(0) and x1 .. xn give n + 1 clocks,
    // which matches the zone dimension dim = n + 1 used below.
    explicit Model(int n)
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
        ClockInfo::addClock("t(0)");
        for (int k = 1; k <= n; ++k) {
            std::string name = "x";
            name += std::to_string(k);
            ClockInfo::addClock(name);
        }
        // The id values drawn below are random() % (n + 1), so they stay within 0 .. n.
        VariableInfo::integers().addVariable("id", 0, n, 0);

        // Each process has locationsPerProcess locations, so n = 6 gives 24 of them. Process p's
        // location l sits at index p * locationsPerProcess + l of the locations vector.
        system = std::make_unique<System>(n, n * locationsPerProcess);
        std::vector<ControlState*> locations;
        for (int p = 0; p < n; ++p)
            for (int l = 0; l < locationsPerProcess; ++l)
                locations.push_back(system->getLocations().add(nullptr, l, "L", false, false));

        // With a fixed seed, every benchmark that builds a Model for the same n gets the same
        // states.
        std::mt19937 random(12345);
        // Each part holds n location indices, one per process, followed by the id value, which
        // makes n + 1 entries.
        std::vector<std::vector<int>> discrete(discreteCount);
        for (auto& part : discrete) {
            for (int p = 0; p < n; ++p)
                part.push_back(int(random() % locationsPerProcess));
            part.push_back(int(random() % uint32_t(n + 1)));
        }
        const uint32_t dim = uint32_t(n + 1);
        // Zones that come out empty are released and drawn again, so the model always ends with
        // exactly stateCount states.
        while (states.size() < size_t(stateCount)) {
            const auto& part = discrete[random() % discreteCount];
            GlobalState* s = system->newState();
            for (int p = 0; p < n; ++p)
                s->setLocation(p, locations[size_t(p * locationsPerProcess + part[size_t(p)])]);
            // Variable 0 is id, the only integer declared.
            s->getVariables()[0] = part[size_t(n)];
            Region* zone = s->getZone();
            dbm_init(zone->bounds(), dim);
            bool ok = true;
            std::vector<int> lower(dim), upper(dim);
            // lower lies in 0..9 and upper in lower + 2 .. lower + 21. For example, lower 3 with
            // random() % 20 = 5 gives upper 10. The two calls bound x_i - 0 <= upper and 0 - x_i
            // <= -lower.
            for (uint32_t i = 1; i < dim && ok; ++i) {
                lower[i] = int(random() % 10);
                upper[i] = lower[i] + 2 + int(random() % 20);
                ok = region::constrain(zone, i, 0, upper[i], false) &&
                     region::constrain(zone, 0, i, -lower[i], false);
            }
            // Up to three clock differences are constrained, and a draw with i == j adds none. The
            // constant is drawn between the extremes the single bounds allow. For i in 2..8 and j
            // in 1..5, low = -3 and high = 7, so the draw is one of -3..7. Because earlier
            // differences interact with it, the zone can still become empty, and then ok turns
            // false.
            for (int d = 0; d < 3 && ok; ++d) {
                uint32_t i = 1 + random() % (dim - 1);
                uint32_t j = 1 + random() % (dim - 1);
                if (i != j) {
                    int low = lower[i] - upper[j];
                    int high = upper[i] - lower[j];
                    ok = region::constrain(zone, i, j, low + int(random() % uint32_t(high - low + 1)), false);
                }
            }
            if (!ok) {
                s->release();
                continue;
            }
            // The trace id is the state's index in states.
            s->setStoreFlag(1);
            s->setTraceId(int(states.size()));
            states.push_back(s);
        }
        // Each clone lowers a clock's upper bound by one only where the result stays above the
        // lower bound. Bounds 3..10 become 3..9, while a clock with up - 1 <= low keeps its bound.
        for (GlobalState* s : states) {
            GlobalState* t = s->clone();
            Region* zone = t->getZone();
            for (uint32_t i = 1; i < dim; ++i) {
                int up = dbm_bound_constant(zone->bound(i, 0));
                int low = -dbm_bound_constant(zone->bound(0, i));
                if (up - 1 > low)
                    region::constrain(zone, i, 0, up - 1, false);
            }
            smaller.push_back(t);
        }
    }
};

// Caches one Model and rebuilds it whenever n differs from the previous call. Each benchmark runs
// 6, 8 and 10 in turn, so the model is rebuilt on every change of argument. The old Model is
// destroyed before the new constructor clears the global clock and variable tables.
Model& model(int n)
{
    static std::unique_ptr<Model> cached;
    static int cachedN = 0;
    if (cachedN != n) {
        cached.reset();
        cached = std::make_unique<Model>(n);
        cachedN = n;
    }
    return *cached;
}

// Makes a new set, gives it the system and the REDUCE option, and inserts every state of the model
// in order.
template <class Set>
std::unique_ptr<Set> filled(Model& m, bool reduce)
{
    auto set = std::make_unique<Set>();
    set->setProperty(option::SYSTEM, m.system.get());
    set->setProperty(option::REDUCE, &reduce);
    for (GlobalState* s : m.states)
        set->insert(s, false, nullptr, false);
    return set;
}

template <class Set>
void report(benchmark::State& run, Model& m, const Set& set, size_t operations)
{
    // Items processed is the number of iterations times the operations in each, so the rate is
    // inserts or lookups per second.
    run.SetItemsProcessed(int64_t(operations));
    run.counters["stored"] = double(set.size());
    // Memory is divided by the number of states the set ends up holding.
    run.counters["bytes_per_state"] = double(set.pool().bytesInUse()) / set.size();
    run.counters["reserved_per_state"] = double(set.pool().bytesReserved()) / set.size();
    run.counters["state_block_bytes"] = double(m.system->getStateBytes());
}

// Inserting every state into a new set (the set's construction included).
template <class Set>
void insert(benchmark::State& run, bool reduce)
{
    // The model is fetched before the timing loop, so building it is never timed.
    Model& m = model(int(run.range(0)));
    std::unique_ptr<Set> set;
    for (auto _ : run) {
        set = filled<Set>(m, reduce);
        benchmark::DoNotOptimize(set.get());
    }
    // set holds the one filled in the last iteration.
    report(run, m, *set, size_t(run.iterations()) * m.states.size());
}

// Offering states the full set already covers: the same zones, or zones
// strictly inside them.
void lookup(benchmark::State& run, bool reduce, bool included)
{
    // The set is filled once, outside the timing loop. Each query is a state already inserted, or
    // its tightened clone, and is offered through insert, so the loop times the inclusion check.
    Model& m = model(int(run.range(0)));
    auto set = filled<DBMStateSet>(m, reduce);
    const auto& queries = included ? m.smaller : m.states;
    for (auto _ : run)
        for (GlobalState* s : queries)
            benchmark::DoNotOptimize(set->insert(s, false, nullptr, false));
    report(run, m, *set, size_t(run.iterations()) * queries.size());
}

void insert_minimal(benchmark::State& run) { insert<DBMStateSet>(run, true); }
void insert_full(benchmark::State& run) { insert<DBMStateSet>(run, false); }
void insert_hull(benchmark::State& run) { insert<ConvexHullStateSet>(run, false); }
void lookup_equal_minimal(benchmark::State& run) { lookup(run, true, false); }
void lookup_included_minimal(benchmark::State& run) { lookup(run, true, true); }
void lookup_equal_full(benchmark::State& run) { lookup(run, false, false); }
void lookup_included_full(benchmark::State& run) { lookup(run, false, true); }

// Registers the arguments 6, 8 and 10 under the name processes.
void processes(benchmark::internal::Benchmark* b) { b->ArgName("processes")->Arg(6)->Arg(8)->Arg(10); }

BENCHMARK(insert_minimal)->Apply(processes)->Unit(benchmark::kMillisecond);
BENCHMARK(insert_full)->Apply(processes)->Unit(benchmark::kMillisecond);
BENCHMARK(insert_hull)->Apply(processes)->Unit(benchmark::kMillisecond);
BENCHMARK(lookup_equal_minimal)->Apply(processes)->Unit(benchmark::kMillisecond);
BENCHMARK(lookup_included_minimal)->Apply(processes)->Unit(benchmark::kMillisecond);
BENCHMARK(lookup_equal_full)->Apply(processes)->Unit(benchmark::kMillisecond);
BENCHMARK(lookup_included_full)->Apply(processes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
