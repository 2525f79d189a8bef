#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

// F walks c0 -> c1 -> ... -> cn and may leave each ci (i >= 1) for t once
// x >= i; from t a tail d1 -> ... -> dn follows. x is never reset, so t is
// reached from ci with x >= i: the first arrival, by the shortest branch,
// has the largest zone, and every later one a smaller zone. The edge into
// t comes before the step along the spine, so breadth first the arrival
// from ci is explored before the one from c(i+1) is made. The invariant
// x <= 10 * branches everywhere keeps the lower bounds from being
// extrapolated away. Two companion processes, each a line of two edges,
// run beside F.
BenchmarkModel fan(int branches)
{
    const std::string n = std::to_string(branches);
    const std::string top = std::to_string(10 * branches);
    const std::string invariant = "x <= " + top;
    Template spine{"F", "", "clock x;", {}, {}};
    for (int i = 0; i <= branches; ++i)
        spine.locations.push_back({numbered("c", i), invariant});
    spine.locations.push_back({"t", invariant});
    for (int j = 1; j <= branches; ++j)
        spine.locations.push_back({numbered("d", j), invariant});
    for (int i = 0; i <= branches; ++i) {
        if (i >= 1)
            spine.edges.push_back({numbered("c", i), "t", "x >= " + std::to_string(i), "", ""});
        if (i < branches)
            spine.edges.push_back({numbered("c", i), numbered("c", i + 1), "", "", ""});
    }
    spine.edges.push_back({"t", "d1", "", "", ""});
    for (int j = 1; j < branches; ++j)
        spine.edges.push_back({numbered("d", j), numbered("d", j + 1), "", "", ""});

    Template companion{"G", "", "", {{"g0"}, {"g1"}, {"g2"}}, {{"g0", "g1"}, {"g1", "g2"}}};

    Network network;
    network.declarations = "// A fan into t whose later arrivals are smaller, beside two loops.";
    network.templates = {spine, companion};
    network.instantiation = "F1 = F(); G1 = G(); G2 = G();";
    network.system = "system F1, G1, G2;";

    BenchmarkModel model;
    model.name = "fan-" + n;
    model.document = writeDocument(network);
    const std::string last = "F1.d" + n;
    model.properties = {
        {"A[] not (F1.t and F1.x < 1)", true},
        {"E<> " + last + " and F1.x < 1", false},
        {"A[] F1.x <= " + top, true},
    };
    return model;
}

} // namespace models
