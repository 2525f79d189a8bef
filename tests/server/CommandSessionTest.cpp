// The commands over the protocol, through the real server program: whole
// sessions on two small models, the exact answer lines expected back and
// the exit status.
#include "bench/models/NetworkDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using testing_server::joinLines;
using Lines = std::vector<std::string>;

const char* const server = VAKORU_SERVER;

// x_i - x_j bounded by the protocol's w (2c for <= c, 2c + 1 for < c).
struct Bound {
    int i;
    int j;
    int w;
};

// A protocol state block: locations, constraint groups, integer values.
Lines block(std::initializer_list<int> locations, std::initializer_list<Bound> zone,
            std::initializer_list<int> integers = {})
{
    Lines lines;
    for (int location : locations)
        lines.push_back(std::to_string(location));
    lines.push_back(".");
    for (const Bound& bound : zone) {
        for (int value : {bound.i, bound.j, bound.w})
            lines.push_back(std::to_string(value));
        lines.push_back(".");
    }
    lines.push_back(".");
    for (int value : integers)
        lines.push_back(std::to_string(value));
    lines.push_back(".");
    return lines;
}

std::string request(std::initializer_list<int> locations, std::initializer_list<Bound> zone,
                    std::initializer_list<int> integers = {})
{
    return joinLines(block(locations, zone, integers));
}

Lines concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string upload(const models::Network& model)
{
    return "newXMLSystem2\n" + models::writeDocument(model) + "\n.\n";
}

std::string check(const std::string& property)
{
    return "modelCheck\n" + property + "\n.\n";
}

// P: A (x <= 5) -> B, guarded x >= 2, resetting x.
models::Network oneEdge()
{
    return {"clock x;",
            {{"P", "", "", {{"A", "x <= 5"}, {"B"}}, {{"A", "B", "x >= 2", "", "x = 0"}}}},
            "",
            "system P;"};
}

const Lines oneEdgeUpload = {"ok", ".", "", "t(0) x ", "P", "P", ".", "."};
// A with 0 <= x <= 5, as the initial state is after the delay.
const Lines oneEdgeInitial = block({0}, {{0, 1, 0}, {1, 0, 10}});
const std::string oneEdgeInitialRequest = request({0}, {{1, 0, 10}});
// B after the edge: x reset, then unbounded.
const Lines oneEdgeReached = block({1}, {{0, 1, 0}});
// The trace answer of one step along the edge from the initial state.
const Lines oneEdgeTrace = concat({{"1", "0"}, oneEdgeReached, {"0 1", ".", "."}});

struct Session {
    const char* name;
    std::string input;
    // The answer lines after the greeting.
    Lines answer;
    int status = 0;
};

void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.name;
}

std::vector<Session> oneEdgeSessions()
{
    const std::string model = upload(oneEdge());
    return {
        {"UploadAnswersNamesAndProcesses", model, oneEdgeUpload},
        {"InitialStateInBothZoneForms",
         model + "getInitialState\nsetOptions\nzoneFormat 0\n.\ngetInitialState\n",
         concat({oneEdgeUpload, {"ok"}, oneEdgeInitial, {"ok", ".", "ok"},
                 block({0}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 10}, {1, 1, 0}})})},
        {"InitialStateWhoseInvariantFails",
         upload({"clock x; int[0, 3] n = 2;",
                 {{"P", "", "", {{"A", "n < 2"}}, {}}},
                 "",
                 "system P;"})
             + "getInitialState\n",
         {"ok", ".", "n ", "t(0) x ", "P", "P", ".", ".", "ok", "."}},
        {"TransitionWithItsEnablingZone",
         model + "getTransitions\n" + oneEdgeInitialRequest
             + "setOptions\nzoneFormat 0\n.\ngetTransitions\n" + oneEdgeInitialRequest,
         concat({oneEdgeUpload, {"ok"}, block({0}, {{0, 1, -4}, {1, 0, 10}}), {"0 1", ".", "."},
                 {"ok", ".", "ok"}, block({0}, {{0, 0, 0}, {0, 1, -4}, {1, 0, 10}, {1, 1, 0}}),
                 {"0 1", ".", "."}})},
        // The state sent is not delayed: below x = 2 the edge is disabled.
        {"DeadlockedPieces",
         model + "getTransitions\n" + request({1}, {{1, 0, 6}}) + "getTransitions\n"
             + request({0}, {{1, 0, 2}}),
         concat({oneEdgeUpload, {"ok"}, block({1}, {{0, 1, 0}, {1, 0, 6}}), {".", "."}, {"ok"},
                 block({0}, {{0, 1, 0}, {1, 0, 2}}), {".", "."}})},
        {"ContradictoryZoneHasNothing",
         model + "getTransitions\n" + request({0}, {{1, 0, 2}, {0, 1, -6}}) + "getSuccessor\n"
             + request({0}, {{1, 0, 2}, {0, 1, -6}}) + "1\n0\n1\n.\n",
         concat({oneEdgeUpload, {"ok", ".", "ok", "."}})},
        // The replay delays the state sent before it takes the edges; a
        // state that the invariant rules out has no successor; no edge at
        // all leaves the delayed state.
        {"Successors",
         model + "getSuccessor\n" + oneEdgeInitialRequest + "1\n0\n1\n.\n"
             + "getSuccessor\n" + request({0}, {{0, 1, -14}}) + "1\n0\n1\n.\n"
             + "getSuccessor\n" + oneEdgeInitialRequest + "0\n.\n",
         concat({oneEdgeUpload, {"ok"}, oneEdgeReached, {"."}, {"ok", "."}, {"ok"}, oneEdgeInitial,
                 {"."}})},
        {"SuccessorRequestErrors",
         model + "getSuccessor\n" + oneEdgeInitialRequest + "-1\n0\n1\n.\n"
             + "getSuccessor\n" + oneEdgeInitialRequest + "1\n0\n2\n.\n"
             + "getSuccessor\n" + oneEdgeInitialRequest + "1\n1\n1\n.\n"
             + "getSuccessor\n" + oneEdgeInitialRequest + "1\n0\n1\nmore\nversion\n",
         concat({oneEdgeUpload,
                 {"error", "Bad number of transitions", ".", "error", "0: Unknown command", ".",
                  "error", "1: Unknown command", ".", "error", ".: Unknown command", "."},
                 {"error", "Transition inconsistent with current system", ".", "error",
                  ".: Unknown command", "."},
                 {"error", "Transition inconsistent with current system", ".", "error",
                  ".: Unknown command", "."},
                 {"error", "End of request expected", ".", "ok",
                  "VAKORU version 3.5.3, Dec 2004 -- server.", "."}})},
        {"VerdictsWithoutTraces",
         model + check("E<> P.B") + check("A[] P.A") + check("E<> P.B && x > 7")
             + check("E<> P.A && x > 5") + check("A[] x <= 5 || P.B"),
         concat({oneEdgeUpload,
                 {"ok", "T", ".", "ok", "F", ".", "ok", "T", ".", "ok", "F", ".", "ok", "T", "."}})},
        {"VerdictsWithTraces",
         model + "setOptions\ntrace 1\n.\n" + check("E<> P.B") + check("A[] P.A")
             + check("E<> P.A && x > 5"),
         concat({oneEdgeUpload, {"ok", ".", "ok", "T"}, oneEdgeTrace, {"ok", "F"}, oneEdgeTrace,
                 {"ok", "F", "."}})},
        {"PropertyErrors",
         model + check("E<> P.B\nA[] P.A") + check("") + check("E<> P.Z") + "modelCheck\nE<> P.B\n",
         concat({oneEdgeUpload,
                 {"error", "Can only handle one property at a time", ".",
                  "error", "Can only handle one property at a time", ".",
                  "error", "P has no member named Z", ".",
                  "error", "Protocol violation when receiving property", "."}})},
        // The whole block is checked or none of it; writing a location is
        // a side effect.
        {"PropertiesRefusedWhole",
         model + check(std::string("A[] P.A") + '\0' + " || P.B") + check("E<> P.A++") + check("P.B --> P.A = 1")
             + check("A[] P.A || P.B"),
         concat({oneEdgeUpload,
                 {"error", "Property text holds a NUL character", ".",
                  "error", "Property must be side effect free", ".",
                  "error", "Property must be side effect free", ".",
                  "ok", "T", "."}})},
        // Checks start at the model's initial state; the trace is replayed
        // from the client's, and only the steps replayed are announced.
        {"TraceFromAStartStateTheDelayDrops",
         model + "setOptions\ntrace 1\n.\nstartState\n" + request({0}, {{0, 1, -14}}) + check("E<> P.B"),
         concat({oneEdgeUpload, {"ok", ".", "ok", ".", "ok", "T", "0", "0", "."}})},
        {"TraceFromAStartStateWithAnEmptyZone",
         model + "setOptions\ntrace 1\n.\nstartState\n" + request({0}, {{1, 0, 2}, {0, 1, -6}})
             + check("E<> P.B"),
         concat({oneEdgeUpload, {"ok", ".", "ok", ".", "ok", "T", "0", "0", "."}})},
        {"FailedStartStateKeepsAValidState",
         model + "setOptions\ntrace 1\n.\nstartState\n0\n1\n.\n" + check("E<> P.B") + "getInitialState\n",
         concat({oneEdgeUpload, {"ok", ".", "error", "No terminating . after control state", ".",
                                 "error", ".: Unknown command", ".", "ok", "T"},
                 oneEdgeTrace, {"ok"}, oneEdgeInitial})},
        {"UploadWithErrorsKeepsThePreviousModel",
         model + upload({"clock x;", {{"P", "", "", {{"A", "x <= 5"}, {"B"}}, {{"A", "B", "x >= ", "", ""}}}},
                         "", "system P;"})
             + "getInitialState\n",
         concat({oneEdgeUpload,
                 {"ok", "error", "/nta/template[1]/transition[1]/label[1]", "1 5 1 6",
                  "syntax error, unexpected $end", ".", ".", "."},
                 {"ok"}, oneEdgeInitial})},
    };
}

std::vector<Session> stateFreeSessions()
{
    return {
        {"CommandsNeedAModel",
         "getInitialState\ngetTransitions\nstartState\ngetSuccessor\nmodelCheck\nversion\n",
         {"error", "No system received", ".", "error", "No system received", ".",
          "error", "No system received", ".", "error", "No system received", ".",
          "error", "No system received", ".", "ok", "VAKORU version 3.5.3, Dec 2004 -- server.", "."}},
        {"SetOptionsAcceptsKnownValues",
         "setOptions\norder 7\nreduction 0\nreduction 1\nrepresentation 0\nreuse T\ntrace 3\n"
         "normalise 1\nzoneFormat 0\nstoreFlag F\n.\n",
         {"ok", "."}},
        {"UnknownKeywordIsIgnored", "setOptions\ncolour 3\nTrace 9\n  1\n.\n", {"ok", "."}},
        {"RejectedValues",
         "setOptions\nreduction 3\nsetOptions\ntrace 4\nsetOptions\ntrace -1\nsetOptions\nzoneFormat 2\n"
         "setOptions\nreuse X\nsetOptions\norder abc\n",
         {"error", "Invalid reduction", ".", "error", "Invalid setting for trace option", ".",
          "error", "Invalid setting for trace option", ".", "error", "Invalid zone format", ".",
          "error", "Protocol violation: T, F, 0 or 1 expected", ".", "error", "Bad integer value", "."}},
        {"LinesWithoutValue",
         "setOptions\ntrace\nsetOptions\ntrace   \nsetOptions\n\n",
         {"error", "Syntax error", ".", "error", "Syntax error", ".", "error", "Syntax error", "."}},
        {"EndOfInputInsideSetOptions", "setOptions\ntrace 1\n", {"error", "Syntax error", "."}},
    };
}

// Whatever refuses an upload, the settings and the model from before stay;
// like every upload it drops the checker, so the next one is built afresh
// and traces are replayed from the initial state again, not from the state
// sent by startState.
std::vector<Session> refusedUploadSessions()
{
    const std::string before = "setOptions\nzoneFormat 0\ntrace 1\n.\n" + upload(oneEdge()) + "startState\n"
                               + request({0}, {{0, 1, -14}});
    const std::string after = "getInitialState\n" + check("E<> P.B");
    const Lines beforeAnswer = concat({{"ok", "."}, oneEdgeUpload, {"ok", "."}});
    const Lines afterAnswer = concat({{"ok"}, block({0}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 10}, {1, 1, 0}}),
                                      {"ok", "T"}, oneEdgeTrace});
    const std::string lowerBoundInvariant =
        upload({"clock x;", {{"P", "", "", {{"A", "x >= 2"}}, {}}}, "", "system P;"});
    const std::string unclosedTemplate =
        "newXMLSystem2\n<nta><declaration>clock x;</declaration><template><name>P</name></nta>\n.\n";
    return {
        {"TypeError", before + lowerBoundInvariant + after,
         concat({beforeAnswer,
                 {"ok", "error", "/nta/template[1]/location[1]/label[@kind=\"invariant\"]", "1 1 1 7",
                  "Invalid invariant expression", ".", ".", "."},
                 afterAnswer})},
        {"NotWellFormed", before + unclosedTemplate + after,
         concat({beforeAnswer,
                 {"ok", "error", "", "1 71 1 72", "The document is not well-formed XML", ".", ".", "."},
                 afterAnswer})},
        // Without the upload the checker stays, and the trace is replayed
        // from the state sent.
        {"NoUpload", before + after, concat({beforeAnswer, {"ok"}, block({0}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 10}, {1, 1, 0}}),
                                             {"ok", "T", "0", "0", "."}})},
    };
}

std::vector<Session> settingSessions()
{
    const std::string model = upload(oneEdge());
    return {
        // The lines before the failing one stay in force.
        {"SettingsBeforeAFailureStay",
         model + "setOptions\nzoneFormat 0\ntrace 7\n.\ngetInitialState\n",
         concat({oneEdgeUpload, {"error", "Invalid setting for trace option", ".", "error",
                                 ".: Unknown command", ".", "ok"},
                 block({0}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 10}, {1, 1, 0}})})},
        // A zone format equal to the current one is taken before the range
        // test; an equal setting keeps the checker.
        {"EqualSettingsAreAccepted",
         model + "setOptions\nzoneFormat 1\nreduction 1\n.\ngetInitialState\n",
         concat({oneEdgeUpload, {"ok", ".", "ok"}, oneEdgeInitial})},
        // Trace 3 adds the time clock: the names and the full form leave it
        // out, the minimal form writes its group.
        {"TimeClockOnlyInTheMinimalForm",
         "setOptions\ntrace 3\n.\n" + model + "getInitialState\nsetOptions\nzoneFormat 0\n.\ngetInitialState\n"
             + "setOptions\nzoneFormat 1\n.\n" + check("E<> P.B") + "quit\nversion\n",
         concat({{"ok", "."}, oneEdgeUpload, {"ok"}, block({0}, {{0, 1, 0}, {0, 2, 0}, {1, 0, 10}}),
                 {"ok", ".", "ok"}, block({0}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 10}, {1, 1, 0}}),
                 {"ok", ".", "ok", "T", "1", "0"}, block({1}, {{0, 1, 0}, {0, 2, -4}}), {"0 1", ".", "."}})},
        // The check reports the problem through the job: an error answer,
        // and the server goes on.
        {"UnderApproximationWithClockDifferences",
         "setOptions\nrepresentation 2\n.\n"
             + upload({"clock x, y;", {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "x - y < 3", "", "x = 5"}}}}, "",
                       "system P;"})
             + check("E<> P.B") + "version\n",
         {"ok", ".", "ok", ".", "", "t(0) x y ", "P", "P", ".", ".", "error",
          "Cannot use under-approximation for system with expressions over clock differences and non-zero "
          "assignments to clocks.",
          ".", "ok", "VAKORU version 3.5.3, Dec 2004 -- server.", "."}},
        {"UnsupportedRepresentationIsFatal",
         model + "setOptions\nrepresentation 4\n.\n" + check("E<> P.B") + "version\n",
         concat({oneEdgeUpload,
                 {"ok", ".", "error", "CAUGHT EXCEPTION: Representation not supported", "."}}),
         1},
        {"UnderApproximationAndOverApproximation",
         model + "setOptions\nrepresentation 2\n.\n" + check("A[] x <= 5 || P.B") + check("E<> P.B")
             + "setOptions\nrepresentation 3\ntrace 1\n.\n" + check("E<> P.B") + check("A[] P.A"),
         concat({oneEdgeUpload,
                 {"ok", ".", "ok", "M", ".", "ok", "T", ".", "ok", ".", "ok", "M", ".", "ok", "M", "."}})},
    };
}

// S = Sender(n, 2) and Receiver: S0 (x <= 4) -> S1 sends on go when
// x >= 1 and n < 2, counting n and resetting y; S1 -> S0 resets x. R0 ->
// R1 receives; R1 (y <= 2) -> R0 when y >= 2. After two rounds S0, R0 is
// a deadlock.
models::Network twoProcesses()
{
    return {"clock x, y; int[0, 3] n; chan go;",
            {{"Sender", "int &c, const int k", "", {{"S0", "x <= 4"}, {"S1"}},
              {{"S0", "S1", "x >= 1 && c < k", "go!", "c = c + 1, y = 0"}, {"S1", "S0", "", "", "x = 0"}}},
             {"Receiver", "", "", {{"R0"}, {"R1", "y <= 2"}}, {{"R0", "R1", "", "go?", ""}, {"R1", "R0", "y >= 2", "", ""}}}},
            "S = Sender(n, 2);",
            "system S, Receiver;"};
}

const Lines twoProcessesUpload = {"ok", ".", "n ", "t(0) x y ", "S", "Sender", "c", "n", "k", "2",
                                  "Receiver", "Receiver", ".", "."};
// x = y, x <= 4.
const Lines twoProcessesInitial = block({0, 0}, {{0, 1, 0}, {1, 0, 8}, {1, 2, 0}, {2, 1, 0}}, {0});
const std::string twoProcessesInitialRequest = request({0, 0}, {{1, 0, 8}, {1, 2, 0}, {2, 1, 0}}, {0});
// The steps of the shortest way to n == 2: send, S1 -> S0, R1 -> R0, send.
const Lines firstSend = concat({block({1, 1}, {{0, 2, 0}, {1, 2, 8}, {2, 0, 4}, {2, 1, -2}}, {1}),
                                {"0 1", "1 1", "."}});
const Lines senderBack = concat({block({0, 1}, {{0, 1, 0}, {1, 2, 0}, {2, 0, 4}}, {1}), {"0 2", "."}});
const Lines receiverBack = concat({block({0, 0}, {{0, 2, -4}, {1, 0, 8}, {1, 2, 0}, {2, 1, 4}}, {1}),
                                   {"1 2", "."}});
const Lines secondSend = concat({block({1, 1}, {{0, 2, 0}, {1, 2, 8}, {2, 0, 4}, {2, 1, -2}}, {2}),
                                 {"0 1", "1 1", "."}});

std::vector<Session> twoProcessSessions()
{
    const std::string model = upload(twoProcesses());
    // S0, R0 with n = 2, x <= 4 and y <= 2: nothing can move.
    const std::string stuck = request({0, 0}, {{1, 0, 8}, {2, 0, 4}}, {2});
    const std::string startWith1 = request({0, 0}, {{1, 2, 0}, {2, 1, 0}}, {1});
    const std::string startWith2 = request({0, 0}, {{1, 2, 0}, {2, 1, 0}}, {2});
    // The first three steps of the way to n == 2, from n = 1.
    const Lines replayFrom1 = concat({block({1, 1}, {{0, 2, 0}, {1, 2, 8}, {2, 0, 4}, {2, 1, -2}}, {2}),
                                      {"0 1", "1 1", "."}, block({0, 1}, {{0, 1, 0}, {1, 2, 0}, {2, 0, 4}}, {2}),
                                      {"0 2", "."}, block({0, 0}, {{0, 2, -4}, {1, 0, 8}, {1, 2, 0}, {2, 1, 4}}, {2}),
                                      {"1 2", "."}});
    return {
        {"UploadAnswersNamesAndProcesses", model, twoProcessesUpload},
        {"InitialStateInBothZoneForms",
         model + "getInitialState\nsetOptions\nzoneFormat 0\n.\ngetInitialState\n",
         concat({twoProcessesUpload, {"ok"}, twoProcessesInitial, {"ok", ".", "ok"},
                 block({0, 0},
                       {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 8}, {1, 1, 0}, {1, 2, 0}, {2, 0, 8}, {2, 1, 0}, {2, 2, 0}},
                       {0})})},
        {"Transitions",
         model + "getTransitions\n" + twoProcessesInitialRequest + "getTransitions\n"
             + request({1, 1}, {{2, 0, 4}}, {1}),
         concat({twoProcessesUpload, {"ok"}, block({0, 0}, {{0, 1, -2}, {1, 0, 8}, {1, 2, 0}, {2, 1, 0}}, {0}),
                 {"0 1", "1 1", ".", ".", "ok"}, block({1, 1}, {{0, 1, 0}, {0, 2, 0}, {2, 0, 4}}, {1}),
                 {"0 2", "."}, block({1, 1}, {{0, 1, 0}, {0, 2, -4}, {2, 0, 4}}, {1}), {"1 2", ".", "."}})},
        {"DeadlockedPieceInBothZoneForms",
         model + "getTransitions\n" + stuck + "setOptions\nzoneFormat 0\n.\ngetTransitions\n" + stuck,
         concat({twoProcessesUpload, {"ok"}, block({0, 0}, {{0, 1, 0}, {0, 2, 0}, {1, 0, 8}, {2, 0, 4}}, {2}),
                 {".", ".", "ok", ".", "ok"},
                 block({0, 0},
                       {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 8}, {1, 1, 0}, {1, 2, 8}, {2, 0, 4}, {2, 1, 4}, {2, 2, 0}},
                       {2}),
                 {".", "."}})},
        // A lower bound below 0 is read as x >= 0: the states written are
        // the ones held, with every lower bound.
        {"NegativeLowerBoundsAreReadAsZero",
         model + "getTransitions\n" + request({1, 0}, {{0, 1, 2147483646}}, {0}) + "getSuccessor\n"
             + request({1, 0}, {{0, 2, 7}}, {0}) + "1\n0\n2\n.\n",
         concat({twoProcessesUpload, {"ok"}, block({1, 0}, {{0, 1, 0}, {0, 2, 0}}, {0}), {"0 2", ".", ".", "ok"},
                 block({0, 0}, {{0, 1, 0}, {1, 0, 8}, {1, 2, 0}}, {0}), {"."}})},
        // The edges may come in any order; edges that are no enabled
        // transition of the state lead nowhere: a false integer guard
        // (n = 2), an edge from another location, a lone sender.
        {"SuccessorOfTheSynchronisation",
         model + "getSuccessor\n" + twoProcessesInitialRequest + "2\n0\n1\n1\n1\n.\n" + "getSuccessor\n"
             + twoProcessesInitialRequest + "2\n1\n1\n0\n1\n.\n" + "getSuccessor\n" + startWith2
             + "2\n0\n1\n1\n1\n.\n" + "getSuccessor\n" + twoProcessesInitialRequest + "1\n0\n2\n.\n"
             + "getSuccessor\n" + twoProcessesInitialRequest + "1\n0\n1\n.\n",
         concat({twoProcessesUpload, {"ok"}, block({1, 1}, {{0, 2, 0}, {1, 2, 8}, {2, 0, 4}, {2, 1, -2}}, {1}),
                 {".", "ok"}, block({1, 1}, {{0, 2, 0}, {1, 2, 8}, {2, 0, 4}, {2, 1, -2}}, {1}),
                 {".", "ok", ".", "ok", ".", "ok", "."}})},
        {"VerdictsOfEveryForm",
         model + check("E<> n == 2") + check("A[] n <= 2") + check("A[] n < 2") + check("E<> deadlock")
             + check("E[] n < 2") + check("A<> n == 2") + check("S.S1 --> Receiver.R0")
             + check("E<> S.S1 && Receiver.R0 && x - y > 3"),
         concat({twoProcessesUpload, {"ok", "T", ".", "ok", "T", ".", "ok", "F", ".", "ok", "T", ".",
                                      "ok", "T", ".", "ok", "F", ".", "ok", "T", ".", "ok", "T", "."}})},
        {"Traces",
         model + "setOptions\ntrace 1\n.\n" + check("E<> n == 2") + check("E[] n < 2"),
         concat({twoProcessesUpload, {"ok", ".", "ok", "T", "4", "0"}, firstSend, senderBack, receiverBack,
                 secondSend, {".", "ok", "T", "2", "0"}, firstSend,
                 block({1, 0}, {{0, 2, -4}, {1, 2, 8}, {2, 1, -2}}, {1}), {"1 2", ".", "."}})},
        // The fastest trace needs the lower/upper extrapolation, which a
        // liveness property does not allow: a fatal answer.
        {"FastestTraceOfALivenessPropertyIsFatal",
         model + "setOptions\ntrace 3\n.\n" + check("E[] n < 2") + "version\n",
         concat({twoProcessesUpload,
                 {"ok", ".", "error", "CAUGHT EXCEPTION: Cannot use LU extrapolation for this property", "."}}),
         1},
        // With reuse a check may continue the previous search, which an
        // equal setting keeps and a changed one drops.
        {"ChecksInARowWithReuse",
         model + "setOptions\nreuse 1\nrepresentation 0\n.\n" + check("E<> n == 2") + check("E<> n == 3")
             + "setOptions\nreuse 1\n.\n" + check("E<> S.S1 && n == 1") + check("A[] n <= 2")
             + "setOptions\ntrace 1\n.\n" + check("E<> n == 1"),
         concat({twoProcessesUpload, {"ok", ".", "ok", "T", ".", "ok", "F", ".", "ok", ".", "ok", "T", ".",
                                      "ok", "T", ".", "ok", ".", "ok", "T", "1", "0"},
                 firstSend, {"."}})},
        // From n = 1 the second send's guard n < 2 is false: the replay
        // stops after three steps, and only those are announced; from
        // n = 2 already the first send is disabled.
        {"ReplayFromTheClientsStateStopsEarly",
         model + "setOptions\ntrace 1\n.\nstartState\n" + startWith1 + check("E<> n == 2") + "startState\n"
             + startWith2 + check("E<> n == 2"),
         concat({twoProcessesUpload, {"ok", ".", "ok", ".", "ok", "T", "3", "0"}, replayFrom1, {"."},
                 {"ok", ".", "ok", "T", "0", "0", "."}})},
        // Settings equal to the current ones keep the checker, and with it
        // the client's start state.
        {"EqualSettingsKeepTheStartState",
         model + "setOptions\ntrace 1\n.\nstartState\n" + startWith1
             + "setOptions\ntrace 1\nreduction 1\nzoneFormat 1\norder 0\n.\n" + check("E<> n == 2"),
         concat({twoProcessesUpload, {"ok", ".", "ok", ".", "ok", ".", "ok", "T", "3", "0"}, replayFrom1, {"."}})},
    };
}

// P: I (x <= 1) -> A, then A and B (x <= 1) take turns at x = 1, the way
// there counting n up and the way back down.
models::Network cycle()
{
    return {"clock x; int[0, 1] n;",
            {{"P", "", "", {{"I", "x <= 1"}, {"A", "x <= 1"}, {"B", "x <= 1"}},
              {{"I", "A", "", "", "x = 0"}, {"A", "B", "x >= 1", "", "x = 0, n = n + 1"},
               {"B", "A", "x >= 1", "", "x = 0, n = n - 1"}}}},
            "",
            "system P;"};
}

// A loop trace announces the prefix's steps, then the loop's, each as far
// as the replay from the simulation state gets.
std::vector<Session> loopSessions()
{
    const Lines uploaded = {"ok", ".", "n ", "t(0) x ", "P", "P", ".", "."};
    const Lines intoA = concat({block({1}, {{0, 1, 0}, {1, 0, 2}}, {0}), {"0 1", "."}});
    const Lines toB = concat({block({2}, {{0, 1, 0}, {1, 0, 2}}, {1}), {"0 2", "."}});
    const Lines backToA = concat({block({1}, {{0, 1, 0}, {1, 0, 2}}, {0}), {"0 3", "."}});
    const std::string model = upload(cycle()) + "setOptions\ntrace 1\n.\n";
    return {
        {"PrefixAndLoop", model + check("E[] n >= 0"),
         concat({uploaded, {"ok", ".", "ok", "T", "1", "2"}, intoA, toB, backToA, {"."}})},
        {"LoopCutShortByTheClientsState",
         model + "startState\n" + request({0}, {}, {-1}) + check("E[] n >= 0") + "startState\n"
             + request({0}, {}, {1}) + check("E[] n >= 0"),
         concat({uploaded, {"ok", ".", "ok", ".", "ok", "T", "1", "1"},
                 block({1}, {{0, 1, 0}, {1, 0, 2}}, {-1}), {"0 1", "."},
                 block({2}, {{0, 1, 0}, {1, 0, 2}}, {0}), {"0 2", ".", "."},
                 {"ok", ".", "ok", "T", "1", "0"}, block({1}, {{0, 1, 0}, {1, 0, 2}}, {1}), {"0 1", ".", "."}})},
    };
}

// getTransitions lists what the search could take: a combination whose
// updates fault is left out (the search drops that successor), one whose
// target invariant cannot hold stays in; the deadlocked pieces agree.
std::vector<Session> enabledTransitionSessions()
{
    const std::string counter = upload({"int[0, 2] c;", {{"P", "", "", {{"A"}}, {{"A", "A", "", "", "c++"}}}}, "",
                                        "system P;"});
    const Lines counterUpload = {"ok", ".", "c ", "t(0) ", "P", "P", ".", "."};

    // P's updates fault on c == 2, i outside 0..1 and i == 0; Q's h?
    // faults on c == 2 unless the sender's update ran first, its g? on i.
    const std::string faults
        = upload({"int[0, 2] c; int i; int a[2]; chan h; broadcast chan g;",
                  {{"P", "", "", {{"A"}},
                    {{"A", "A", "", "", "c++"}, {"A", "A", "", "", "a[i] = 1"}, {"A", "A", "", "", "c = 4 / i"},
                     {"A", "A", "", "h!", ""}, {"A", "A", "", "g!", ""}, {"A", "A", "", "h!", "c = 0"}}},
                   {"Q", "", "", {{"B"}}, {{"B", "B", "", "h?", "c++"}, {"B", "B", "", "g?", "a[i] = 2"}}}},
                  "",
                  "system P, Q;"});
    const Lines faultsUpload = {"ok", ".", "c i a[0] a[1] ", "t(0) ", "P", "P", "Q", "Q", ".", "."};
    auto at = [](int c, int i) { return block({0, 0}, {}, {c, i, 0, 0}); };

    // A -> B when x >= 1, B with y <= 2.
    const std::string invariant = upload(
        {"clock x, y;", {{"P", "", "", {{"A"}, {"B", "y <= 2"}}, {{"A", "B", "x >= 1", "", ""}}}}, "", "system P;"});
    const Lines invariantUpload = {"ok", ".", "", "t(0) x y ", "P", "P", ".", "."};
    const std::string equal = request({0}, {{1, 2, 0}, {2, 1, 0}});
    const std::string beyond = request({0}, {{0, 1, -6}, {1, 2, 0}, {2, 1, 0}});

    return {
        {"UpdateThatFaultsIsNotListed",
         counter + "getTransitions\n" + request({0}, {}, {2}) + "getTransitions\n" + request({0}, {}, {1})
             + "getSuccessor\n" + request({0}, {}, {2}) + "1\n0\n1\n.\n",
         concat({counterUpload, {"ok"}, block({0}, {}, {2}), {".", ".", "ok"}, block({0}, {}, {1}),
                 {"0 1", ".", ".", "ok", "."}})},
        // Updates run as the successor runs them: the sender's first.
        {"EveryKindOfUpdateFault",
         faults + "getTransitions\n" + joinLines(at(2, 0)) + "getTransitions\n" + joinLines(at(1, 2))
             + "getSuccessor\n" + joinLines(at(2, 0)) + "2\n0\n4\n1\n1\n.\n",
         concat({faultsUpload, {"ok"}, at(2, 0), {"0 2", "."}, at(2, 0), {"0 6", "1 1", "."}, at(2, 0),
                 {"0 5", "1 2", ".", ".", "ok"}, at(1, 2), {"0 1", "."}, at(1, 2), {"0 3", "."}, at(1, 2),
                 {"0 4", "1 1", "."}, at(1, 2), {"0 6", "1 1", ".", ".", "ok", "."}})},
        // From x = y the entry x >= 1 meets the deadlocked piece x > 2,
        // where B's invariant fails; from x = y >= 3 the entry is listed
        // and its whole zone is deadlocked, and there is no successor.
        {"TargetInvariantThatCannotHoldStaysListed",
         invariant + "getTransitions\n" + equal + "getTransitions\n" + beyond + "getSuccessor\n" + beyond
             + "1\n0\n1\n.\n",
         concat({invariantUpload, {"ok"}, block({0}, {{0, 1, -2}, {1, 2, 0}, {2, 1, 0}}), {"0 1", "."},
                 block({0}, {{0, 1, -3}, {1, 2, 0}, {2, 1, 0}}), {".", ".", "ok"},
                 block({0}, {{0, 1, -6}, {1, 2, 0}, {2, 1, 0}}), {"0 1", "."},
                 block({0}, {{0, 1, -6}, {1, 2, 0}, {2, 1, 0}}), {".", ".", "ok", "."}})},
        // Under trace 3 the time clock (clock 2) bounded by 3 limits the
        // entries' zones but no delay: nothing in A's zone is deadlocked;
        // from x <= 1 the edge is not enabled and the whole zone is.
        {"TimeClockBoundIsNoInvariant",
         "setOptions\ntrace 3\n.\n" + upload(oneEdge()) + "getTransitions\n" + request({0}, {{1, 0, 10}, {2, 0, 6}})
             + "getTransitions\n" + request({0}, {{1, 0, 2}, {2, 0, 6}}) + "setOptions\nzoneFormat 0\n.\n"
             + "getTransitions\n" + request({0}, {{1, 0, 10}, {2, 0, 6}}),
         concat({{"ok", "."}, oneEdgeUpload, {"ok"}, block({0}, {{0, 1, -4}, {0, 2, 0}, {1, 0, 10}}),
                 {"0 1", ".", ".", "ok"}, block({0}, {{0, 1, 0}, {0, 2, 0}, {1, 0, 2}}), {".", ".", "ok", ".", "ok"},
                 block({0}, {{0, 0, 0}, {0, 1, -4}, {1, 0, 10}, {1, 1, 0}}), {"0 1", ".", "."}})},
    };
}

class CommandSession : public testing::TestWithParam<Session> {};

TEST_P(CommandSession, AnswersExactly)
{
    const Session& session = GetParam();
    testing_server::ServerRun run = testing_server::runServerProcess(server, session.input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "ok\n.\n" + joinLines(session.answer));
    EXPECT_EQ(run.status, session.status);
}

std::string sessionName(const testing::TestParamInfo<Session>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(OneEdge, CommandSession, testing::ValuesIn(oneEdgeSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(TwoProcesses, CommandSession, testing::ValuesIn(twoProcessSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(EnabledTransitions, CommandSession, testing::ValuesIn(enabledTransitionSessions()),
                         sessionName);
INSTANTIATE_TEST_SUITE_P(Loops, CommandSession, testing::ValuesIn(loopSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(WithoutModel, CommandSession, testing::ValuesIn(stateFreeSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(Settings, CommandSession, testing::ValuesIn(settingSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(RefusedUpload, CommandSession, testing::ValuesIn(refusedUploadSessions()), sessionName);

} // namespace
