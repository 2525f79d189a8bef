// The end-to-end benchmark: generated models uploaded and their textbook
// properties checked, breadth first and depth first, each check in a
// child process of its own. Prints per model, property and order the
// verdict beside the known one, the engine's counters, the wall time of
// the check and the child's peak memory.
//
//   end_to_end                    every property of small instances
//   end_to_end --reference        the safety property at the sizes of the
//                                 published figures
//   end_to_end FAMILY SIZE ...    every property of the instances named
//   --safety                      only the safety property (the first)
//   --order bfs|dfs               one search order only
//   --limit SECONDS               time limit per check (default 600)
// The exit status is 1 when a verdict differs from the known one.

#include "bench/end_to_end/IsolatedRun.h"
#include "bench/models/BenchmarkModels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Instance {
    std::string family;
    int size;
    // Only the first property, the safety property.
    bool safetyOnly;
};

std::vector<Instance> smallInstances()
{
    return {{"fischer", 4, false},   {"fischer", 6, false},  {"fischer-broken", 4, false},
            {"train-gate", 3, false}, {"train-gate", 4, false}, {"csma-cd", 4, false},
            {"csma-cd", 6, false},   {"fddi", 4, false},     {"fddi", 8, false}};
}

std::vector<Instance> referenceInstances()
{
    return {{"fischer", 8, true},  {"fischer", 9, true},  {"fischer", 10, true}, {"csma-cd", 8, true},
            {"csma-cd", 10, true}, {"csma-cd", 11, true}, {"train-gate", 5, true}, {"fddi", 10, true}};
}

const char* verdict(const PropertyRun& run)
{
    if (!run.checked)
        return "-";
    switch (run.status) {
    case 2: return "T";
    case 3: return "F";
    case 4: return "M";
    default: return "?";
    }
}

void usage()
{
    std::fprintf(stderr, "usage: end_to_end [--reference] [--safety] [--order bfs|dfs] [--limit SECONDS]\n"
                         "                  [FAMILY SIZE]...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Instance> instances;
    bool reference = false;
    bool safetyOnly = false;
    std::vector<int> orders = {0, 1};
    unsigned limit = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0) {
            reference = true;
        } else if (std::strcmp(argv[i], "--safety") == 0) {
            safetyOnly = true;
        } else if (std::strcmp(argv[i], "--order") == 0 && i + 1 < argc) {
            ++i;
            if (std::strcmp(argv[i], "bfs") != 0 && std::strcmp(argv[i], "dfs") != 0)
                usage();
            orders = {std::strcmp(argv[i], "bfs") == 0 ? 0 : 1};
        } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
            limit = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (i + 1 < argc) {
            instances.push_back({argv[i], std::atoi(argv[i + 1]), false});
            ++i;
        } else {
            usage();
        }
    }
    if (instances.empty())
        instances = reference ? referenceInstances() : smallInstances();

    std::printf("%-18s %-5s %-3s %-5s %12s %12s %10s %9s  %s\n", "model", "prop", "ord", "T/F", "successors",
                "stored", "seconds", "peak MiB", "property");
    int wrong = 0;
    for (const Instance& instance : instances) {
        models::BenchmarkModel model;
        if (instance.size < 2 || !models::generate(instance.family, instance.size, model))
            usage();
        const size_t count = instance.safetyOnly || safetyOnly ? 1 : model.properties.size();
        for (size_t p = 0; p < count; ++p) {
            const models::Property& property = model.properties[p];
            for (int order : orders) {
                const IsolatedRun result = runIsolated(model.document, property.text, order, limit);
                const PropertyRun& run = result.run;
                const char* got = verdict(run);
                const char* expected = property.holds ? "T" : "F";
                const bool agrees = std::strcmp(got, expected) == 0;
                wrong += run.checked && !agrees;
                std::string shown = property.text.size() > 60 ? property.text.substr(0, 57) + "..." : property.text;
                std::printf("%-18s %-5zu %-3s %s/%s%s %12ld %12ld %10.3f %9.1f  %s%s%s\n", model.name.c_str(), p + 1,
                            order == 0 ? "bfs" : "dfs", got, expected, agrees ? "  " : " !", run.successors,
                            run.stored, run.seconds, double(result.peakKiB) / 1024.0, shown.c_str(),
                            run.error.empty() ? "" : "  -- ", run.error.c_str());
                std::fflush(stdout);
            }
        }
    }
    return wrong == 0 ? 0 : 1;
}
