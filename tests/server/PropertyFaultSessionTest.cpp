// Properties that cannot be evaluated on some state the search meets (an
// index out of range, a division by zero), over the protocol through the
// real server. The search counts such a state as failing the property; a
// check that then finds no witness answers M, one that finds a witness
// keeps its letter, and a property that never fails answers as always.
// Every check is asked twice in a row, so that with reuse the second one
// continues the first one's search, and faulting properties alternate
// with ones that never fail, which must not inherit the answer M.
#include "bench/models/NetworkDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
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

class PropertyFaultSession : public testing::TestWithParam<Settings> {};

TEST_P(PropertyFaultSession, AnswersMaybeWhereTheSearchMetAFaultAndFoundNoWitness)
{
    const Settings& settings = GetParam();
    std::vector<Exchange> exchanges;
    exchanges.push_back({"setOptions\norder " + std::to_string(settings.order) + "\nreduction "
                             + std::to_string(settings.reduction) + "\nrepresentation "
                             + std::to_string(settings.representation) + "\nreuse " + (settings.reuse ? "1" : "0")
                             + "\n.\n",
                         {"ok", "."}});
    for (const Model& model : {reported(), bounded(), committed(), deadlocked(), reset(), ending(), delaying()}) {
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

    const testing_server::ServerRun run = testing_server::runServerProcess(server, input);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output;
    const Lines output = splitLines(run.output);
    ASSERT_GE(output.size(), 2u);
    EXPECT_EQ(Lines(output.begin(), output.begin() + 2), (Lines{"ok", "."})) << "the greeting";
    size_t at = 2;
    for (const Exchange& exchange : exchanges) {
        const size_t end = std::min(output.size(), at + exchange.answer.size());
        const Lines got(output.begin() + long(at), output.begin() + long(end));
        ASSERT_EQ(got, exchange.answer) << exchange.request;
        at = end;
    }
    EXPECT_EQ(at, output.size()) << run.output;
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

} // namespace
