/*
 * Builds, once per process, the model that the property and state fuzz targets read against. The
 * fixed text is loaded in the new syntax. On any load error, each message is printed and the
 * process aborts. Otherwise a CommonBuilder compiles the parsed model into a System, whose
 * processes are analysed. The FuzzModel is allocated on the heap and never deleted, so it stays
 * valid across every input.
 */
#include "tests/fuzz/FuzzModel.h"

#include "parser/reading/Load.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

namespace {

constexpr const char modelText[] =
    "const int N = 2;\n"
    "typedef int[0, N - 1] id_t;\n"
    "int[0, 3] turn = 1;\n"
    "int count[N];\n"
    "bool flag;\n"
    "clock x, y;\n"
    "chan go;\n"
    "urgent chan hurry;\n"
    "broadcast chan all;\n"
    "process P(const id_t id) {\n"
    "    clock z;\n"
    "    state A, B { z <= 4 }, C, D;\n"
    "    commit D;\n"
    "    urgent C;\n"
    "    init A;\n"
    "    trans A -> B { guard turn == id; sync go!; assign z = 0, count[id] = count[id] + 1; },\n"
    "          B -> C { guard z >= 2; sync all!; },\n"
    "          C -> D { sync hurry!; },\n"
    "          D -> D { guard count[id] > 5; sync hurry?; },\n"
    "          D -> A { assign turn = (turn + 1) % 4, flag = !flag; };\n"
    "}\n"
    "process Q() {\n"
    "    state I, J { y < 7 };\n"
    "    init I;\n"
    "    trans I -> J { sync go?; assign y = 0; },\n"
    "          J -> I { guard x - y > 1; sync go!; },\n"
    "          I -> I { sync all?; };\n"
    "}\n"
    "P1 = P(0);\n"
    "P2 = P(1);\n"
    "system P1, P2, Q;\n";

} // namespace

FuzzModel& fuzzModel()
{
    // The lambda runs only on the first call, because it initializes a function-local static.
    static FuzzModel* model = [] {
        auto* built = new FuzzModel;
        VEKT::ErrorCollector errors;
        if (!VEKT::loadKPLBuffer(modelText, &errors, &built->parsed, true)) {
            for (const VEKT::error_t& error : errors.getErrors())
                std::fprintf(stderr, "%s\n", error.toString().c_str());
            std::abort();
        }
        // The builder receives the address of `built->parsed`, so the parsed model must stay in
        // place inside the FuzzModel.
        built->builder = new CommonBuilder(&built->parsed);
        built->system = built->builder->build();
        built->system->analyseProcesses();
        return built;
    }();
    return *model;
}

} // namespace fuzzing
