#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

// One process of one location: x is reset every 2 time units, y never, so
// that the search meets y's zones one after the other up to the bound.
BenchmarkModel resetAndWait(int bound)
{
    const std::string c = std::to_string(bound);
    Template process{"P", "", "clock x, y;", {}, {}};
    process.locations = {{"L", "x <= 2", false, false}};
    process.edges = {{"L", "L", "x == 2", "", "x = 0"}};

    Network network;
    network.declarations = "// A clock reset every 2 time units and one never reset.";
    network.templates = {process};
    network.instantiation = "P1 = P();";
    network.system = systemLine("P", 1);

    BenchmarkModel model;
    model.name = "reset-and-wait-" + c;
    model.document = writeDocument(network);
    model.properties = {
        {"A[] P1.x <= 2", true},
        {"A<> P1.y >= " + c, true},
        {"E<> P1.y >= " + c, true},
    };
    return model;
}

} // namespace models
