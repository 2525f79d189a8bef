// Properties that cannot be evaluated on some state the search meets (an
// index out of range, a division by zero, a clock bound out of range),
// over the protocol through the real server. The search counts such a
// state as failing the property; a check that then finds no witness
// answers M, one that finds a witness keeps its letter, and a property
// that never fails answers as always. Every check is asked twice in a
// row, so that with reuse the second one continues the first one's
// search, and faulting properties alternate with ones that never fail,
// which must not inherit the answer M.
#include "bench/models/NetworkDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_server::splitLines;
using Lines = std::vector<std::string>;

const char* const server = VAKORU_SERVER;

struct Row {
    std::string property;
    // Under representations 0 and 1.
    char letter;
};

struct Model {
    std::string document;
    Lines uploaded;
    std::vector<Row> rows;
};

const std::string arrays = "int[0, 3] n; int a[2];";

// The document of the report: A -> B sets n to 2, and a[2] does not
// exist. No clock: both locations let time pass for ever; B is a deadlock.
Model reported()
{
    return {"<nta><declaration>int[0, 3] n; int a[2];</declaration><template><name>P</name><location id=\"a\">"
            "<name>A</name></location><location id=\"b\"><name>B</name></location><init ref=\"a\"/><transition>"
            "<source ref=\"a\"/><target ref=\"b\"/><label kind=\"assignment\">n = 2</label></transition>"
            "</template><system>system P;</system></nta>",
            {"ok", ".", "n a[0] a[1] ", "t(0) ", "P", "P", ".", "."},
            {
                {"E<> P.A", 'T'},
                {"A[] (P.B imply a[n] == 0)", 'M'},
                {"A[] (n < 2 imply a[n] == 0)", 'T'},
                {"A[] (P.B imply a[n] != 0)", 'M'},
                {"E<> P.B and (n == 2 or a[n] == 0)", 'T'},
                {"E<> P.B and (a[n] == 0 or n == 2)", 'M'},
                {"A[] n < 2 && a[n] == 0 || n == 2", 'T'},
                {"A[] 1 / (n - n) == 0", 'M'},
                {"E<> a[n] != 0", 'M'},
                {"A[] a[n] == 0", 'M'},
                {"E[] (P.A or a[n] == 0)", 'T'},
                {"A<> (P.B and a[n] != 0)", 'F'},
                {"E<> deadlock and n == 2", 'T'},
                {"E<> deadlock and a[n] == 0", 'M'},
                {"P.B --> a[n] == 0", 'M'},
                {"P.A --> P.B", 'F'},
                {"P.B --> a[n] != 0", 'M'},
                {"P.B --> n == 2", 'T'},
            }};
}

// A must leave for B by x = 1, and B is a deadlock at x = 2: no witness of
// E[] stays in A, and the liveness search must look at B.
Model bounded()
{
    return {models::writeDocument({"clock x; " + arrays,
                                   {{"P", "", "", {{"A", "x <= 1"}, {"B", "x <= 2"}}, {{"A", "B", "", "", "n = 2"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E[] (P.A or n == 2)", 'T'},
                {"E[] (P.A or a[n] == 0)", 'M'},
                {"A<> P.B", 'T'},
                {"A<> (P.B and a[n] != 0)", 'M'},
                // In B the first conjunction fails, the second holds: the
                // deadlock in B is a witness only where the negation can be
                // evaluated.
                {"E[] ((n == 0 and x >= 0) or P.B)", 'T'},
                {"E[] ((a[n] == 0 and x >= 0) or P.B)", 'M'},
                // A clock bound that cannot be evaluated.
                {"E<> P.B and x >= n", 'T'},
                {"E<> P.B and x > a[n]", 'M'},
                {"A[] (P.B imply x <= a[n])", 'M'},
                // Every valuation of B is deadlocked, none of A: in A a[0]
                // is 0; in B x > 2 never holds and leaves a[2] to be
                // evaluated, x <= 2 always holds and decides.
                {"E<> deadlock && x > 2 || a[n] == 1", 'M'},
                {"E<> deadlock && x <= 2 || a[n] == 1", 'T'},
                {"P.A --> P.B", 'T'},
                {"P.A --> P.B and a[n] == 0", 'M'},
                {"P.B --> a[n] == 0", 'M'},
            }};
}

// C is committed, so the conservative and the aggressive reduction leave
// its state unstored, and a reused search must regenerate it. Only C has
// n = 2.
Model committed()
{
    return {models::writeDocument({arrays,
                                   {{"P",
                                     "",
                                     "",
                                     {{"A"}, {"C", "", false, true}, {"B"}},
                                     {{"A", "C", "", "", "n = 2"}, {"C", "B", "", "", "n = 0"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) ", "P", "P", ".", "."},
            {
                {"A[] (P.B imply a[n] == 0)", 'T'},
                {"A[] (P.C imply a[n] == 0)", 'M'},
                // Found after the search met the fault in C.
                {"E<> a[n] == 0 and P.B", 'T'},
                {"A[] (a[n] == 0 and not P.B)", 'F'},
                {"E<> P.C and a[n] != 0", 'M'},
                {"P.C --> a[n] == 0", 'M'},
                {"P.C --> P.B", 'T'},
            }};
}

// Properties mixing clock or deadlock terms with terms that fault are
// evaluated as written: a term is evaluated only where the ones before it
// leave the answer open. n is 2, so a[n] does not exist.

// One location and no edge: deadlocked everywhere.
Model deadlocked()
{
    return {models::writeDocument({"int[0, 3] n = 2; int a[2];", {{"P", "", "", {{"A"}}, {}}}, "", "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) ", "P", "P", ".", "."},
            {
                {"E<> a[n] == 0 and not deadlock", 'M'},
                {"A[] a[n] == 0 imply deadlock", 'M'},
                {"E<> not deadlock and a[n] == 0", 'F'},
                {"E<> deadlock or a[n] == 0", 'T'},
                {"A[] not deadlock imply a[n] == 0", 'T'},
                {"E[] deadlock and (n == 2 or a[n] == 0)", 'T'},
            }};
}

// A -> B sets n to 2 and resets x; no invariant.
Model reset()
{
    return {models::writeDocument({"clock x; " + arrays,
                                   {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "", "", "n = 2, x = 0"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E<> P.B and (a[n] == 0 or x >= 0)", 'M'},
                {"A[] (P.B imply (a[n] == 0 and x > 5))", 'M'},
                {"E<> (x >= 0 or a[n] == 0) and n == 3", 'F'},
                {"A[] (x < 0 and a[n] == 0) or n != 3", 'T'},
                // x > 3 is false where x <= 3: the bound a[n] is not reached.
                {"E<> P.B and x <= 3 and not (x > 3 && x < a[n])", 'T'},
                {"A[] P.B and x <= 3 imply not (x > 3 && x < a[n])", 'T'},
                {"A[] P.B and x > 3 imply not (x > 3 && x < a[n])", 'M'},
            }};
}

// One location whose invariant ends time at x = 1: a deadlock there.
Model ending()
{
    return {models::writeDocument({"clock x; int[0, 3] n = 2; int a[2];", {{"P", "", "", {{"A", "x <= 1"}}, {}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E[] (x <= 3 or a[n] == 0) imply n == 2", 'T'},
                {"A<> (x <= 3 or a[n] == 0) and n != 2", 'F'},
                {"A<> x <= a[n] || n >= 2", 'M'},
                {"P.A --> (x <= 3 or a[n] == 0) and n != 2", 'F'},
                {"P.A --> x > 3 and a[n] == 0", 'F'},
            }};
}

// Time passes up to x = 10. A run leaves a property where it turns false
// and meets a fault only where the property turns to one directly.
Model delaying()
{
    return {models::writeDocument({"clock x; int[0, 3] n = 2; int a[2];", {{"P", "", "", {{"A", "x <= 10"}}, {}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E[] x < 3 or (x > 5 and a[n] == 0)", 'F'},
                {"E[] x < 3 or a[n] == 0", 'M'},
                {"E[] x <= 3 or (x > 3 and a[n] == 0)", 'M'},
                {"E[] n == 2 or a[n] == 0", 'T'},
                {"A<> x >= 3 and a[n] == 0", 'M'},
                {"A<> x >= 3 and (x <= 5 or a[n] == 0)", 'T'},
                {"P.A --> x >= 3 and a[n] == 0", 'M'},
                {"P.A --> x >= 12 or (x > 5 and a[n] == 0)", 'M'},
                {"E<> x > 5 and a[n] == 0", 'M'},
                {"E<> x < 3 or (x > 5 and a[n] == 0)", 'T'},
                {"A[] x <= 5 or a[n] == 0", 'M'},
                {"A[] x <= 5 or x > 5 or a[n] == 0", 'T'},
            }};
}

// A fault counts only on states of the model: a successor's valuations
// that the target's invariant excludes are no states. A -> B sets n to 2,
// so a[n] faults in B; a[0] is 0.
const std::string cut = "clock x; int[0, 3] n; int[0, 1] a[2];";

// The guard x > 2 and B's invariant x <= 2 leave the edge untaken: the
// only run stays in A for ever, with n = 0.
Model cutWholly()
{
    return {models::writeDocument({cut,
                                   {{"P", "", "", {{"A"}, {"B", "x <= 2"}}, {{"A", "B", "x > 2", "", "n = 2"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E[] x <= 3 and a[n] == 0", 'F'},
                {"A<> x > 3 or a[n] == 1", 'T'},
                // From x = 3 the run goes on to x > 3.
                {"P.A --> x != 3 or a[n] == 1", 'T'},
                {"E<> P.B", 'F'},
                {"A[] x <= 2 or a[n] == 0", 'T'},
            }};
}

// The guard x > 1 in part: B is entered at x in (1, 2] and holds x <= 2,
// so a[n] is never reached in B; A past x = 2 can no longer leave (and is
// deadlocked), and staying in A passes x > 3.
const std::vector<Row> cutInPartRows = {
    {"P.A --> x > 3 or x <= 2 or a[n] == 1", 'T'},
    {"A<> x > 3 or x <= 2 and P.B or a[n] == 1", 'T'},
    // P.A or x > 2 is false in B.
    {"E[] (P.A or x > 2) and x <= 3 and (x <= 2 or a[n] == 0)", 'F'},
    {"E[] (x <= 2 or a[n] == 0) and not deadlock", 'F'},
};

Model cutInPart()
{
    std::vector<Row> rows = cutInPartRows;
    rows.push_back({"E<> P.B and x > 2", 'F'});
    return {models::writeDocument({cut,
                                   {{"P", "", "", {{"A"}, {"B", "x <= 2"}}, {{"A", "B", "x > 1", "", "n = 2"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", ".", "."},
            rows};
}

// The same cut by the invariant of the receiver's target: P's B has none,
// Q's Q1 has x <= 2.
Model cutAtTheReceiver()
{
    std::vector<Row> rows = cutInPartRows;
    rows.push_back({"E<> Q.Q1 and x > 2", 'F'});
    return {models::writeDocument({cut + " chan c;",
                                   {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "x > 1", "c!", "n = 2"}}},
                                    {"Q", "", "", {{"Q0"}, {"Q1", "x <= 2"}}, {{"Q0", "Q1", "", "c?"}}}},
                                   "",
                                   "system P, Q;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", "Q", "Q", ".", "."},
            rows};
}

// A broadcast that Q must receive: past x = 2 Q1's invariant keeps the
// whole broadcast, R's part too, from being taken.
Model cutAtABroadcastReceiver()
{
    std::vector<Row> rows = cutInPartRows;
    rows.push_back({"E<> R.R1 and x > 2", 'F'});
    return {models::writeDocument({cut + " broadcast chan c;",
                                   {{"P", "", "", {{"A"}, {"B"}}, {{"A", "B", "x > 1", "c!", "n = 2"}}},
                                    {"Q", "", "", {{"Q0"}, {"Q1", "x <= 2"}}, {{"Q0", "Q1", "", "c?"}}},
                                    {"R", "", "", {{"R0"}, {"R1"}}, {{"R0", "R1", "", "c?"}}}},
                                   "",
                                   "system P, Q, R;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x ", "P", "P", "Q", "Q", "R", "R", ".", "."},
            rows};
}

// A -> B on x >= 4 into B's x <= 1 is never taken, so A is deadlocked
// everywhere and 2 / m (m = 0) is reached on no state but where the
// property asks for `not deadlock`.
Model cutBehindDeadlock()
{
    return {models::writeDocument({"clock x; int[0, 2] m;",
                                   {{"P", "", "", {{"A"}, {"B", "x <= 1"}}, {{"A", "B", "x >= 4"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "m ", "t(0) x ", "P", "P", ".", "."},
            {
                {"A<> (deadlock or 2 / m == 0) and x > 4", 'T'},
                {"E[] (deadlock or 2 / m == 0) and x <= 4", 'F'},
                {"P.A --> (deadlock or 2 / m == 0) and x > 4", 'T'},
                {"E<> not deadlock or 2 / m == 0", 'M'},
                {"E<> P.B", 'F'},
            }};
}

// A clock bound whose magnitude is 1073741823 or more is a fault of its
// term where the written order reaches it. n is 2: n * 1000000000 is out
// of range, 1073741822 is the largest bound in range.
Model boundBeyondRange()
{
    return {models::writeDocument({"clock x; int n = 2;", {{"P", "", "", {{"A"}}, {}}}, "", "system P;"}),
            {"ok", ".", "n ", "t(0) x ", "P", "P", ".", "."},
            {
                {"A[] x >= 0 or x < n * 1000000000", 'T'},
                {"E<> n == 2 || x < n * 1000000000", 'T'},
                {"E<> x < n * 1000000000 or n == 2", 'M'},
                {"E<> n != 2 && x < n * 1000000000", 'F'},
                {"A[] n == 2 imply x < n * 1000000000", 'M'},
                {"E[] n == 2 or x > n * 1000000000", 'T'},
                {"E[] x > n * 1000000000 or n == 2", 'M'},
                {"A<> x > n * 1000000000", 'M'},
                {"P.A --> n == 2 or x < n * 1000000000", 'T'},
                {"x > n * 1000000000 --> P.A", 'M'},
                {"E<> x < 1073741822 + n - 2", 'T'},
                {"E<> x < 1073741822 + n - 1", 'M'},
                {"E<> x > 0 - 1073741822 - n + 1", 'M'},
            }};
}

// A -> C1 -> C keeps n = 0; A -> B1 -> B sets n to 2 on the way, so the
// bound is out of range in B1 and B only: the letters must not depend on
// which branch the search takes first.
Model boundOnOneBranch()
{
    return {models::writeDocument({"clock x; int n;",
                                   {{"P",
                                     "",
                                     "",
                                     {{"A"}, {"C1"}, {"C"}, {"B1"}, {"B"}},
                                     {{"A", "C1"}, {"C1", "C"}, {"A", "B1", "", "", "n = 2"}, {"B1", "B"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E<> P.C or n == 2 and x > n * 1000000000", 'T'},
                {"E<> P.B and x > n * 1000000000", 'M'},
                // In C the bound is 0.
                {"E<> (P.B or P.C) and x >= n * 1000000000", 'T'},
                {"A[] not P.C and not (n == 2 and x > n * 1000000000)", 'F'},
                {"A[] not P.B or x <= n * 1000000000", 'M'},
            }};
}

// A counter n = 0, 1, 2 with no clock bound: the bound n * 600000000 is
// 0, in range, and out of range; a has one cell.
Model boundOnACounter()
{
    return {models::writeDocument({"clock x; int[0, 3] n; int a[1];",
                                   {{"P", "", "", {{"A"}}, {{"A", "A", "n < 2", "", "n = n + 1"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] ", "t(0) x ", "P", "P", ".", "."},
            {
                // n = 0: x < 0 is false; n = 1: a[1] faults; n = 2: the bound.
                {"E<> x < n * 600000000 && a[n] == 5", 'M'},
                {"E<> x < n * 600000000 && n == 2", 'M'},
                {"E<> x < n * 600000000 && n == 1", 'T'},
                {"A[] x >= n * 600000000 or n == 1", 'M'},
                // n = 1 at x = 600000000.
                {"A[] n == 2 or x < n * 600000000 or n == 0", 'F'},
            }};
}

struct Settings {
    int order;
    int reduction;
    int representation;
    bool reuse;
};

std::string settingsName(const testing::TestParamInfo<Settings>& info)
{
    const Settings& s = info.param;
    return "Order" + std::to_string(s.order) + "Reduction" + std::to_string(s.reduction) + "Representation"
           + std::to_string(s.representation) + (s.reuse ? "Reuse" : "");
}

void PrintTo(const Settings& settings, std::ostream* out)
{
    *out << "order " << settings.order << " reduction " << settings.reduction << " representation "
         << settings.representation << " reuse " << settings.reuse;
}

// The letter under an approximating representation: bit-state hashing
// answers M where no witness was found, convex hulls where one was.
char letterUnder(int representation, const Row& row)
{
    const bool exists = row.property.rfind("E", 0) == 0;
    const bool found = row.letter == (exists ? 'T' : 'F');
    if (representation == 2)
        return found ? row.letter : 'M';
    if (representation == 3)
        return found ? 'M' : row.letter;
    return row.letter;
}

// One request and the answer lines it must get.
struct Exchange {
    std::string request;
    Lines answer;
};

// Uploads each model under the settings and asks each of its rows twice;
// a check's answer is checked and the session goes on.
void checkSession(const Settings& settings, const std::vector<Model>& models,
                  std::chrono::seconds limit = std::chrono::seconds(120))
{
    std::vector<Exchange> exchanges;
    exchanges.push_back({"setOptions\norder " + std::to_string(settings.order) + "\nreduction "
                             + std::to_string(settings.reduction) + "\nrepresentation "
                             + std::to_string(settings.representation) + "\nreuse " + (settings.reuse ? "1" : "0")
                             + "\n.\n",
                         {"ok", "."}});
    for (const Model& model : models) {
        exchanges.push_back({"newXMLSystem2\n" + model.document + "\n.\n", model.uploaded});
        for (const Row& row : model.rows) {
            const Lines answer = {"ok", std::string(1, letterUnder(settings.representation, row)), "."};
            for (int asked = 0; asked < 2; ++asked)
                exchanges.push_back({"modelCheck\n" + row.property + "\n.\n", answer});
        }
    }
    std::string input;
    for (const Exchange& exchange : exchanges)
        input += exchange.request;

    const testing_server::ServerRun run = testing_server::runServerProcess(server, input, limit);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output;
    const Lines output = splitLines(run.output);
    ASSERT_GE(output.size(), 2u);
    EXPECT_EQ(Lines(output.begin(), output.begin() + 2), (Lines{"ok", "."})) << "the greeting";
    size_t at = 2;
    for (const Exchange& exchange : exchanges) {
        const size_t end = std::min(output.size(), at + exchange.answer.size());
        const Lines got(output.begin() + long(at), output.begin() + long(end));
        // A check answers in three lines, a letter or an error: the
        // session stays in step after a wrong one.
        if (exchange.request.rfind("modelCheck", 0) == 0 && got.size() == 3)
            EXPECT_EQ(got, exchange.answer) << exchange.request;
        else
            ASSERT_EQ(got, exchange.answer) << exchange.request;
        at = end;
    }
    EXPECT_EQ(at, output.size()) << run.output;
}

class PropertyFaultSession : public testing::TestWithParam<Settings> {};

TEST_P(PropertyFaultSession, AnswersMaybeWhereTheSearchMetAFaultAndFoundNoWitness)
{
    checkSession(GetParam(), {reported(), bounded(), committed(), deadlocked(), reset(), ending(), delaying(),
                              cutWholly(), cutInPart(), cutAtTheReceiver(), cutAtABroadcastReceiver(),
                              cutBehindDeadlock(), boundBeyondRange(), boundOnOneBranch(), boundOnACounter()});
}

// Only what the written order reaches is evaluated: a term after a decided
// operand is never evaluated, not even once, and a long disjunction of
// clock conjunctions answers at once.

// f never returns (n stays 0); x <= 3 keeps x > 5 false and x > 1 is
// false at x <= 1, where n == 0 decides.
Model neverReturns()
{
    return {models::writeDocument({"clock x; int n; int f() { while (n != 5) { } return 1; }",
                                   {{"P", "", "", {{"A", "x <= 3"}}, {}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n ", "t(0) x ", "P", "P", ".", "."},
            {
                {"E<> x > 5 && f() == 1", 'F'},
                {"A[] n == 0 || x > 1 || f() == 1", 'T'},
                {"E<> n == 0 || x > 1 || f() == 1", 'T'},
                {"E[] x <= 3 || f() == 1", 'T'},
                {"A<> n == 0 or f() == 1", 'T'},
                {"P.A --> x > 1 || n == 0 || f() == 1", 'T'},
            }};
}

// One location with x <= 4 (and y = x): no disjunct x > k && y > k holds,
// so a[n] is reached, and faults once the loop has counted n to 2.
Model manyDisjuncts()
{
    std::string disjuncts;
    for (int k = 11; k <= 34; ++k)
        disjuncts += "(x > " + std::to_string(k) + " && y > " + std::to_string(k) + ") || ";
    return {models::writeDocument({"clock x, y; int[0, 3] n; int a[2];",
                                   {{"P", "", "", {{"A", "x <= 4"}}, {{"A", "A", "n < 3", "", "n = n + 1"}}}},
                                   "",
                                   "system P;"}),
            {"ok", ".", "n a[0] a[1] ", "t(0) x y ", "P", "P", ".", "."},
            {
                {"E<> " + disjuncts + "a[n] == 5", 'M'},
                {"E<> " + disjuncts + "n < 2 && a[n] == 5", 'F'},
            }};
}

class WrittenOrderSession : public testing::TestWithParam<Settings> {};

// A short limit: a check that evaluates what it must not never ends.
TEST_P(WrittenOrderSession, EvaluatesOnlyWhatTheWrittenOrderReaches)
{
    checkSession(GetParam(), {neverReturns(), manyDisjuncts()}, std::chrono::seconds(30));
}

std::vector<Settings> exactSettings()
{
    std::vector<Settings> all;
    for (int order : {0, 1, 2})
        for (int reduction : {0, 1, 2})
            for (int representation : {0, 1})
                for (bool reuse : {false, true})
                    all.push_back({order, reduction, representation, reuse});
    return all;
}

std::vector<Settings> approximateSettings()
{
    std::vector<Settings> all;
    for (int order : {0, 1, 2})
        for (int representation : {2, 3})
            for (bool reuse : {false, true})
                all.push_back({order, 1, representation, reuse});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Exact, PropertyFaultSession, testing::ValuesIn(exactSettings()), settingsName);
INSTANTIATE_TEST_SUITE_P(Approximate, PropertyFaultSession, testing::ValuesIn(approximateSettings()),
                         settingsName);

// Every order under both exact representations, with and without reuse.
std::vector<Settings> writtenOrderSettings()
{
    std::vector<Settings> all;
    for (int order : {0, 1, 2})
        for (int representation : {0, 1})
            for (bool reuse : {false, true})
                all.push_back({order, 1, representation, reuse});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Exact, WrittenOrderSession, testing::ValuesIn(writtenOrderSettings()), settingsName);

} // namespace
