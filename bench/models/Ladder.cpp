#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

// From li the process either steps straight on to l(i+1) or first through
// mi, which needs x >= i + 1; x is never reset. Depth first the straight
// path is walked first, and every later arrival at a rung comes by a
// detour, with a zone smaller than every earlier one.
BenchmarkModel ladder(int rungs, bool committed)
{
    const std::string k = std::to_string(rungs);
    const std::string top = std::to_string(10 * rungs);
    const std::string invariant = "x <= " + top;
    Template process{"P", "", "clock x;", {}, {}};
    for (int i = 0; i <= rungs; ++i) {
        const bool inner = committed && i > 0 && i < rungs;
        process.locations.push_back({numbered("l", i), invariant, false, inner});
    }
    for (int i = 0; i < rungs; ++i)
        process.locations.push_back({numbered("m", i), invariant, false, committed});
    for (int i = 0; i < rungs; ++i) {
        process.edges.push_back({numbered("l", i), numbered("m", i), "x >= " + std::to_string(i + 1), "", ""});
        process.edges.push_back({numbered("l", i), numbered("l", i + 1), "", "", ""});
        process.edges.push_back({numbered("m", i), numbered("l", i + 1), "", "", ""});
    }

    Network network;
    network.declarations = committed ? "// A ladder whose rungs but the first and the last are committed."
                                     : "// A ladder of rungs whose later arrivals are smaller.";
    network.templates = {process};
    network.instantiation = "P1 = P();";
    network.system = systemLine("P", 1);

    BenchmarkModel model;
    model.name = (committed ? "ladder-committed-" : "ladder-") + k;
    model.document = writeDocument(network);
    const std::string last = "P1.l" + k;
    model.properties = {
        {"A[] P1.x <= " + top, true},
        {"A<> " + last, true},
        {"E[] not " + last, false},
    };
    return model;
}

} // namespace models
