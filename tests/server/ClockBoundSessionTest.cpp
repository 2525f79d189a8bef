// Values a compiled model or its zones cannot hold, over the protocol
// through the real server: a constant beyond the range of compiled
// constants is a model error of the upload, and a clock bound computed
// beyond the zone range fails the command that meets it while the server
// goes on.
#include "bench/models/NetworkDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using testing_server::joinLines;
using models::Network;
using Lines = std::vector<std::string>;

const char* const server = VAKORU_SERVER;

Lines concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string upload(const Network& model)
{
    return "newXMLSystem2\n" + models::writeDocument(model) + "\n.\n";
}

std::string check(const std::string& property)
{
    return "modelCheck\n" + property + "\n.\n";
}

// A state of P with no clock constraint sent and the value of n.
std::string stateOf(int location, const std::string& n)
{
    return std::to_string(location) + "\n.\n.\n" + n + "\n.\n";
}

const std::string big = "2000000000";
const Lines beyond = {"error", "Clock bound out of range (its magnitude must be below 1073741823)", "."};

// P: A -> B guarded x <= n, or with A's invariant x <= n; n starts at
// `initial`.
Network guarded(const std::string& initial)
{
    return {"clock x; int[-2000000000, 2000000000] n = " + initial + ";",
            {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "x <= n"}}}},
            "",
            "system P;"};
}

Network bounded(const std::string& initial)
{
    return {"clock x; int[-2000000000, 2000000000] n = " + initial + ";",
            {{"P", "", "", {{"A", "x <= n"}, {"B"}}, {{"A", "B"}}}},
            "",
            "system P;"};
}

const Lines uploaded = {"ok", ".", "n ", "t(0) x ", "P", "P", ".", "."};
// The initial state of the guarded model, delayed, with n = 7.
const Lines initialWith7 = {"0", ".", "0", "1", "0", ".", ".", "7", "."};

struct Session {
    std::string name;
    std::string input;
    // The answer lines after the greeting.
    Lines answer;
};

void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.name;
}

std::vector<Session> boundSessions()
{
    const std::string guardedBig = upload(guarded(big));
    const std::string guarded7 = upload(guarded("7"));
    return {
        // A check meets the bound; the next one searches afresh, also with
        // reuse.
        {"ModelCheck",
         guardedBig + check("E<> P.B") + check("E<> P.A") + "setOptions\nreuse 1\n.\n" + check("E<> P.B")
             + check("E<> P.A && n > 0"),
         concat({uploaded, beyond, {"ok", "T", "."}, {"ok", "."}, beyond, {"ok", "T", "."}})},
        {"InitialState",
         upload(bounded(big)) + "getInitialState\n" + check("A[] P.A") + upload(bounded("7"))
             + "getInitialState\n",
         concat({uploaded, beyond, beyond, uploaded,
                 {"ok", "0", ".", "0", "1", "0", ".", "1", "0", "14", ".", ".", "7", "."}})},
        // Below the bound the state has its edge, above it a deadlocked
        // piece x > 7.
        {"Transitions",
         guarded7 + "getTransitions\n" + stateOf(0, big) + "getTransitions\n" + stateOf(0, "7"),
         concat({uploaded, beyond,
                 {"ok", "0", ".", "0", "1", "0", ".", "1", "0", "14", ".", ".", "7", ".", "0 1", "."},
                 {"0", ".", "0", "1", "-13", ".", ".", "7", ".", ".", "."}})},
        {"Reset",
         upload({"clock x; int[-2000000000, 2000000000] n = " + big + ";",
                 {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "", "", "x = n"}}}},
                 "",
                 "system P;"})
             + check("E<> P.B") + check("E<> P.A"),
         concat({uploaded, beyond, {"ok", "T", "."}})},
        {"Successor",
         guarded7 + "getSuccessor\n" + stateOf(0, big) + "1\n0\n1\n.\n" + "getSuccessor\n" + stateOf(0, "7")
             + "1\n0\n1\n.\n",
         concat({uploaded, beyond, {"ok", "1", ".", "0", "1", "0", ".", ".", "7", ".", "."}})},
        // The search runs from the initial state, n = 7; the replay of its
        // trace from the client's state meets the bound.
        {"TraceReplayFromTheClientsState",
         guarded7 + "setOptions\ntrace 1\n.\nstartState\n" + stateOf(0, big) + check("E<> P.B")
             + check("E<> P.A") + "startState\n" + stateOf(0, "7") + check("E<> P.B"),
         concat({uploaded, {"ok", ".", "ok", "."}, beyond, {"ok", "T", "0", "0", "."}, {"ok", "."},
                 {"ok", "T", "1", "0", "1", ".", "0", "1", "0", ".", ".", "7", ".", "0 1", ".", "."}})},
    };
}

// A constant beyond the range of compiled constants (a function's local
// constant too) is reported by both model commands at its declaration, and
// so is a clock bound that an instance's constant argument puts beyond the
// zone range, where the bound is written; the previous model stays.
std::vector<Session> constantSessions()
{
    const Network large = {"clock x;\nconst int BIG = 1073741824;", {{"P", "", "", {{"A", "x <= 3"}}, {}}}, "", "system P;"};
    const Lines report = {"ok", "error", "/nta/declaration", "2 17 2 27",
                          "Constant out of range (its magnitude must be below 1073741824)", ".", ".", "."};
    // Only running the initialiser finds its value beyond the range.
    const Network called = {"clock x;\nint f() { return 5; }\nint[0, 3] v = f();",
                            {{"P", "", "", {{"A", "x <= 3"}}, {}}}, "", "system P;"};
    const Lines calledReport = {"ok", "error", "/nta/declaration", "3 15 3 18",
                                "Assignment to variable v at line 3 is out of range", ".", ".", "."};
    // A function's local constant, in the global declarations and in a
    // template's, where an argument gives it its value.
    const Network local = {"clock x;\nint f() { const int K = 1073741824; return K; }",
                           {{"P", "", "", {{"A", "x <= 3"}}, {}}}, "", "system P;"};
    const Lines localReport = {"ok", "error", "/nta/declaration", "2 25 2 35",
                               "Constant out of range (its magnitude must be below 1073741824)", ".", ".", "."};
    const Network templated = {"clock x;",
                               {{"P", "const int N", "int f() { const int K = N * 4; return K; }",
                                 {{"A", "x <= 3"}}, {}}},
                               "Q = P(268435456);",
                               "system Q;"};
    const Lines templatedReport = {"ok", "error", "/nta/template[1]/declaration", "1 25 1 30",
                                   "Constant out of range (its magnitude must be below 1073741824)", ".", ".", "."};
    // A template's constant used as a clock bound: its argument makes the
    // bound one a zone cannot hold.
    const Network parameterBound = {"clock x;", {{"P", "const int k", "", {{"A", "x <= k"}}, {}}},
                                    "Q = P(1073741823);", "system Q;"};
    const Lines boundReport = {"ok", "error", "/nta/template[1]/location[1]/label[@kind=\"invariant\"]",
                               "1 6 1 7", "Clock bound out of range (its magnitude must be below 1073741823)",
                               ".", ".", "."};
    return {
        {"ParameterisedClockBound",
         upload(guarded("7")) + "syntaxCheck\n" + models::writeDocument(parameterBound) + "\n.\n"
             + upload(parameterBound) + "getInitialState\n",
         concat({uploaded, boundReport, boundReport, {"ok"}, initialWith7})},
        {"LargeConstant",
         upload(guarded("7")) + "syntaxCheck\n" + models::writeDocument(large) + "\n.\n" + upload(large) + "getInitialState\n",
         concat({uploaded, report, report, {"ok"}, initialWith7})},
        {"LargeFunctionConstant",
         upload(guarded("7")) + "syntaxCheck\n" + models::writeDocument(local) + "\n.\n" + upload(local)
             + "getInitialState\n",
         concat({uploaded, localReport, localReport, {"ok"}, initialWith7})},
        {"FunctionConstantMadeLargeByAnArgument",
         upload(guarded("7")) + "syntaxCheck\n" + models::writeDocument(templated) + "\n.\n" + upload(templated)
             + "getInitialState\n",
         concat({uploaded, templatedReport, templatedReport, {"ok"}, initialWith7})},
        {"InitialiserBeyondItsRange",
         upload(guarded("7")) + upload(called) + "getInitialState\n" + check("E<> P.B"),
         concat({uploaded, calledReport, {"ok"}, initialWith7, {"ok", "T", "."}})},
    };
}

// A lower bound on x sent beyond the range of the model's constants, up to
// the least w: the zone is kept as sent, and whatever of it no edge leaves
// is its deadlocked piece, written with the bound as sent.
std::vector<Session> sentBoundSessions()
{
    const Network still = {"clock x;", {{"P", "", "", {{"A"}}, {}}}, "", "system P;"};
    const Network moving = {"clock x;", {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B"}}}}, "", "system P;"};
    const Network late = {"clock x;", {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "x <= 5"}}}}, "", "system P;"};
    const Lines loaded = {"ok", ".", "", "t(0) x ", "P", "P", ".", "."};
    std::vector<Session> sessions;
    for (const char* w : {"-2147483644", "-2147483645", "-2147483646", "-2147483648"}) {
        const std::string at = std::string("\n.\n0\n1\n") + w + "\n.\n.\n.\n";
        const Lines zone = {"0", "1", w, ".", ".", "."};
        const std::string suffix = std::string("W") + (w + 1);
        sessions.push_back({"NoEdge" + suffix, upload(still) + "getTransitions\n0" + at,
                            concat({loaded, {"ok", "0", "."}, zone, {".", "."}})});
        // From A the edge is taken everywhere; B has no edge.
        sessions.push_back({"Edge" + suffix,
                            upload(moving) + "getTransitions\n0" + at + "getTransitions\n1" + at,
                            concat({loaded, {"ok", "0", "."}, zone, {"0 1", ".", "."}, {"ok", "1", "."}, zone,
                                    {".", "."}})});
        // The guard holds nowhere in the zone.
        sessions.push_back({"GuardedEdge" + suffix, upload(late) + "getTransitions\n0" + at,
                            concat({loaded, {"ok", "0", "."}, zone, {".", "."}})});
    }
    return sessions;
}

// A bound made of constants whose evaluation faults (a division by zero, a
// negative shift count) is accepted as one that reads variables is: its
// edge is never taken, a state under its invariant is dropped. One that
// compiled code computes beyond the zone range, INT_MIN / -1 wrapping to
// INT_MIN, is refused where it is written.
std::vector<Session> faultingBoundSessions()
{
    const std::string queries = check("E<> P.B") + check("E<> P.A") + "getInitialState\n";
    const Lines loaded = {"ok", ".", "", "t(0) x ", "P", "P", ".", "."};
    const Lines delayed = {"ok", "0", ".", "0", "1", "0", ".", ".", "."};
    const Lines unusable = concat({loaded, {"ok", "F", ".", "ok", "T", "."}, delayed});
    const Lines dropped = concat({loaded, {"ok", "F", ".", "ok", "F", ".", "ok", "."}});
    auto guarded = [](const std::string& guard) {
        return upload({"clock x;", {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", guard}}}}, "", "system P;"});
    };
    auto bounded = [](const std::string& invariant) {
        return upload({"clock x;", {{"P", "", "", {{"A", invariant}, {"B"}}, {{"A", "B"}}}}, "", "system P;"});
    };
    auto refused = [](const std::string& path, const std::string& position) {
        return Lines{"ok", "error", path, position,
                     "Clock bound out of range (its magnitude must be below 1073741823)", ".", ".", "."};
    };
    const std::string guardPath = "/nta/template[1]/transition[1]/label[@kind=\"guard\"]";
    const std::string invariantPath = "/nta/template[1]/location[1]/label[@kind=\"invariant\"]";
    const Network parameterised = {"clock x;",
                                   {{"P", "const int k", "", {{"A"}, {"B"}}, {{"A", "B", "x < 1 << k"}}}},
                                   "Q = P(-1);",
                                   "system Q;"};
    return {
        {"GuardDividedByZero", guarded("x < 1 / 0") + queries, unusable},
        {"GuardRemainderOfZero", guarded("x < 1 % 0") + queries, unusable},
        {"GuardNegativeLeftShift", guarded("x < 1 << -1") + queries, unusable},
        {"GuardNegativeRightShiftInASum", guarded("x <= (1 >> -1) + 5") + queries, unusable},
        {"GuardConjunctNegativeShift", guarded("x > 1 << -1 && x < 3") + queries, unusable},
        // 1 << 33 is 2.
        {"GuardShiftModulo32", guarded("x < 1 << 33") + queries,
         concat({loaded, {"ok", "T", ".", "ok", "T", "."}, delayed})},
        {"InvariantDividedByZero", bounded("x < 1 / 0") + queries, dropped},
        {"InvariantNegativeLeftShift", bounded("x < 1 << -1") + queries, dropped},
        {"InvariantNegativeRightShift", bounded("x <= 1 >> -1") + queries, dropped},
        // (1 << 33) + 1 is 3: x <= 3, w = 2 * 3.
        {"InvariantShiftModulo32", bounded("x <= (1 << 33) + 1") + queries,
         concat({loaded, {"ok", "T", ".", "ok", "T", ".", "ok", "0", ".", "0", "1", "0", ".", "1", "0", "6", ".",
                          ".", "."}})},
        {"ParameterNegativeShift", upload(parameterised) + check("E<> Q.B") + check("E<> Q.A"),
         {"ok", ".", "", "t(0) x ", "Q", "P", "k", "-1", ".", ".", "ok", "F", ".", "ok", "T", "."}},
        {"GuardMinimumDividedByMinusOne", guarded("x < (-2147483647 - 1) / -1"), refused(guardPath, "1 5 1 27")},
        {"InvariantMinimumDividedByMinusOne", bounded("x < (-2147483647 - 1) / -1"),
         refused(invariantPath, "1 5 1 27")},
        {"GuardShiftBeyondTheRange", guarded("x < 1 << 30"), refused(guardPath, "1 5 1 12")},
    };
}

class ClockBoundSession : public testing::TestWithParam<Session> {};

TEST_P(ClockBoundSession, AnswersAndGoesOn)
{
    const Session& session = GetParam();
    testing_server::ServerRun run = testing_server::runServerProcess(server, session.input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "ok\n.\n" + joinLines(session.answer));
    EXPECT_EQ(run.status, 0);
}

std::string sessionName(const testing::TestParamInfo<Session>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Bounds, ClockBoundSession, testing::ValuesIn(boundSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(Constants, ClockBoundSession, testing::ValuesIn(constantSessions()), sessionName);
INSTANTIATE_TEST_SUITE_P(FaultingBounds, ClockBoundSession, testing::ValuesIn(faultingBoundSessions()),
                         sessionName);
INSTANTIATE_TEST_SUITE_P(SentBounds, ClockBoundSession, testing::ValuesIn(sentBoundSessions()), sessionName);

} // namespace
