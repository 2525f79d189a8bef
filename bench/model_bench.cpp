// Speed of the engine model on the search's innermost path.

#include "model/ControlState.h"
#include "model/Program.h"
#include "model/ProgramExpression.h"
#include "model/PublicState.h"
#include "model/VariableInfo.h"
#include "model/VariableTable.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <vector>

namespace {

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

} // namespace

BENCHMARK(program_guard_run);
BENCHMARK(program_update_run);
BENCHMARK(program_call_run);

BENCHMARK_MAIN();
