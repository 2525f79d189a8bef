#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

namespace {

// The locations and edges of one of a station's two modes. In mode A the
// clock z measures the token rotation (the time since the token last came)
// and x the time the station holds the token; the station takes the token
// in mode A, resets x, and after releasing it is in mode B, where the two
// clocks have swapped roles: x, reset when the token came, now measures
// the rotation.
void addMode(Template& station, const std::string& mode, const std::string& rotation, const std::string& hold,
             const std::string& next)
{
    const std::string idle = "Idle" + mode;
    const std::string sync = "Sync" + mode;
    const std::string async = "Async" + mode;
    station.locations.push_back({idle, "", false, false});
    station.locations.push_back({sync, hold + " <= SA", false, false});
    station.locations.push_back({async, rotation + " <= TTRT", false, false});
    station.edges.push_back({idle, sync, "", "take[id]?", hold + " = 0"});
    // Synchronous traffic for SA time units; asynchronous traffic only while
    // the token is early (its rotation below TTRT).
    station.edges.push_back({sync, async, hold + " == SA && " + rotation + " < TTRT", "", ""});
    station.edges.push_back({sync, "Idle" + next, hold + " == SA && " + rotation + " >= TTRT", "release[id]!", ""});
    station.edges.push_back({async, "Idle" + next, "", "release[id]!", ""});
}

std::string holdsToken(int station)
{
    const std::string s = numbered("S", station);
    return std::string("(") + s + ".SyncA or " + s + ".AsyncA or " + s + ".SyncB or " + s + ".AsyncB)";
}

} // namespace

// Stations on a ring pass the token on without delay; the ring hands it to
// station id and waits for its release.
BenchmarkModel fddi(int stations)
{
    const std::string n = std::to_string(stations);
    Template station{"Station", "const id_t id", "clock x, z;", {}, {}};
    addMode(station, "A", "z", "x", "B");
    addMode(station, "B", "x", "z", "A");
    // Station locations are IdleA, SyncA, AsyncA, IdleB, ...; IdleA is first.

    Template ring{"Ring", "", "", {}, {}};
    for (int i = 0; i < stations; ++i) {
        const std::string id = std::to_string(i);
        ring.locations.push_back({"To" + id, "", false, true});
        ring.locations.push_back({"At" + id, "", false, false});
    }
    for (int i = 0; i < stations; ++i) {
        const std::string id = std::to_string(i);
        const std::string next = std::to_string((i + 1) % stations);
        ring.edges.push_back({"To" + id, "At" + id, "", "take[" + id + "]!", ""});
        ring.edges.push_back({"At" + id, "To" + next, "", "release[" + id + "]?", ""});
    }

    Network network;
    network.declarations = "// The FDDI token ring.\n"
                           "const int N = " + n + ";\n"
                           "// Synchronous allocation and target token rotation time.\n"
                           "const int SA = 20;\n"
                           "const int TTRT = 50 * N;\n"
                           "typedef int[0, N - 1] id_t;\n"
                           "chan take[N], release[N];";
    network.templates = {station, ring};
    network.instantiation = instances("S", "Station", stations, 0);
    network.system = systemLine("S", stations, "Ring");

    BenchmarkModel model;
    model.name = "fddi-" + n;
    model.document = writeDocument(network);
    model.properties = {
        {neverTwo(stations, holdsToken), true},
        {"A[] not deadlock", true},
        {"E<> S1.AsyncA", true},
        {"E<> S2.AsyncB", true},
    };
    return model;
}

} // namespace models
