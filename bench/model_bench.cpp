// Speed of the engine model on the search's innermost path: taking a copy
// of a state from the pool, comparing and hashing discrete parts, copying
// zones, and running byte-code on a state.

#include "base/hash.h"
#include "dbm/dbm.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/compile/CommonBuilder.h"
#include "model/system/ControlState.h"
#include "model/state/GlobalState.h"
#include "model/code/Program.h"
#include "model/code/ProgramExpression.h"
#include "model/state/PublicState.h"
#include "model/state/Region.h"
#include "model/system/System.h"
#include "model/tables/VariableInfo.h"
#include "model/code/VariableTable.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- States and zones ----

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


// ---- Byte-code runs ----

// A state of plain value vectors, as compiled code sees one.
class ProgramBenchState : public PublicState {
public:
    std::vector<int> integers;
    std::vector<int> metas;

    int* getVariables() override { return integers.data(); }
    int* getMetaVariables() override { return metas.data(); }
    bool constrain(const dbm_constraint_t*, int) override { return true; }
    void resetClock(int, int) override {}
    ControlState* getLocation(int) override { return nullptr; }
    GlobalState* getGlobalState() override { return nullptr; }
};

// The variables of a small model: int[0, 999] x, int[0, 2] i, int[0, 9]
// a[3], and a function f with one int parameter p; references are the
// table indices below.
enum : int32_t { X = 1, I = 2, A = 3, F = 7, P = 8 };

struct ProgramBenchModel {
    base::Handle<VariableTable> table = new VariableTable;
    base::Handle<Program> program = new Program(table);
    ProgramBenchState state;

    ProgramBenchModel()
    {
        auto& rows = VariableInfo::integers();
        rows.clear();
        Variable* root = table->addConstant(nullptr, VEKT::symbol_t(), 0);
        table->addRegular(root, VEKT::symbol_t(), rows.addVariable("x", 0, 999, 0));
        table->addRegular(root, VEKT::symbol_t(), rows.addVariable("i", 0, 2, 0));
        Variable* a = table->addConstant(root, VEKT::symbol_t(), 0);
        for (const char* name : {"a[0]", "a[1]", "a[2]"})
            table->addRegular(a, VEKT::symbol_t(), rows.addVariable(name, 0, 9, 0));
        state.integers.assign(size_t(rows.size()), 0);
        state.integers[4] = 7;
    }
    ~ProgramBenchModel() { VariableInfo::integers().clear(); }

    int append(std::initializer_list<int32_t> words)
    {
        int start = program->reserve(0);
        for (int32_t word : words)
            program->append(word);
        return start;
    }
};

using namespace opcode;

// x < 500 && a[i] != 3, as the compiler emits it.
void program_guard_run(benchmark::State& run)
{
    ProgramBenchModel model;
    int start = model.append({LINE, 1, PUSH, X, LOADVAR, PUSH, 500, LT, COPY, JMPZ, 23, PUSH, A, PUSH, I,
                              LOADVAR, ARRAY, LOADVAR, PUSH, 3, EQ, NOT, AND, HALT});
    ProgramExpression guard(model.program, start);
    for (auto _ : run)
        benchmark::DoNotOptimize(guard.evaluate(model.state));
}

// x = (x + 1) % 1000, a[i] = x % 10, i = (i + 1) % 3.
void program_update_run(benchmark::State& run)
{
    ProgramBenchModel model;
    int start = model.append({
        LINE, 2, PUSH, X, PUSH, X, LOADVAR, PUSH, 1, PLUS, PUSH, 1000, MOD, ASSIGN, POP,
        PUSH, A, PUSH, I, LOADVAR, ARRAY, PUSH, X, LOADVAR, PUSH, 10, MOD, ASSIGN, POP,
        PUSH, I, PUSH, I, LOADVAR, PUSH, 1, PLUS, PUSH, 3, MOD, ASSIGN, HALT,
    });
    ProgramExpression update(model.program, start);
    for (auto _ : run)
        benchmark::DoNotOptimize(update.evaluate(model.state));
}

// x = f(x) with int f(int p) { return (p * 7 + 1) % 1000; }: the argument
// stored in the parameter, a call and a return.
void program_call_run(benchmark::State& run)
{
    ProgramBenchModel model;
    int entry = model.append({LINE, 10, PUSH, P, LOADVAR, PUSH, 7, MULT, PUSH, 1, PLUS, PUSH, 1000, MOD, RETURN});
    Variable* f = model.table->addConstant((*model.table)[0], VEKT::symbol_t(), entry);
    model.table->addStatic(f, VEKT::symbol_t(), "f.p", INT_MIN, INT_MAX);
    int start = model.append({LINE, 3, PUSH, X, PUSH, F, COPY, PUSH, 0, ARRAY, PUSH, X, LOADVAR, ASSIGN, POP,
                              LOADVAR, CALL, ASSIGN, HALT});
    ProgramExpression update(model.program, start);
    for (auto _ : run)
        benchmark::DoNotOptimize(update.evaluate(model.state));
}

// ---- Model compilation ----

// A network of `processes` instances of one template with `locations`
// locations in a chain closed by a back edge; every edge has a clock guard,
// a data guard, a synchronisation and an update, every location an
// invariant, and the template has locals and a function.
std::string generatedModel(int processes, int locations)
{
    std::string text = "clock x; int[0, 100] g; chan c[4];\n"
                       "int bump(int v) { return (v + 1) % 100; }\n"
                       "process T(const int id) {\n  clock y;\n  int[0, 9] i;\n  int a[4];\n"
                       "  int step(int k) { a[k % 4] = k % 10; return k % 10; }\n  state ";
    for (int l = 0; l < locations; ++l) {
        text.append(l ? ", L" : "L").append(std::to_string(l));
        text.append(" { y <= ").append(std::to_string(l + 10)).append(" }");
    }
    text.append(";\n  init L0;\n  trans ");
    for (int l = 0; l < locations; ++l) {
        text.append(l ? ",\n    L" : "L").append(std::to_string(l));
        text.append(" -> L").append(std::to_string((l + 1) % locations));
        text.append(" { guard y > ").append(std::to_string(l % 7)).append(" && i < 9; sync c[");
        text.append(std::to_string(l % 4)).append(l % 2 ? "]?" : "]!");
        text.append("; assign y = 0, i = step(i + id), g = bump(g); }");
    }
    text.append(";\n}\n");
    std::string system = "system ";
    for (int p = 0; p < processes; ++p) {
        text.append("P").append(std::to_string(p)).append(" := T(").append(std::to_string(p)).append(");\n");
        system.append(p ? ", P" : "P").append(std::to_string(p));
    }
    return text + system + ";\n";
}

void clearModelTables()
{
    ClockInfo::clear();
    ChannelInfo::clear();
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
}

// Times CommonBuilder::build of the model `text`, loaded once; `items`
// are counted per build.
void compileRepeatedly(benchmark::State& run, const std::string& text, int64_t items)
{
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem parsed;
    if (!VEKT::loadKPLBuffer(text.c_str(), &errors, &parsed, true)) {
        run.SkipWithError("the generated model does not load");
        return;
    }
    for (auto _ : run) {
        clearModelTables();
        base::Handle<CommonBuilder> builder = new CommonBuilder(&parsed);
        base::Handle<System> system = builder->build();
        benchmark::DoNotOptimize(system.get());
    }
    clearModelTables();
    run.SetItemsProcessed(run.iterations() * items);
}

// Items are locations.
void model_compile(benchmark::State& run)
{
    const int processes = int(run.range(0));
    const int locations = int(run.range(1));
    compileRepeatedly(run, generatedModel(processes, locations), int64_t(processes) * locations);
}
BENCHMARK(model_compile)
    ->ArgNames({"processes", "locations"})
    ->Args({10, 10})
    ->Args({10, 100})
    ->Args({100, 100})
    ->Args({10, 1000})
    ->Args({60, 1000})
    ->Args({10, 4000})
    ->Unit(benchmark::kMillisecond);

// One array of `cells` integers: the variable table must stay linear in
// the number of cells. Items are cells.
void model_compile_array_cells(benchmark::State& run)
{
    const std::string text = "int a[" + std::to_string(run.range(0)) + "];\nprocess P() { state s; init s; }\nsystem P;";
    compileRepeatedly(run, text, run.range(0));
}
BENCHMARK(model_compile_array_cells)
    ->ArgName("cells")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// What an upload of one array of `cells` integers does with it: reading
// and checking the text, building the compiled model and its initial
// state. Items are cells.
void model_upload_array_cells(benchmark::State& run)
{
    const std::string text = "int a[" + std::to_string(run.range(0)) + "];\nprocess P() { state s; init s; }\nsystem P;";
    for (auto _ : run) {
        clearModelTables();
        VEKT::ErrorCollector errors;
        VEKT::TimedAutomataSystem parsed;
        if (!VEKT::loadKPLBuffer(text.c_str(), &errors, &parsed, true)) {
            run.SkipWithError("the generated model does not load");
            return;
        }
        base::Handle<CommonBuilder> builder = new CommonBuilder(&parsed);
        base::Handle<System> system = builder->build();
        GlobalState* initial = system->getInitialState();
        benchmark::DoNotOptimize(initial->getIntegers());
        initial->release();
    }
    clearModelTables();
    run.SetItemsProcessed(run.iterations() * run.range(0));
}
BENCHMARK(model_upload_array_cells)->ArgName("cells")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(program_guard_run);
BENCHMARK(program_update_run);
BENCHMARK(program_call_run);

BENCHMARK_MAIN();
