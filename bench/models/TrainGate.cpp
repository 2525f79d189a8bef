/*
 * Builds the train-gate benchmark. The trains talk to the single Gate over channel arrays indexed
 * by train id. The Gate keeps its queue in the global list and len, which change only through the
 * enqueue and dequeue functions in the model text. The generator emits one pair of
 * approach-receiving Gate edges for each train id.
 */
#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"
#include "bench/models/PropertyText.h"

namespace models {

// A train approaching may be stopped within 10 time units, else it crosses
// after 10 to 20; a stopped train restarts on go and crosses after 7 to
// 15; crossing takes 3 to 5. The gate lets the first train in its queue
// go when the crossing is free, and stops every train that approaches
// while it is occupied.
BenchmarkModel trainGate(int trains)
{
    const std::string n = std::to_string(trains);
    Template train{"Train", "const id_t id", "clock x;", {}, {}};
    train.locations = {{"Safe", "", false, false}, {"Appr", "x <= 20", false, false},
                       {"Stop", "", false, false}, {"Start", "x <= 15", false, false},
                       {"Cross", "x <= 5", false, false}};
    train.edges = {
        {"Safe", "Appr", "", "appr[id]!", "x = 0"},
        {"Appr", "Cross", "x >= 10", "", "x = 0"},
        {"Appr", "Stop", "x <= 10", "stop[id]?", ""},
        {"Stop", "Start", "", "go[id]?", "x = 0"},
        {"Start", "Cross", "x >= 7", "", "x = 0"},
        {"Cross", "Safe", "x >= 3", "leave[id]!", ""},
    };
    Template gate{"Gate", "", "", {}, {}};
    // Stopping is committed, so once an approaching train is enqueued in Occ, no time passes
    // before the gate sends stop to it as the tail of the queue.
    gate.locations = {{"Free", "", false, false}, {"Occ", "", false, false}, {"Stopping", "", false, true}};
    gate.edges.push_back({"Free", "Occ", "len > 0", "go[front()]!", ""});
    for (int i = 0; i < trains; ++i) {
        const std::string id = std::to_string(i);
        // An approach while Free with an empty queue is not stopped: the train is enqueued and may
        // cross.
        gate.edges.push_back({"Free", "Occ", "len == 0", "appr[" + id + "]?", "enqueue(" + id + ")"});
        gate.edges.push_back({"Occ", "Stopping", "", "appr[" + id + "]?", "enqueue(" + id + ")"});
    }
    gate.edges.push_back({"Stopping", "Occ", "", "stop[tail()]!", ""});
    // Only the front train's leave is received, and dequeue shifts the queue left by one.
    gate.edges.push_back({"Occ", "Free", "", "leave[front()]?", "dequeue()"});

    Network network;
    // In the declared queue, len counts the queued trains, front() is list[0] and tail() is
    // list[len - 1]. list has N + 1 entries, and the third property expects list[N] to stay 0.
    network.declarations = "// The train-gate controller.\n"
                           "const int N = " + n + ";\n"
                           "typedef int[0, N - 1] id_t;\n"
                           "chan appr[N], stop[N], leave[N];\n"
                           "urgent chan go[N];\n"
                           "// The gate's queue of trains, front first.\n"
                           "id_t list[N + 1];\n"
                           "int[0, N] len;\n"
                           "void enqueue(id_t element) { list[len] = element; len = len + 1; }\n"
                           "void dequeue()\n"
                           "{\n"
                           "    int i = 0;\n"
                           "    len -= 1;\n"
                           "    while (i < len) { list[i] = list[i + 1]; i++; }\n"
                           "    list[i] = 0;\n"
                           "}\n"
                           "id_t front() { return list[0]; }\n"
                           "id_t tail() { return list[len - 1]; }";
    network.templates = {train, gate};
    // A first argument of 0 makes the ids run from 0 to N - 1, matching id_t, so Train1 has id 0.
    network.instantiation = instances("Train", "Train", trains, 0);
    network.system = systemLine("Train", trains, "Gate");

    BenchmarkModel model;
    model.name = "train-gate-" + n;
    model.document = writeDocument(network);
    model.properties = {
        {neverTwo(trains, [](int i) { return numbered("Train", i, ".Cross"); }), true},
        {"Train1.Appr --> Train1.Cross", true},
        {"A[] list[N] == 0", true},
        {"A[] not deadlock", true},
        {"E<> Train1.Cross and Train2.Stop", true},
        {"E<> len == N", true},
    };
    return model;
}

} // namespace models
