// Speed of the zone operations on the search's innermost path, at the
// dimensions models use.

#include "base/hash.h"
#include "dbm/dbm.h"
#include "dbm/encoded.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// A closed zone of the given dimension shaped like a search's: lower and
// upper bounds on every clock and a few differences, delayed once.
std::vector<dbm_bound_t> typical_zone(uint32_t dim, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<dbm_bound_t> zone(size_t(dim) * dim);
    for (;;) {
        dbm_init(zone.data(), dim);
        bool ok = true;
        for (uint32_t k = 1; k < dim && ok; ++k) {
            int32_t low = int32_t(random() % 20);
            ok = dbm_constrain_one(zone.data(), dim, 0, k, dbm_bound_weak(-low))
              && dbm_constrain_one(zone.data(), dim, k, 0, dbm_bound_weak(low + 5 + int32_t(random() % 30)));
        }
        for (uint32_t n = 0; n < dim && ok; ++n) {
            uint32_t i = 1 + random() % (dim - 1);
            uint32_t j = 1 + random() % (dim - 1);
            if (i != j) {
                ok = dbm_constrain_one(zone.data(), dim, i, j, dbm_bound_weak(int32_t(random() % 10)));
            }
        }
        if (ok) {
            dbm_up(zone.data(), dim);
            return zone;
        }
    }
}

void copy_zone(dbm_bound_t* dst, const std::vector<dbm_bound_t>& src)
{
    std::memcpy(dst, src.data(), src.size() * sizeof(dbm_bound_t));
}

void close_full(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 1);
    // Loosen every finite difference between two clocks, so that every
    // pass of the closure has finite entries to combine and improves some.
    std::vector<dbm_bound_t> open = zone;
    for (uint32_t i = 1; i < dim; ++i) {
        for (uint32_t j = 1; j < dim; ++j) {
            if (i != j && open[i * dim + j] != DBM_INFINITY) {
                open[i * dim + j] += 8;
            }
        }
    }
    std::vector<dbm_bound_t> work(zone.size());
    for (auto _ : state) {
        copy_zone(work.data(), open);
        benchmark::DoNotOptimize(dbm_close(work.data(), dim));
        benchmark::ClobberMemory();
    }
}

void constrain_one(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 2);
    std::vector<dbm_bound_t> work(zone.size());
    // x_1 - x_(dim-1) tightened to its current bound minus one: incremental
    // closure over every row.
    uint32_t i = 1, j = dim - 1;
    dbm_bound_t tighter = zone[i * dim + j] == DBM_INFINITY ? dbm_bound_weak(40) : zone[i * dim + j] - 2;
    for (auto _ : state) {
        copy_zone(work.data(), zone);
        benchmark::DoNotOptimize(dbm_constrain_one(work.data(), dim, i, j, tighter));
        benchmark::ClobberMemory();
    }
}

void up(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 3);
    std::vector<dbm_bound_t> work(zone.size());
    for (auto _ : state) {
        copy_zone(work.data(), zone);
        dbm_up(work.data(), dim);
        benchmark::ClobberMemory();
    }
}

void reset_clock(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 4);
    std::vector<dbm_bound_t> work(zone.size());
    for (auto _ : state) {
        copy_zone(work.data(), zone);
        dbm_reset_clock(work.data(), dim, dim / 2, 0);
        benchmark::ClobberMemory();
    }
}

void relation(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> a = typical_zone(dim, 5);
    std::vector<dbm_bound_t> b = a;  // equal: every entry is compared
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm_relation(a.data(), b.data(), dim));
    }
}

// A typical zone with every clock bounded from above by 60.
std::vector<dbm_bound_t> bounded_zone(uint32_t dim, unsigned seed)
{
    std::vector<dbm_bound_t> zone = typical_zone(dim, seed);
    for (uint32_t k = 1; k < dim; ++k) {
        dbm_constrain_one(zone.data(), dim, k, 0, dbm_bound_weak(60));
    }
    return zone;
}

// A zone against its future, which includes it: every entry is compared,
// the first difference being the upper bound of clock 1 (index dim).
void relation_included(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> a = bounded_zone(dim, 5);
    std::vector<dbm_bound_t> b = a;
    dbm_up(b.data(), dim);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm_relation(a.data(), b.data(), dim));
    }
}

// Two zones that neither includes: b is a's future with a higher lower
// bound on its middle clock, so a is looser in row 0 and the answer is
// known at the first upper bound (index dim).
void relation_different(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> a = bounded_zone(dim, 5);
    std::vector<dbm_bound_t> b = a;
    dbm_up(b.data(), dim);
    dbm_constrain_one(b.data(), dim, 0, dim / 2, a[dim / 2] - 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm_relation(a.data(), b.data(), dim));
    }
}

// One reused block, as a pool allocator would hand out.
struct ReusedBlock {
    std::vector<uint32_t> words = std::vector<uint32_t>(1 << 16);
    static uint32_t* allocate(uint32_t, void* data) { return static_cast<ReusedBlock*>(data)->words.data(); }
    static void deallocate(uint32_t*, uint32_t, void*) {}
};

void write_encoded(benchmark::State& state, bool minimal)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 6);
    ReusedBlock block;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm_write_encoded(zone.data(), dim, minimal, true, &block, ReusedBlock::allocate,
                                                   ReusedBlock::deallocate, 0));
        benchmark::ClobberMemory();
    }
}

void write_encoded_minimal(benchmark::State& state) { write_encoded(state, true); }
void write_encoded_full(benchmark::State& state) { write_encoded(state, false); }

void read_encoded_minimal(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 7);
    ReusedBlock block;
    const uint32_t* encoded =
        dbm_write_encoded(zone.data(), dim, true, true, &block, ReusedBlock::allocate, ReusedBlock::deallocate, 0);
    std::vector<dbm_bound_t> work(zone.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm_read_encoded(work.data(), encoded));
        benchmark::ClobberMemory();
    }
}

void relation_encoded_minimal(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 8);
    ReusedBlock block;
    const uint32_t* encoded =
        dbm_write_encoded(zone.data(), dim, true, true, &block, ReusedBlock::allocate, ReusedBlock::deallocate, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm_relation_encoded(zone.data(), dim, encoded, nullptr));
    }
}

void hash32(benchmark::State& state)
{
    uint32_t dim = uint32_t(state.range(0));
    std::vector<dbm_bound_t> zone = typical_zone(dim, 9);
    const auto* words = reinterpret_cast<const uint32_t*>(zone.data());
    for (auto _ : state) {
        benchmark::DoNotOptimize(base_hash32(words, zone.size(), 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(zone.size() * sizeof(uint32_t)));
}

void dimensions(benchmark::internal::Benchmark* benchmark)
{
    for (int dim : {3, 8, 16, 32}) {
        benchmark->Arg(dim);
    }
}

BENCHMARK(close_full)->Apply(dimensions);
BENCHMARK(constrain_one)->Apply(dimensions);
BENCHMARK(up)->Apply(dimensions);
BENCHMARK(reset_clock)->Apply(dimensions);
BENCHMARK(relation)->Apply(dimensions);
BENCHMARK(relation_included)->Apply(dimensions);
BENCHMARK(relation_different)->Apply(dimensions);
BENCHMARK(write_encoded_minimal)->Apply(dimensions);
BENCHMARK(write_encoded_full)->Apply(dimensions);
BENCHMARK(read_encoded_minimal)->Apply(dimensions);
BENCHMARK(relation_encoded_minimal)->Apply(dimensions);
BENCHMARK(hash32)->Apply(dimensions);

} // namespace

BENCHMARK_MAIN();
