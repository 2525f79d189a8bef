// Speed of the state operations every search step runs: taking a copy of
// a state from the pool, comparing and hashing discrete parts, and copying
// zones.

#include "base/hash.h"
#include "dbm/dbm.h"
#include "model/ClockInfo.h"
#include "model/GlobalState.h"
#include "model/Region.h"
#include "model/System.h"
#include "model/VariableInfo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int integerCount = 10;

// A System of `processes` processes with two locations each, 10 integers,
// the meta variable "#depth" and `clocks` clocks besides the reference
// clock, and one state of it with every part set.
struct Model {
    std::unique_ptr<System> system;
    GlobalState* state;

    Model(int processes, int clocks)
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
        ClockInfo::addClock("t(0)");
        for (int k = 0; k < clocks; ++k)
            ClockInfo::addClock(std::string(1, char('a' + k)));
        for (int k = 0; k < integerCount; ++k)
            VariableInfo::integers().addVariable(std::string(1, char('a' + k)), 0, 100, k);
        VariableInfo::metas().addVariable("#depth", 0, 2147483647, 0);

        system = std::make_unique<System>(processes, 2 * processes);
        std::vector<ControlState*> locations;
        for (int p = 0; p < processes; ++p)
            for (int n = 0; n < 2; ++n)
                locations.push_back(system->getLocations().add(nullptr, n, "L", false, false));

        state = system->newState();
        for (int p = 0; p < processes; ++p)
            state->setLocation(p, locations[size_t(2 * p + p % 2)]);
        state->getIntegers()->setInitialValues(VariableInfo::integers());
        state->getMetas()->setInitialValues(VariableInfo::metas());
        Region* zone = state->getZone();
        uint32_t dim = zone->dimension();
        dbm_init(zone->bounds(), dim);
        for (uint32_t k = 1; k < dim; ++k) {
            region::constrain(zone, 0, k, -int32_t(k), false);
            region::constrain(zone, k, 0, int32_t(3 * k + 10), true);
        }
        state->delay();
    }
};

void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"processes", "clocks"});
    b->Args({4, 5})->Args({8, 5})->Args({16, 10});
}

void state_clone(benchmark::State& run)
{
    Model model(int(run.range(0)), int(run.range(1)));
    for (auto _ : run) {
        GlobalState* copy = model.state->clone();
        benchmark::DoNotOptimize(copy);
        copy->release();
    }
}
BENCHMARK(state_clone)->Apply(shapes);

void state_clone_discrete(benchmark::State& run)
{
    Model model(int(run.range(0)), int(run.range(1)));
    for (auto _ : run) {
        GlobalState* copy = model.state->cloneDiscrete();
        benchmark::DoNotOptimize(copy);
        copy->release();
    }
}
BENCHMARK(state_clone_discrete)->Apply(shapes);

void discrete_compare(benchmark::State& run)
{
    Model model(int(run.range(0)), int(run.range(1)));
    GlobalState* other = model.state->clone();
    for (auto _ : run) {
        benchmark::DoNotOptimize(model.state);
        benchmark::DoNotOptimize(model.state->equalsDiscrete(other));
    }
}
BENCHMARK(discrete_compare)->Apply(shapes);

void discrete_hash(benchmark::State& run)
{
    Model model(int(run.range(0)), int(run.range(1)));
    const GlobalState* state = model.state;
    for (auto _ : run) {
        benchmark::DoNotOptimize(state);
        benchmark::DoNotOptimize(base_hash32(state->discreteWords(), state->discreteWordCount(), 0));
    }
}
BENCHMARK(discrete_hash)->Apply(shapes);

void state_equals(benchmark::State& run)
{
    Model model(int(run.range(0)), int(run.range(1)));
    GlobalState* other = model.state->clone();
    for (auto _ : run) {
        benchmark::DoNotOptimize(model.state);
        benchmark::DoNotOptimize(model.state->equals(other));
    }
}
BENCHMARK(state_equals)->Apply(shapes);

// Dimensions 14 and 15 sit on either side of the 200-bound copy rule.
void zone_copy(benchmark::State& run)
{
    uint32_t dim = uint32_t(run.range(0));
    Region* src = region::allocate(dim, true);
    Region* dst = region::allocate(dim, true);
    for (uint32_t k = 1; k < dim; ++k)
        region::constrain(src, k, 0, int32_t(k + 5), false);
    for (auto _ : run) {
        region::assign(dst, src);
        benchmark::DoNotOptimize(dst->bounds());
        benchmark::ClobberMemory();
    }
    region::destroy(src);
    region::destroy(dst);
}
BENCHMARK(zone_copy)->ArgName("dim")->Arg(6)->Arg(11)->Arg(14)->Arg(15)->Arg(32);

} // namespace

BENCHMARK_MAIN();
