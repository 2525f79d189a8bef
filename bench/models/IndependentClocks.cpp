#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

namespace {

// The i-th odd prime from 3 on (i from 0).
int oddPrime(int i)
{
    int candidate = 1;
    for (int found = -1; found < i;) {
        candidate += 2;
        bool prime = true;
        for (int d = 3; d * d <= candidate && prime; d += 2)
            prime = candidate % d != 0;
        found += prime;
    }
    return candidate;
}

} // namespace

// Every process resets its own clock exactly when it reaches its bound and
// never waits longer; the bounds are distinct primes, so the phases of the
// clocks drift apart and one discrete state collects many pairwise
// unrelated zones.
BenchmarkModel independentClocks(int clocks)
{
    Template process{"P", "const int bound", "clock x;", {}, {}};
    process.locations = {{"L", "x <= bound", false, false}};
    process.edges = {{"L", "L", "x == bound", "", "x = 0"}};

    Network network;
    network.declarations = "// Clocks reset at distinct prime bounds.";
    network.templates = {process};
    for (int i = 1; i <= clocks; ++i) {
        if (i > 1)
            network.instantiation += " ";
        network.instantiation += numbered("P", i);
        network.instantiation += " = P(" + std::to_string(oddPrime(i - 1)) + ");";
    }
    network.system = systemLine("P", clocks);

    BenchmarkModel model;
    model.name = "independent-clocks-" + std::to_string(clocks);
    model.document = writeDocument(network);
    model.properties = {
        {"A[] P1.x <= 3", true},
        {"A[] not deadlock", true},
        {"E<> P1.x == 3 and P2.x == 5", true},
    };
    return model;
}

} // namespace models
