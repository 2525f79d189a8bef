#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

// A station sends a message of lambda time units when it finds the bus
// free; a second station that begins within sigma of the first collides,
// the bus tells every station within sigma more (broadcast cd), and the
// stations retry within 2 sigma. After sigma the bus reports busy to a
// station that wants to send. (A broadcast receiver takes no clock guard:
// the collision reaches a sender within 2 sigma of its start anyway.)
BenchmarkModel csmaCd(int stations)
{
    const std::string n = std::to_string(stations);
    Template station{"Station", "", "clock x;", {}, {}};
    station.locations = {{"Wait", "", false, false}, {"Transm", "x <= lambda", false, false},
                         {"Retry", "x < 2 * sigma", false, false}};
    station.edges = {
        {"Wait", "Transm", "", "begin!", "x = 0"},
        {"Wait", "Retry", "", "busy?", "x = 0"},
        {"Wait", "Retry", "", "cd?", "x = 0"},
        {"Transm", "Wait", "x == lambda", "end!", "x = 0"},
        {"Transm", "Retry", "", "cd?", "x = 0"},
        {"Retry", "Transm", "x < 2 * sigma", "begin!", "x = 0"},
        {"Retry", "Retry", "x < 2 * sigma", "busy?", "x = 0"},
        {"Retry", "Retry", "", "cd?", "x = 0"},
    };
    Template bus{"Bus", "", "clock y;", {}, {}};
    bus.locations = {{"Idle", "", false, false}, {"Active", "", false, false},
                     {"Collision", "y < sigma", false, false}};
    bus.edges = {
        {"Idle", "Active", "", "begin?", "y = 0"},
        {"Active", "Idle", "", "end?", "y = 0"},
        {"Active", "Collision", "y < sigma", "begin?", "y = 0"},
        {"Active", "Active", "y >= sigma", "busy!", ""},
        {"Collision", "Idle", "y < sigma", "cd!", "y = 0"},
    };

    Network network;
    network.declarations = "// CSMA/CD: stations sharing one bus.\n"
                           "const int N = " + n + ";\n"
                           "// The time of one message, and of the signal across the bus.\n"
                           "const int lambda = 808;\n"
                           "const int sigma = 26;\n"
                           "chan begin, end, busy;\n"
                           "broadcast chan cd;";
    network.templates = {station, bus};
    std::string instantiation;
    for (int i = 1; i <= stations; ++i) {
        if (i > 1)
            instantiation += " ";
        instantiation += numbered("P", i, " = Station();");
    }
    network.instantiation = instantiation;
    network.system = systemLine("P", stations, "Bus");

    BenchmarkModel model;
    model.name = "csma-cd-" + n;
    model.document = writeDocument(network);
    model.properties = {
        {"A[] not (P1.Transm and P2.Transm and P1.x >= 2 * sigma and P2.x >= 2 * sigma)", true},
        {"A[] Bus.Collision imply (P1.Transm imply P1.x < 2 * sigma)", true},
        {"E<> P1.Transm and P2.Transm", true},
        {"A[] not deadlock", true},
    };
    return model;
}

} // namespace models
