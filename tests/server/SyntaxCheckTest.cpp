// syntaxCheck over the protocol: small model documents and the exact
// answer for each, through the real server program.
#include "fixtures/ModelDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"
#include "tests/parser/reading/EntityBomb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_server::ModelDocument;
using testing_server::joinLines;
using testing_server::splitLines;

// The path of the server program under test, taken from the VAKORU_SERVER macro.
const char* const server = VAKORU_SERVER;

// One parameterised case. name becomes the gtest test name, so it must be a valid identifier and
// unique within the table.
struct CheckCase {
    const char* name;
    std::string document;
    // The answer lines of the syntaxCheck request.
    std::vector<std::string> answer;
};

// Makes gtest print only the case name for a parameter, instead of the whole document.
void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

// The document with one part of the fixture changed.
template <class Change>
std::string fixtureWith(Change change)
{
    // Starts from the default fixture, lets change edit its parts, and renders the result.
    ModelDocument model;
    change(model);
    return model.text();
}

// The process list of the default fixture. It has two empty lines, then the process Q and its
// template P, then the parameter/argument pairs v i and k "2 + 3". A "." ends the list and another
// ends the answer.
const std::vector<std::string> cleanProcessList = {"", "", "Q", "P", "v", "i", "k", "2 + 3", ".", "."};

// Builds an accepted answer: "ok", the warning reports, the "." that ends the reports, then the
// default process list. Only cases that keep the default instantiation and system line can use it.
std::vector<std::string> accepted(std::vector<std::string> warnings)
{
    std::vector<std::string> lines = {"ok"};
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    lines.push_back(".");
    lines.insert(lines.end(), cleanProcessList.begin(), cleanProcessList.end());
    return lines;
}

// Builds a rejected answer: "ok", the reports, the "." that ends the reports, and a second "." in
// place of a process list.
std::vector<std::string> rejected(std::vector<std::string> reports)
{
    std::vector<std::string> lines = {"ok"};
    lines.insert(lines.end(), reports.begin(), reports.end());
    lines.push_back(".");
    lines.push_back(".");
    return lines;
}

// Parser errors name a label by its position among the edge's labels (label[1]). Type errors name
// it by its kind attribute, through the three paths below.
const std::string edgeLabel = "/nta/template[1]/transition[1]/label";
const std::string checkedGuard = edgeLabel + "[@kind=\"guard\"]";
const std::string checkedSync = edgeLabel + "[@kind=\"synchronisation\"]";
const std::string checkedAssignment = edgeLabel + "[@kind=\"assignment\"]";
const std::string checkedInvariant = "/nta/template[1]/location[1]/label[@kind=\"invariant\"]";

// One template P with one location a made of `location`, after the
// global declaration `declaration` (none when empty), and `prolog` before.
std::string oneLocation(const std::string& location, const std::string& declaration = "",
                        const std::string& prolog = "")
{
    // Template P has no parameters, so "system P;" is valid. Its one edge leads from a back to a
    // with no labels, so only the location's contents can cause a report.
    return prolog + "<nta>" + (declaration.empty() ? "" : "<declaration>" + declaration + "</declaration>") +
           "<template><name>P</name><location id=\"a\">" + location + "</location><init ref=\"a\"/>"
           "<transition><source ref=\"a\"/><target ref=\"a\"/></transition></template>"
           "<system>system P;</system></nta>";
}

// Entities that refer to each other, one of them used in the guard.
const std::string entityLoop =
    "<!DOCTYPE nta [<!ENTITY h \"&g;\"><!ENTITY g \"&h;\">]>"
    "<nta><declaration>clock x;</declaration><template><name>P</name><location id=\"a\"/><init ref=\"a\"/>"
    "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">&h;</label></transition>"
    "</template><system>system P;</system></nta>";

// The ten-tenfold entities, the last one in the global declaration.
std::string expansionBomb()
{
    // The bomb's last entity is referenced inside the declaration text, after a valid clock
    // declaration.
    return testing_xml::expansionBombDoctype() + oneLocation("", "clock x; &e9;");
}

// Report for a location flagged both urgent and committed. It is named by the location's path with
// no text position.
const std::vector<std::string> bothFlags = {"error", "/nta/template[1]/location[1]", "-1 -1 -1 -1",
                                            "States cannot be committed and urgent at the same time.", "."};
// Report for urgent written after committed. The path names the misplaced urgent element itself.
const std::vector<std::string> urgentOutOfPlace = {"error", "/nta/template[1]/location[1]/urgent", "-1 -1 -1 -1",
                                                   "Element 'urgent' is out of place", "."};
// Report for any document that declares entities. Its path is empty, because it concerns the
// document rather than an element.
const std::vector<std::string> entitiesDeclared = {"error", "", "-1 -1 -1 -1",
                                                   "Entity declarations are not allowed", "."};
// An XML declaration and a public document type that names an external DTD.
// PublicDocumentTypeOfAnEditor expects the model to be accepted with this in front.
const std::string editorPrologue =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE nta PUBLIC '-//Vakoru//DTD Flat System 1.1//EN' 'http://127.0.0.1:9/flat-1_1.dtd'>\n";

std::vector<CheckCase> cases()
{
    // Positions read as start line, start column, end line, end column. Columns start at 1 and the
    // end is exclusive. So for the guard "x y", the unexpected y at offset 2 is reported as "1 3 1
    // 4".
    return {
        {"CleanModelListsItsProcess", ModelDocument().text(), accepted({})},
        {"EveryProcessInSystemOrder",
         fixtureWith([](ModelDocument& m) {
             // R's second argument is a parenthesised expression, and the answer lists it exactly
             // as written.
             m.instantiation = "Q = P(i, 2 + 3);\nR = P(i, (1 + 2) * 3);";
             // The system line names R before Q, and the answer lists processes in that order, not
             // in instantiation order.
             m.system = "system R, Q;";
         }),
         {"ok", ".", "", "", "R", "P", "v", "i", "k", "(1 + 2) * 3", "Q", "P", "v", "i", "k", "2 + 3",
          ".", "."}},
        {"TemplateWithoutParametersHasNoPairs",
         fixtureWith([](ModelDocument& m) {
             // With no parameter and no instantiation the system line names P directly. The answer
             // lists P as both process and template, with no pairs after it.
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
             // An unfinished invariant. Its report spans columns 3 to 5, where "<=" stands.
             m.invariant = "x <=";
             // All three parser errors are reported, in document order: declaration, then
             // location, then edge.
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
             // The invalid guard is still reported after the declaration errors, so type checking
             // goes past an element that has errors.
             m.guard = "x != 5";
         }),
         rejected({"error", "/nta/declaration", "2 5 2 6", "Invalid integer range", ".",
                   "error", "/nta/declaration", "2 8 2 9", "Invalid integer range", ".",
                   "error", checkedGuard, "1 1 1 7", "Invalid guard", "."})},
        {"SynchronisationOnABroadcastReceiverWithAClockGuard",
         fixtureWith([](ModelDocument& m) {
             // The expected message depends on the fixture's own edge guard involving the clock.
             m.declaration = "clock x; int i; broadcast chan c;";
             // The edge receives on the broadcast channel, which is the side the rule applies to.
             m.sync = "c?";
         }),
         rejected({"error", checkedSync, "1 1 1 3", "Clock guards are not allowed on broadcast receivers.", "."})},
        {"UrgentChannelWithAClockGuard",
         fixtureWith([](ModelDocument& m) { m.declaration = "clock x; int i; urgent chan c;"; }),
         rejected({"error", checkedSync, "1 1 1 3", "Clock guards are not allowed on urgent edges.", "."})},
        {"FunctionsInGuardAndUpdate",
         fixtureWith([](ModelDocument& m) {
             // f only reads the global i, while g changes it.
             m.declaration = "clock x; int i; chan c;\nint f(int a) { return a + i; }\nint g() { i++; return i; }";
             // A function call inside a clock guard is accepted.
             m.guard = "x > 1 && f(2) > 0";
             // An update whose effect comes through a function call gets no "no effect" warning.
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
        {"ProgressMeasureCallingAVariable",
         fixtureWith([](ModelDocument& m) { m.system = "system Q; progress { i(1); }"; }),
         rejected({"error", "/nta/system", "1 22 1 24", "A function name was expected here", "."})},
        {"ProgressMeasureWithASideEffect",
         fixtureWith([](ModelDocument& m) { m.system = "system Q; progress { i > 0 : i++; }"; }),
         rejected({"error", "/nta/system", "1 30 1 33", "Progress measure must be side effect free", "."})},
        {"UnknownElementIsNamedByItsOwnPath",
         "<nta><declaration>int i;</declaration><foo/><system>system P;</system></nta>",
         rejected({"error", "/nta/foo[1]", "-1 -1 -1 -1", "Unknown element 'foo'", "."})},
        // Both flags are refused whether or not a text was parsed before,
        // at the location and without a position; the wrong order is a
        // fault of the structure alone.
        {"UrgentAndCommittedWithoutGlobalDeclaration", oneLocation("<urgent/><committed/>"),
         rejected(bothFlags)},
        {"UrgentAndCommittedAfterAGlobalDeclaration", oneLocation("<urgent/><committed/>", "clock x;"),
         rejected(bothFlags)},
        {"CommittedBeforeUrgentWithoutGlobalDeclaration", oneLocation("<committed/><urgent/>"),
         rejected(urgentOutOfPlace)},
        {"CommittedBeforeUrgentAfterAGlobalDeclaration", oneLocation("<committed/><urgent/>", "clock x;"),
         rejected(urgentOutOfPlace)},
        {"EntityLoop", entityLoop, rejected(entitiesDeclared)},
        {"ExpansionBomb", expansionBomb(), rejected(entitiesDeclared)},
        // libxml2's faults name where in the document it found them.
        {"UndefinedNamespacePrefix", oneLocation("<name n:x=\"1\">A</name>", "clock x;"),
         rejected({"error", "", "1 95 1 96", "The document is not well-formed XML", "."})},
        // Under a DTD that is never read an undeclared entity is no fault of
        // the XML: it is named where it stands in its element's text.
        {"UndeclaredEntityUnderAnUnreadDtd",
         oneLocation("", "clock x; &ready;",
                     "<?xml version='1.0' standalone='no'?>\n<!DOCTYPE nta SYSTEM 'nta.dtd'>\n"),
         rejected({"error", "/nta/declaration", "1 10 1 17", "Entity reference '&ready;' is not read", "."})},
        {"PublicDocumentTypeOfAnEditor",
         editorPrologue + ModelDocument().text().substr(ModelDocument().text().find("<nta>")), accepted({})},
        {"LineBreakInAMessageStaysInItsLine",
         "<nta><template><name>P</name><location id=\"a&#10;b\"/><location id=\"a&#10;b\"/>"
         "<init ref=\"a&#10;b\"/></template><system>system P;</system></nta>",
         rejected({"error", "/nta/template[1]/init", "-1 -1 -1 -1", "Duplicate definition of _a b", "."})},
    };
}

// One syntaxCheck of `document` through the server, answered by `answer`.
void expectSyntaxCheckAnswer(const std::string& document, const std::vector<std::string>& answer)
{
    // quit ends the session. The expected output shows it adds nothing after the answer.
    testing_server::ServerRun run =
        testing_server::runServerProcess(server, "syntaxCheck\n" + document + "\n.\nquit\n");
    ASSERT_FALSE(run.timedOut);
    // The output must be exactly the greeting followed by the answer lines, each ending in a line
    // break.
    EXPECT_EQ(run.output, "ok\n.\n" + joinLines(answer));
    EXPECT_EQ(run.status, 0);
}

class SyntaxCheckSession : public testing::TestWithParam<CheckCase> {};

TEST_P(SyntaxCheckSession, AnswersExactly)
{
    expectSyntaxCheckAnswer(GetParam().document, GetParam().answer);
}

// Each case is named by its name field, so a failing case shows up under that name.
INSTANTIATE_TEST_SUITE_P(Server, SyntaxCheckSession, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

// Beyond libxml2's default limit of 10 000 000 bytes for a text. Built when
// the test runs, not with the table, which every start of the program makes.
TEST(SyntaxCheck, DeclarationOfCommentsLongerThanTheReadersDefaultLimit)
{
    // Each comment line is 49 bytes. The loop stops at the first size above 10 000 000: 204 082
    // lines, or 10 000 018 bytes.
    const std::string document = fixtureWith([](ModelDocument& m) {
        std::string comments;
        while (comments.size() <= 10000000)
            comments += "// one line of a long comment in the declaration\n";
        // The comments go before the fixture's declaration, so the declarations the rest of the
        // model relies on still follow them.
        m.declaration = comments + m.declaration;
    });
    expectSyntaxCheckAnswer(document, accepted({}));
}

// A structural fault is answered as an error (whatever the reader's
// message), never as a valid empty or truncated model.
TEST(SyntaxCheck, StructuralFaultsAreErrors)
{
    // Used below both cut in half and with a NUL byte spliced in at offset 60.
    const std::string whole = ModelDocument().text();
    // In order: a template with no nta root, an unknown element, an init naming no location, a
    // transition without a source, half a document, an embedded NUL, plain text and an empty
    // document.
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
        // The message, at index 6, must not be empty. The path and position lines are not checked,
        // since they depend on the reader.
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
    // The answer is the greeting followed by an error and "." with no "ok" line, unlike a
    // syntaxCheck answer.
    EXPECT_EQ(run.output, "ok\n.\nerror\nProtocol violation when receiving system\n.\n");
    EXPECT_EQ(run.status, 0);
}

// Each check starts clean: a broken model leaves nothing behind for the
// next request.
TEST(SyntaxCheck, RequestsOfOneSessionAreIndependent)
{
    ModelDocument broken;
    // 300 unclosed parentheses in the guard, together with an unterminated block comment in the
    // declaration.
    broken.guard = std::string(300, '(') + "x";
    broken.declaration = "clock x; int i; chan c; /* open";
    // A clean default document follows the broken one, and then a version command.
    testing_server::ServerRun run = testing_server::runServerProcess(
        server, "syntaxCheck\n" + broken.text() + "\n.\nsyntaxCheck\n" + ModelDocument().text() +
                    "\n.\nversion\n");
    ASSERT_FALSE(run.timedOut);
    // The tail expected from the second request on: the clean answer, then the version answer.
    std::vector<std::string> expected = accepted({});
    expected.push_back("ok");
    expected.push_back("VAKORU version 3.5.3, Dec 2004 -- server.");
    expected.push_back(".");
    const std::string output = run.output;
    // The first 14 bytes are the greeting and the start of a rejected answer. The exact reports of
    // the broken document are not fixed.
    EXPECT_EQ(output.substr(0, 14), "ok\n.\nok\nerror\n");
    // The length check comes first, so the substr below cannot start before the beginning of the
    // output.
    ASSERT_GE(output.size(), joinLines(expected).size());
    EXPECT_EQ(output.substr(output.size() - joinLines(expected).size()), joinLines(expected));
    EXPECT_EQ(run.status, 0);
}

// newXMLSystem2 answers a refused document as syntaxCheck does and keeps
// the model before it; a loop or a bomb of entities is refused without
// being expanded, and the server answers the next command.
TEST(NewXMLSystem2, RefusedDocumentsAnswerExactlyAndTheServerGoesOn)
{
    // A model with no edges that is accepted and becomes the current one. It carries the editor
    // prologue.
    const std::string model = editorPrologue + "<nta><declaration>clock x; int i;</declaration><template><name>P</name>"
                              "<location id=\"a\"/><init ref=\"a\"/></template><system>system P;</system></nta>";
    // Only the first request is a valid model. The other six are refused.
    const std::string requests[] = {
        model,
        oneLocation("<urgent/><committed/>"),
        oneLocation("<urgent/><committed/>", "clock x;"),
        oneLocation("<committed/><urgent/>"),
        oneLocation("<committed/><urgent/>", "clock x;"),
        entityLoop,
        expansionBomb(),
    };
    std::string input;
    for (const std::string& request : requests)
        input += "newXMLSystem2\n" + request + "\n.\n";
    // Then the bomb is sent through syntaxCheck, getInitialState asks about the current model, and
    // version closes the session.
    input += "syntaxCheck\n" + expansionBomb() + "\n.\ngetInitialState\nversion\n";
    testing_server::ServerRun run = testing_server::runServerProcess(server, input);
    ASSERT_FALSE(run.timedOut);
    // The greeting followed by the answer that loads the first model.
    std::vector<std::string> expected = {"ok", ".", "ok", ".", "i ", "t(0) x ", "P", "P", ".", "."};
    // The six refused newXMLSystem2 documents and the bomb's syntaxCheck give seven rejected
    // answers, in request order.
    for (const std::vector<std::string>* report :
         {&bothFlags, &bothFlags, &urgentOutOfPlace, &urgentOutOfPlace, &entitiesDeclared, &entitiesDeclared,
          &entitiesDeclared}) {
        std::vector<std::string> answer = rejected(*report);
        expected.insert(expected.end(), answer.begin(), answer.end());
    }
    // The first model is still the current one.
    for (const char* line : {"ok", "0", ".", "0", "1", "0", ".", ".", "0", ".", "ok",
                             "VAKORU version 3.5.3, Dec 2004 -- server.", "."})
        expected.push_back(line);
    // The whole output must match, so an expanded entity or any leftover text would fail the test.
    EXPECT_EQ(run.output, joinLines(expected));
    EXPECT_EQ(run.status, 0);
}

} // namespace
