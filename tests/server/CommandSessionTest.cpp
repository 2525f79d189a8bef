// The commands over the protocol, through the real server program: whole
// sessions on two small models, the exact answer lines expected back and
// the exit status.
#include "fixtures/Lines.h"
#include "fixtures/NetworkDocument.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using testing_server::joinLines;
using testing_server::NetworkDocument;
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

std::string upload(const NetworkDocument& model)
{
    return "newXMLSystem2\n" + model.text() + "\n.\n";
}

std::string check(const std::string& property)
{
    return "modelCheck\n" + property + "\n.\n";
}

// P: A (x <= 5) -> B, guarded x >= 2, resetting x.
NetworkDocument oneEdge()
{
    return {"clock x;",
            {{"P", "", "", {{"A", "x <= 5"}, {"B"}}, {{0, 1, "x >= 2", "", "x = 0"}}}},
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
        // state that the invariant rules out has no successor.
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
         model + upload({"clock x;", {{"P", "", "", {{"A", "x <= 5"}, {"B"}}, {{0, 1, "x >= ", "", ""}}}},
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
INSTANTIATE_TEST_SUITE_P(WithoutModel, CommandSession, testing::ValuesIn(stateFreeSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(Settings, CommandSession, testing::ValuesIn(settingSessions()), sessionName);

} // namespace
