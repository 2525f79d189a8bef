// Unions of zones as diagrams, the deadlock check's workload: joining
// zones one by one (reducing after each join), removing a zone from the
// union and reducing, and taking the union apart into zones again; for 1
// to 8 clocks and 10 to 1000 zones. Reduction walks every path, so the
// time grows quickly with the clocks.

#include "cdd/cdd.h"
#include "dbm/dbm.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using Zone = std::vector<dbm_bound_t>;

// Random closed non-empty zones with lower and upper bounds on every clock
// and a few differences, constants below 40.
std::vector<Zone> random_zones(uint32_t clocks, int count, unsigned seed)
{
    uint32_t dim = clocks + 1;
    std::mt19937 random(seed);
    std::vector<Zone> zones;
    while (int(zones.size()) < count) {
        Zone zone(size_t(dim) * dim);
        dbm_init(zone.data(), dim);
        bool ok = true;
        for (uint32_t k = 1; k < dim && ok; ++k) {
            int32_t low = int32_t(random() % 20);
            ok = dbm_constrain_one(zone.data(), dim, 0, k, dbm_bound_weak(-low))
              && dbm_constrain_one(zone.data(), dim, k, 0, dbm_bound_weak(low + 5 + int32_t(random() % 15)));
        }
        for (uint32_t n = 0; n < clocks && ok; ++n) {
            uint32_t i = 1 + random() % clocks;
            uint32_t j = 1 + random() % clocks;
            if (i != j) {
                ok = dbm_constrain_one(zone.data(), dim, i, j, dbm_bound_strict(int32_t(random() % 10)));
            }
        }
        if (ok) {
            zones.push_back(zone);
        }
    }
    return zones;
}

class Library {
public:
    explicit Library(uint32_t clocks)
    {
        cdd_init(64, 10000, 10000);
        cdd_set_collect_handler(nullptr);
        cdd_set_rehash_handler(nullptr);
        cdd_add_clock_levels(clocks + 1);
    }
    ~Library() { cdd_done(); }
};

// The reduced union of the zones, reduced after each join.
CDD union_of(const std::vector<Zone>& zones, uint32_t dim)
{
    CDD set(cdd_false);
    for (const Zone& zone : zones) {
        CDD piece(zone.data(), dim);
        set = cdd_apply(set.ref() ^ 1, piece.ref() ^ 1, CDD_AND) ^ 1;
        set = cdd_reduce(set.ref());
    }
    return set;
}

void BM_Union(benchmark::State& state)
{
    uint32_t clocks = uint32_t(state.range(0));
    auto zones = random_zones(clocks, int(state.range(1)), 1);
    Library library(clocks);
    int nodes = 0;
    for (auto _ : state) {
        CDD set = union_of(zones, clocks + 1);
        nodes = cdd_count_nodes(set.ref());
    }
    state.counters["nodes"] = double(nodes);
}

// One removal step: the union minus a zone, reduced.
void BM_RemoveAndReduce(benchmark::State& state)
{
    uint32_t clocks = uint32_t(state.range(0));
    auto zones = random_zones(clocks, int(state.range(1)) + 1, 2);
    Zone removed = zones.back();
    zones.pop_back();
    Library library(clocks);
    CDD set = union_of(zones, clocks + 1);
    CDD zone(removed.data(), clocks + 1);
    for (auto _ : state) {
        CDD rest(cdd_apply(set.ref(), zone.ref() ^ 1, CDD_AND));
        rest = cdd_reduce(rest.ref());
        benchmark::DoNotOptimize(rest.ref());
    }
}

void BM_TakeApart(benchmark::State& state)
{
    uint32_t clocks = uint32_t(state.range(0));
    uint32_t dim = clocks + 1;
    auto zones = random_zones(clocks, int(state.range(1)), 3);
    Library library(clocks);
    CDD set(cdd_reduce(union_of(zones, dim).ref()));
    Zone piece(size_t(dim) * dim);
    int64_t pieces = 0;
    for (auto _ : state) {
        CDD rest = set;
        while (rest.ref() != cdd_false) {
            rest = cdd_take_zone(rest.ref(), piece.data(), dim);
            rest = cdd_reduce(rest.ref());
            ++pieces;
        }
    }
    state.counters["pieces"] = benchmark::Counter(double(pieces), benchmark::Counter::kAvgIterations);
}

// 8 clocks stop at 30 zones: beyond that one union takes minutes.
void workloads(benchmark::internal::Benchmark* b)
{
    for (int clocks : {1, 2, 4}) {
        for (int zones : {10, 100, 1000}) {
            b->Args({clocks, zones});
        }
    }
    b->Args({8, 10});
    b->Args({8, 30});
}

BENCHMARK(BM_Union)->Apply(workloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveAndReduce)->Apply(workloads)->Unit(benchmark::kMillisecond);
// Taking apart fragments the rest into many pieces (one per feasible
// path): 4 clocks and 100 zones give about 49 000 pieces and take minutes,
// 8 clocks and 10 zones more than five minutes, so the cases stop here.
void take_apart_workloads(benchmark::internal::Benchmark* b)
{
    for (int clocks : {1, 2}) {
        for (int zones : {10, 100, 1000}) {
            b->Args({clocks, zones});
        }
    }
    b->Args({4, 10});
    b->Args({4, 30});
    b->Args({8, 5});
}

BENCHMARK(BM_TakeApart)->Apply(take_apart_workloads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
