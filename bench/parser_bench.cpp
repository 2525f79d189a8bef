// Speed of the type checker on models whose constants form long chains,
// each read by the next: checking must stay linear in the model's size.

#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Parser.h"
#include "parser/building/SystemBuilder.h"
#include "parser/reading/TextParser.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/checking/TypeChecker.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string numbered(const char* prefix, int64_t number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// `count` global constants A1 = A0 + 1, ...; one variable initialised from
// each; one guard on the last constant per constant, in one template.
std::string chainModel(int64_t count)
{
    std::string model = "clock x; const int A0 = 1;\n";
    for (int64_t i = 1; i <= count; ++i)
        model += "const int " + numbered("A", i) + " = " + numbered("A", i - 1) + " + 1;\n";
    for (int64_t i = 0; i < count; ++i)
        model += "int " + numbered("v", i) + " = " + numbered("A", i) + ";\n";
    const std::string last = numbered("A", count);
    model += "process P() { state s { x < " + last + " }; init s; trans ";
    for (int64_t i = 0; i < count; ++i)
        model += (i == 0 ? "s -> s { guard x > " : ", s -> s { guard x > ") + last + "; }";
    model += "; }\nsystem P;";
    return model;
}

// The same chain inside a template, starting at a template parameter,
// with ten instances.
std::string parameterChainModel(int64_t count)
{
    std::string model = "process P(const int N) { clock x; const int B0 = N;\n";
    for (int64_t i = 1; i <= count; ++i)
        model += "const int " + numbered("B", i) + " = " + numbered("B", i - 1) + " + 1;\n";
    const std::string last = numbered("B", count);
    model += "int[0, " + last + "] v = " + last + ";\nstate s { x < " + last + " }; init s; }\n";
    std::string system = "system ";
    for (int i = 0; i < 10; ++i) {
        model += numbered("I", i) + " := P(" + std::to_string(i) + ");\n";
        system += (i == 0 ? "" : ", ") + numbered("I", i);
    }
    return model + system + ";";
}

void checkModel(benchmark::State& state, const std::string& model)
{
    for (auto _ : state) {
        state.PauseTiming();
        VEKT::TimedAutomataSystem system;
        VEKT::ErrorCollector errors;
        {
            VEKT::SystemBuilder builder(&system);
            VEKT::parseKPLBuffer(model.c_str(), &builder, &errors, true, VEKT::PART_MODEL);
        }
        state.ResumeTiming();
        VEKT::TypeChecker checker(&system, &errors);
        system.accept(checker);
        benchmark::DoNotOptimize(errors.hasErrors());
        if (errors.hasErrors())
            state.SkipWithError("the model has errors");
    }
    state.SetComplexityN(state.range(0));
}

void typecheck_constant_chain(benchmark::State& state)
{
    checkModel(state, chainModel(state.range(0)));
}

void typecheck_parameter_chain(benchmark::State& state)
{
    checkModel(state, parameterChainModel(state.range(0)));
}

} // namespace

BENCHMARK(typecheck_constant_chain)
    ->RangeMultiplier(4)
    ->Range(500, 8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(typecheck_parameter_chain)
    ->RangeMultiplier(4)
    ->Range(500, 8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
