// The end-to-end benchmark: generated models uploaded and their textbook
// properties checked, breadth first and depth first, each check in a
// child process of its own. Prints per model, property and order the
// verdict beside the known one, the engine's counters (with the stored
// entries of the offered state's discrete part met per insert and the
// zone comparisons made per insert), the wall time of the check and the
// child's peak memory.
//
//   end_to_end                    every property of small instances
//   end_to_end --reference        the safety property at the sizes of the
//                                 published figures
//   end_to_end --stores           the checks that load the state sets
//                                 most: A[] not deadlock and leads-to on
//                                 Fischer 6 to 8, the safety property of
//                                 independent clocks 3 to 6, A<> of
//                                 reset-and-wait 8000 to 32000
//   end_to_end --chains           every property of the ladders (plain
//                                 and committed, 100 to 1000 rungs) and
//                                 of the fan (30 to 300 branches), whose
//                                 later arrivals are smaller, under every
//                                 reduction unless --reduction is given
//   end_to_end --template-clocks  the properties over the processes' own
//                                 clocks of Fischer 4 to 7 (k = 2), which
//                                 no term of can fail
//   end_to_end FAMILY SIZE ...    every property of the instances named
//   --safety                      only the safety property (the first)
//   --property N                  only the N-th property (from 1)
//   --order bfs|dfs               one search order only
//   --reduction 0|1|2|all         the state-space reduction (default 1)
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
    // The properties checked, counted from 1 (1 is the safety property);
    // empty for all of them.
    std::vector<size_t> properties;
};

const std::vector<size_t> all;
const std::vector<size_t> safety = {1};

std::vector<Instance> smallInstances()
{
    return {{"fischer", 4, all},   {"fischer", 6, all},  {"fischer-broken", 4, all},
            {"train-gate", 3, all}, {"train-gate", 4, all}, {"csma-cd", 4, all},
            {"csma-cd", 6, all},   {"fddi", 4, all},     {"fddi", 8, all},
            {"independent-clocks", 3, all}};
}

std::vector<Instance> referenceInstances()
{
    return {{"fischer", 8, safety},  {"fischer", 9, safety},  {"fischer", 10, safety},
            {"csma-cd", 8, safety},  {"csma-cd", 10, safety}, {"csma-cd", 11, safety},
            {"train-gate", 5, safety}, {"fddi", 10, safety},  {"independent-clocks", 5, safety}};
}

std::vector<Instance> storeInstances()
{
    const std::vector<size_t> deadlockAndLeadsTo = {2, 3};
    const std::vector<size_t> eventually = {2};
    return {{"fischer", 6, deadlockAndLeadsTo},       {"fischer", 7, deadlockAndLeadsTo},
            {"fischer", 8, deadlockAndLeadsTo},       {"independent-clocks", 3, safety},
            {"independent-clocks", 4, safety},        {"independent-clocks", 5, safety},
            {"independent-clocks", 6, safety},        {"reset-and-wait", 8000, eventually},
            {"reset-and-wait", 16000, eventually},    {"reset-and-wait", 32000, eventually}};
}

std::vector<Instance> chainInstances()
{
    return {{"ladder", 100, all},           {"ladder", 300, all},           {"ladder", 1000, all},
            {"ladder-committed", 100, all}, {"ladder-committed", 300, all}, {"ladder-committed", 1000, all},
            {"fan", 30, all},               {"fan", 100, all},              {"fan", 300, all}};
}

std::vector<Instance> templateClockInstances()
{
    return {{"fischer-template-clocks", 4, all},
            {"fischer-template-clocks", 5, all},
            {"fischer-template-clocks", 6, all},
            {"fischer-template-clocks", 7, all}};
}

double perInsert(long count, long inserts) { return inserts > 0 ? double(count) / double(inserts) : 0.0; }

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

// Checks the model's p-th property (from 1) in a child process and prints
// its line; whether the verdict is the known one (or the check failed).
bool checkAndPrint(const models::BenchmarkModel& model, size_t p, int order, int reduction, unsigned limit)
{
    const models::Property& property = model.properties[p - 1];
    const IsolatedRun result = runIsolated(model.document, property.text, order, reduction, limit);
    const PropertyRun& run = result.run;
    const char* got = verdict(run);
    const char* expected = property.holds ? "T" : "F";
    const bool agrees = std::strcmp(got, expected) == 0;
    std::string shown = property.text.size() > 60 ? property.text.substr(0, 57) + "..." : property.text;
    std::printf("%-22s %-5zu %-3s %-3d %s/%s%s %12ld %12ld %9.2f %9.2f %10.3f %9.1f  %s%s%s\n", model.name.c_str(), p,
                order == 0 ? "bfs" : "dfs", reduction, got, expected, agrees ? "  " : " !", run.successors, run.stored,
                perInsert(run.met, run.inserts), perInsert(run.compared, run.inserts), run.seconds,
                double(result.peakKiB) / 1024.0, shown.c_str(), run.error.empty() ? "" : "  -- ", run.error.c_str());
    std::fflush(stdout);
    return !run.checked || agrees;
}

void usage()
{
    std::fprintf(stderr, "usage: end_to_end [--reference | --stores | --chains | --template-clocks]\n"
                         "                  [--safety] [--property N]\n"
                         "                  [--order bfs|dfs] [--reduction 0|1|2|all] [--limit SECONDS]\n"
                         "                  [FAMILY SIZE]...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Instance> instances;
    bool reference = false;
    bool stores = false;
    bool chains = false;
    bool templateClocks = false;
    bool safetyOnly = false;
    std::vector<size_t> only;
    std::vector<int> orders = {0, 1};
    unsigned limit = 600;
    std::vector<int> reductions;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0) {
            reference = true;
        } else if (std::strcmp(argv[i], "--stores") == 0) {
            stores = true;
        } else if (std::strcmp(argv[i], "--chains") == 0) {
            chains = true;
        } else if (std::strcmp(argv[i], "--template-clocks") == 0) {
            templateClocks = true;
        } else if (std::strcmp(argv[i], "--safety") == 0) {
            safetyOnly = true;
        } else if (std::strcmp(argv[i], "--property") == 0 && i + 1 < argc) {
            only = {size_t(std::strtoul(argv[++i], nullptr, 10))};
        } else if (std::strcmp(argv[i], "--order") == 0 && i + 1 < argc) {
            ++i;
            if (std::strcmp(argv[i], "bfs") != 0 && std::strcmp(argv[i], "dfs") != 0)
                usage();
            orders = {std::strcmp(argv[i], "bfs") == 0 ? 0 : 1};
        } else if (std::strcmp(argv[i], "--reduction") == 0 && i + 1 < argc) {
            ++i;
            if (std::strcmp(argv[i], "all") == 0) {
                reductions = {0, 1, 2};
            } else {
                const int reduction = std::atoi(argv[i]);
                if (reduction < 0 || reduction > 2)
                    usage();
                reductions = {reduction};
            }
        } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
            limit = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (i + 1 < argc) {
            instances.push_back({argv[i], std::atoi(argv[i + 1]), all});
            ++i;
        } else {
            usage();
        }
    }
    if (instances.empty())
        instances = reference ? referenceInstances()
                    : stores  ? storeInstances()
                    : chains  ? chainInstances()
                    : templateClocks ? templateClockInstances()
                              : smallInstances();
    if (reductions.empty())
        reductions = chains ? std::vector<int>{0, 1, 2} : std::vector<int>{1};

    std::printf("%-22s %-5s %-3s %-3s %-5s %12s %12s %9s %9s %10s %9s  %s\n", "model", "prop", "ord", "red", "T/F",
                "successors", "stored", "met/ins", "cmp/ins", "seconds", "peak MiB", "property");
    int wrong = 0;
    for (const Instance& instance : instances) {
        models::BenchmarkModel model;
        if (instance.size < 2 || !models::generate(instance.family, instance.size, model))
            usage();
        std::vector<size_t> chosen = safetyOnly ? safety : !only.empty() ? only : instance.properties;
        if (chosen.empty())
            for (size_t p = 1; p <= model.properties.size(); ++p)
                chosen.push_back(p);
        for (size_t p : chosen) {
            if (p < 1 || p > model.properties.size())
                usage();
            for (int reduction : reductions)
                for (int order : orders)
                    wrong += !checkAndPrint(model, p, order, reduction, limit);
        }
    }
    return wrong == 0 ? 0 : 1;
}
