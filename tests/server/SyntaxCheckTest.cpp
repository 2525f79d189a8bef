// syntaxCheck over the protocol: small model documents and the exact
// answer for each, through the real server program.
#include "fixtures/ModelDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_server::ModelDocument;
using testing_server::joinLines;
using testing_server::splitLines;

const char* const server = VAKORU_SERVER;

struct CheckCase {
    const char* name;
    std::string document;
    // The answer lines of the syntaxCheck request.
    std::vector<std::string> answer;
};

void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

// The document with one part of the fixture changed.
template <class Change>
std::string fixtureWith(Change change)
{
    ModelDocument model;
    change(model);
    return model.text();
}

const std::vector<std::string> cleanProcessList = {"", "", "Q", "P", "v", "i", "k", "2 + 3", ".", "."};

std::vector<std::string> accepted(std::vector<std::string> warnings)
{
    std::vector<std::string> lines = {"ok"};
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    lines.push_back(".");
    lines.insert(lines.end(), cleanProcessList.begin(), cleanProcessList.end());
    return lines;
}

std::vector<std::string> rejected(std::vector<std::string> reports)
{
    std::vector<std::string> lines = {"ok"};
    lines.insert(lines.end(), reports.begin(), reports.end());
    lines.push_back(".");
    lines.push_back(".");
    return lines;
}

const std::string edgeLabel = "/nta/template[1]/transition[1]/label";
const std::string checkedGuard = edgeLabel + "[@kind=\"guard\"]";
const std::string checkedSync = edgeLabel + "[@kind=\"synchronisation\"]";
const std::string checkedAssignment = edgeLabel + "[@kind=\"assignment\"]";
const std::string checkedInvariant = "/nta/template[1]/location[1]/label[@kind=\"invariant\"]";

std::vector<CheckCase> cases()
{
    return {
        {"CleanModelListsItsProcess", ModelDocument().text(), accepted({})},
        {"EveryProcessInSystemOrder",
         fixtureWith([](ModelDocument& m) {
             m.instantiation = "Q = P(i, 2 + 3);\nR = P(i, (1 + 2) * 3);";
             m.system = "system R, Q;";
         }),
         {"ok", ".", "", "", "R", "P", "v", "i", "k", "(1 + 2) * 3", "Q", "P", "v", "i", "k", "2 + 3",
          ".", "."}},
        {"TemplateWithoutParametersHasNoPairs",
         fixtureWith([](ModelDocument& m) {
             m.parameter = "";
             m.localDeclaration = "int j; const int k = 1;";
             m.instantiation = "";
             m.system = "system P;";
         }),
         {"ok", ".", "", "", "P", "P", ".", "."}},
        {"UpdateWithoutEffectIsAWarning",
         fixtureWith([](ModelDocument& m) { m.assignment = "j + 1"; }),
         accepted({"warning", checkedAssignment, "1 1 1 6", "Expression does not have any effect", "."})},

        {"GuardSyntaxError", fixtureWith([](ModelDocument& m) { m.guard = "x y"; }),
         rejected({"error", edgeLabel + "[1]", "1 3 1 4", "syntax error, unexpected T_ID, expecting $end", "."})},
        {"SyntaxErrorsOfSeveralElementsInDocumentOrder",
         fixtureWith([](ModelDocument& m) {
             m.declaration = "clock x; int i; chan c;\nint ;";
             m.invariant = "x <=";
             m.guard = "x y";
         }),
         rejected({"error", "/nta/declaration", "2 5 2 6", "syntax error, unexpected ';', expecting T_ID or T_TYPENAME", ".",
                   "error", "/nta/template[1]/location[1]/label[1]", "1 3 1 5",
                   "syntax error, unexpected $end", ".",
                   "error", edgeLabel + "[1]", "1 3 1 4", "syntax error, unexpected T_ID, expecting $end",
                   "."})},
        {"EmptySystemLine", fixtureWith([](ModelDocument& m) { m.system = ""; }),
         rejected({"error", "/nta/system", "1 1 1 1",
                   "syntax error, unexpected $end, expecting T_CHAN_PRIORITY or T_PROC_PRIORITY or T_SYSTEM",
                   ".", "error", "/nta/system", "1 1 1 1", "'system' expected", "."})},
        {"InstantiationWithoutSemicolonLeavesTheProcessUndeclared",
         fixtureWith([](ModelDocument& m) { m.instantiation = "Q = P(i, 5)"; }),
         rejected({"error", "/nta/instantiation", "1 11 1 12", "syntax error, unexpected $end, expecting ';'",
                   ".", "error", "/nta/system", "1 8 1 9", "No such template: Q", "."})},

        {"InvariantThatIsAGuard", fixtureWith([](ModelDocument& m) { m.invariant = "x >= 5"; }),
         rejected({"error", checkedInvariant, "1 1 1 7", "Invalid invariant expression", "."})},
        {"GuardThatIsNoGuard", fixtureWith([](ModelDocument& m) { m.guard = "x != 5"; }),
         rejected({"error", checkedGuard, "1 1 1 7", "Invalid guard", "."})},
        {"SynchronisationOnAnInteger", fixtureWith([](ModelDocument& m) { m.sync = "i!"; }),
         rejected({"error", checkedSync, "1 1 1 2", "Channel expected", "."})},
        {"InvalidUpdateIsAnErrorAndAWarning", fixtureWith([](ModelDocument& m) { m.assignment = "x < 5"; }),
         rejected({"error", checkedAssignment, "1 1 1 6", "Invalid assignment expression", ".",
                   "warning", checkedAssignment, "1 1 1 6", "Expression does not have any effect", "."})},
        {"TypeErrorsOfSeveralElements",
         fixtureWith([](ModelDocument& m) {
             m.declaration = "clock x; int i; chan c;\nint[5, 3] y;";
             m.guard = "x != 5";
         }),
         rejected({"error", "/nta/declaration", "2 5 2 6", "Invalid integer range", ".",
                   "error", "/nta/declaration", "2 8 2 9", "Invalid integer range", ".",
                   "error", checkedGuard, "1 1 1 7", "Invalid guard", "."})},
        {"SynchronisationOnABroadcastReceiverWithAClockGuard",
         fixtureWith([](ModelDocument& m) {
             m.declaration = "clock x; int i; broadcast chan c;";
             m.sync = "c?";
         }),
         rejected({"error", checkedSync, "1 1 1 3", "Clock guards are not allowed on broadcast receivers.", "."})},
        {"UrgentChannelWithAClockGuard",
         fixtureWith([](ModelDocument& m) { m.declaration = "clock x; int i; urgent chan c;"; }),
         rejected({"error", checkedSync, "1 1 1 3", "Clock guards are not allowed on urgent edges.", "."})},
        {"FunctionsInGuardAndUpdate",
         fixtureWith([](ModelDocument& m) {
             m.declaration = "clock x; int i; chan c;\nint f(int a) { return a + i; }\nint g() { i++; return i; }";
             m.guard = "x > 1 && f(2) > 0";
             m.assignment = "i = g()";
         }),
         accepted({})},
        {"InstantiationArgumentsCheckedInParameterOrder",
         fixtureWith([](ModelDocument& m) { m.instantiation = "Q = P(1, i);"; }),
         rejected({"error", "/nta/instantiation", "1 7 1 8", "Incompatible argument", ".",
                   "error", "/nta/instantiation", "1 10 1 11", "Incompatible argument", "."})},
        {"InstantiationWithTooFewArguments", fixtureWith([](ModelDocument& m) { m.instantiation = "Q = P(i);"; }),
         rejected({"error", "/nta/instantiation", "1 1 1 10", "Too few arguments", "."})},
        {"SystemLineWithAnUnknownName", fixtureWith([](ModelDocument& m) { m.system = "system R;"; }),
         rejected({"error", "/nta/system", "1 8 1 9", "No such template: R", "."})},
        {"SystemLineWithAVariable", fixtureWith([](ModelDocument& m) { m.system = "system i;"; }),
         rejected({"error", "/nta/system", "1 8 1 9", "Not a template: i", "."})},
        {"SystemLineWithAParameterisedTemplate", fixtureWith([](ModelDocument& m) { m.system = "system P;"; }),
         rejected({"error", "/nta/system", "1 8 1 9", "Invalid use of parameterised template: P", "."})},
        {"UnknownElementIsNamedByItsOwnPath",
         "<nta><declaration>int i;</declaration><foo/><system>system P;</system></nta>",
         rejected({"error", "/nta/foo[1]", "-1 -1 -1 -1", "Unknown element 'foo'", "."})},
        {"LineBreakInAMessageStaysInItsLine",
         "<nta><template><name>P</name><location id=\"a&#10;b\"/><location id=\"a&#10;b\"/>"
         "<init ref=\"a&#10;b\"/></template><system>system P;</system></nta>",
         rejected({"error", "/nta/template[1]/init", "-1 -1 -1 -1", "Duplicate definition of _a b", "."})},
    };
}

class SyntaxCheckSession : public testing::TestWithParam<CheckCase> {};

TEST_P(SyntaxCheckSession, AnswersExactly)
{
    const CheckCase& c = GetParam();
    testing_server::ServerRun run =
        testing_server::runServerProcess(server, "syntaxCheck\n" + c.document + "\n.\nquit\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "ok\n.\n" + joinLines(c.answer));
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Server, SyntaxCheckSession, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

// A structural fault is answered as an error (whatever the reader's
// message), never as a valid empty or truncated model.
TEST(SyntaxCheck, StructuralFaultsAreErrors)
{
    const std::string whole = ModelDocument().text();
    const std::string documents[] = {
        "<template><name>P</name></template>",
        "<nta><declaration>int i;</declaration><unknown/></nta>",
        "<nta><template><name>P</name><location id=\"a\"/><init ref=\"missing\"/></template>"
        "<system>system P;</system></nta>",
        "<nta><template><name>P</name><location id=\"a\"/><init ref=\"a\"/>"
        "<transition><target ref=\"a\"/></transition></template><system>system P;</system></nta>",
        whole.substr(0, whole.size() / 2),
        whole.substr(0, 60) + std::string(1, '\0') + whole.substr(60),
        "plain text",
        "",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        testing_server::ServerRun run =
            testing_server::runServerProcess(server, "syntaxCheck\n" + document + "\n.\n");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> lines = splitLines(run.output);
        // The greeting, "ok", one report, the end of the reports and the
        // end of the answer.
        ASSERT_EQ(lines.size(), 10u) << run.output;
        EXPECT_EQ(lines[2], "ok");
        EXPECT_EQ(lines[3], "error");
        EXPECT_FALSE(lines[6].empty());
        EXPECT_EQ(lines[7], ".");
        EXPECT_EQ(lines[8], ".");
        EXPECT_EQ(lines[9], ".");
    }
}

TEST(SyntaxCheck, EndOfInputInsideTheBlock)
{
    testing_server::ServerRun run =
        testing_server::runServerProcess(server, "syntaxCheck\n" + ModelDocument().text());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "ok\n.\nerror\nProtocol violation when receiving system\n.\n");
    EXPECT_EQ(run.status, 0);
}

// Each check starts clean: a broken model leaves nothing behind for the
// next request.
TEST(SyntaxCheck, RequestsOfOneSessionAreIndependent)
{
    ModelDocument broken;
    broken.guard = std::string(300, '(') + "x";
    broken.declaration = "clock x; int i; chan c; /* open";
    testing_server::ServerRun run = testing_server::runServerProcess(
        server, "syntaxCheck\n" + broken.text() + "\n.\nsyntaxCheck\n" + ModelDocument().text() +
                    "\n.\nversion\n");
    ASSERT_FALSE(run.timedOut);
    std::vector<std::string> expected = accepted({});
    expected.push_back("ok");
    expected.push_back("VAKORU version 3.5.3, Dec 2004 -- server.");
    expected.push_back(".");
    const std::string output = run.output;
    EXPECT_EQ(output.substr(0, 14), "ok\n.\nok\nerror\n");
    ASSERT_GE(output.size(), joinLines(expected).size());
    EXPECT_EQ(output.substr(output.size() - joinLines(expected).size()), joinLines(expected));
    EXPECT_EQ(run.status, 0);
}

} // namespace
