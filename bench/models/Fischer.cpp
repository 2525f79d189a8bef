/*
 * Builds Fischer's mutual-exclusion benchmark as a model document plus properties with expected
 * verdicts. fischer fills one Template with clock x and puts it in a Network with the shared id,
 * the constants and one P instance per process, then writes it with writeDocument.
 * fischerTemplateClocks reuses fischer with k and the wait bound both 2, then swaps in properties
 * that bound the process clocks.
 */
#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

#include <algorithm>

namespace models {

// A process waits for the shared id to be free, requests within k time
// units by writing its own id, waits more than waitBound time units and
// enters the critical section if its id is still there.
BenchmarkModel fischer(int processes, int k, int waitBound)
{
    const std::string n = std::to_string(processes);
    Template process{"P", "const id_t pid", "clock x;", {}, {}};
    process.locations = {{"A", "", false, false}, {"req", "x <= k", false, false},
                         {"wait", "", false, false}, {"cs", "", false, false}};
    process.edges = {
        {"A", "req", "id == 0", "", "x = 0"},
        {"req", "wait", "x <= k", "", "x = 0, id = pid"},
        {"wait", "req", "id == 0", "", "x = 0"},
        {"wait", "cs", "x > wait_bound && id == pid", "", ""},
        {"cs", "A", "", "", "id = 0"},
    };
    Network network;
    network.declarations = "// Fischer's mutual exclusion protocol.\n"
                           "const int N = " + n + ";\n"
                           "const int k = " + std::to_string(k) + ";\n"
                           "const int wait_bound = " + std::to_string(waitBound) + ";\n"
                           "typedef int[1, N] id_t;\n"
                           "int[0, N] id;";
    network.templates = {process};
    // Pids start at 1, matching id_t as [1, N], because id == 0 marks the shared id as free.
    network.instantiation = instances("P", "P", processes, 1);
    network.system = systemLine("P", processes);

    BenchmarkModel model;
    // The mutual-exclusion verdict below uses the same test: fischer(4, 2, 1) is named
    // fischer-broken-4, and its first property is expected to fail.
    model.name = (waitBound >= k ? "fischer-" : "fischer-broken-") + n;
    model.document = writeDocument(network);
    model.properties = {
        {neverTwo(processes, [](int i) { return numbered("P", i, ".cs"); }), waitBound >= k},
        {"A[] not deadlock", true},
        {"P1.req --> P1.wait", true},
        {"E<> P1.cs", true},
    };
    return model;
}

BenchmarkModel fischerTemplateClocks(int processes)
{
    BenchmarkModel model = fischer(processes, 2, 2);
    model.name = "fischer-template-clocks-" + std::to_string(processes);
    std::string disjuncts;
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            disjuncts += " || ";
        disjuncts += "(P1.cs && P2.cs && P";
        // Cycles over the first min(processes, 5) processes: with 3 processes the eight disjuncts
        // bound P1.x > 0, P2.x > 1, P3.x > 2, P1.x > 3 and so on.
        disjuncts += std::to_string(1 + i % std::min(processes, 5));
        disjuncts += ".x > ";
        disjuncts += std::to_string(i);
        disjuncts += ")";
    }
    model.properties = {
        {"A[] P1.req imply P1.x <= 2", true},
        {"E<> P1.cs && P2.cs && P1.x > 7", false},
        {"E<> " + disjuncts, false},
    };
    return model;
}

} // namespace models
