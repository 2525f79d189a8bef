// The builder's fault paths as the textual parser drives them.
#include "tests/parser/building/SystemBuilderFixture.h"

#include "parser/building/ExpressionBuilder.h"
#include "parser/reading/Load.h"
#include "parser/reading/Parser.h"
#include "parser/parsed/Statement.h"
#include "parser/reading/TextParser.h"
#include "parser/reading/XMLReader.h"

#include <iterator>
#include <string>

namespace {

using namespace VEKT;

// `first`, then `count` times `link`: "1" and " + 1" make a sum of
// count + 1 terms, "a" and "[0]" a chain of subscripts.
std::string repeated(const std::string& first, const std::string& link, int count)
{
    std::string text = first;
    // count is never negative in these tests. Reserving the final size avoids repeated growth for
    // the half-million-term texts below.
    text.reserve(first.size() + link.size() * static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        text += link;
    return text;
}

class SystemBuilderParsedTest : public SystemBuilderTest {
protected:
    // Parses text into the fixture's builder and collector. part picks the grammar section; a
    // whole model by default.
    int parse(const char* text, int part = PART_MODEL)
    {
        return parseKPLBuffer(text, &builder, &errors, true, part);
    }

    function_t& functionNamed(const char* name)
    {
        // Valid only for names of functions, whose symbols carry a pointer to their function_t.
        return *static_cast<function_t*>(global(name).getUserData());
    }
};

TEST_F(SystemBuilderParsedTest, CallsOfNonFunctionsAndSurplusArgumentsChangeNothing)
{
    // x() calls a variable, g(1, y = 2) passes a surplus argument, and p() calls a parameter. Of
    // these, only the surplus assignment to y is recorded as a change.
    parse("int x; int y;\n"
          "void g(int a) { }\n"
          "void f() { x(); g(1, y = 2); }\n"
          "void h(int p) { p(); }\n", PART_DECLARATIONS);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(functionNamed("g").changes.empty());
    ASSERT_EQ(functionNamed("f").changes.size(), 1u);
    EXPECT_EQ(functionNamed("f").changes.begin()->getName(), "y");
    EXPECT_TRUE(functionNamed("h").changes.empty());
}

// A function that writes a field of a global record changes the record:
// a guard calling it has a side effect.
TEST_F(SystemBuilderParsedTest, WrittenFieldsChangeTheirRecord)
{
    // Writing r.f, and passing r.g[1] to a reference parameter, both record the whole record r as
    // changed.
    parse("struct { int f; int g[2]; } r;\n"
          "int set() { r.f = 1; return 0; }\n"
          "void bump(int &n) { n++; }\n"
          "void pass() { bump(r.g[1]); }\n", PART_DECLARATIONS);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(functionNamed("set").changes.count(global("r")), 1u);
    EXPECT_EQ(functionNamed("pass").changes.count(global("r")), 1u);

    TimedAutomataSystem loaded;
    ErrorCollector collected;
    // The load fails: set writes r, so a guard calling it has a side effect.
    EXPECT_FALSE(loadKPLBuffer("struct { int f; } r;\n"
                               "int set() { r.f = 1; return 0; }\n"
                               "process P() { state A; init A;\n"
                               "  trans A -> A { guard set() == 0; }; }\n"
                               "system P;\n",
                               &collected, &loaded, true));
    ASSERT_EQ(collected.getErrors().size(), 1u);
    EXPECT_EQ(collected.getErrors().front().message, "Guard must be side effect free");
}

TEST_F(SystemBuilderParsedTest, BlocksLeftOpenBySyntaxErrorsDoNotBreakTheScope)
{
    // Each inner block has a broken initialiser, which leaves blocks open in the builder.
    parse("void f() { { { int x = ; } { int y = ; } } }\n", PART_DECLARATIONS);
    EXPECT_FALSE(errors.getErrors().empty());
    // Clearing the errors means only the second parse's messages are checked.
    errors.clear();
    parse("int after = 1;\n", PART_DECLARATIONS);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(global("after").empty());
    EXPECT_FALSE(global("f").empty());
}

// What compilation cannot hold in a function is reported at its text; the
// function and its statements are built all the same.
TEST_F(SystemBuilderParsedTest, UnsupportedStatementsAndLocalsAreReportedWhereWritten)
{
    parse("void f() {\n"
          "  chan c[2]; clock x;\n"
          "  while (true) { break; }\n"
          "  do { continue; } while (false);\n"
          "}\n"
          "chan d;\n", PART_DECLARATIONS);
    // Columns count from 1, with last one past the end. For example, "c[2]" in "  chan c[2];"
    // spans 8 to 11, so last is 12, and "break;" at 18 to 23 gives 24. Declarations are marked at
    // their declarator; statements are marked with their semicolon.
    struct Expected {
        const char* message;
        int line, first, last;
    } expected[] = {
        {"Channel declarations are not allowed inside functions", 2, 8, 12},
        {"Clock declarations are not allowed inside functions", 2, 20, 21},
        {"Break statements are not supported", 3, 18, 24},
        {"Continue statements are not supported", 4, 8, 17},
    };
    const std::vector<VEKT::error_t>& found = errors.getErrors();
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(expected[k].message);
        EXPECT_EQ(found[k].message, expected[k].message);
        EXPECT_EQ(found[k].first_line, expected[k].line);
        EXPECT_EQ(found[k].last_line, expected[k].line);
        EXPECT_EQ(found[k].first_column, expected[k].first);
        EXPECT_EQ(found[k].last_column, expected[k].last);
    }
    // Only the while and the do count as statements; the declarations do not.
    EXPECT_EQ(std::distance(functionNamed("f").body->begin(), functionNamed("f").body->end()), 2);
    // The channel and clock declarations are reported, but both variables are still kept.
    EXPECT_EQ(functionNamed("f").variables.size(), 2u);
    EXPECT_FALSE(global("d").empty());
}

TEST_F(SystemBuilderParsedTest, MissingElseBranchIsAnEmptyStatement)
{
    // An else followed by "}" is a syntax error, and parsing still reaches "after".
    parse("int c;\n"
          "void f() { if (c) ; else }\n"
          "int after;\n", PART_DECLARATIONS);
    EXPECT_FALSE(errors.getErrors().empty());
    EXPECT_FALSE(global("after").empty());
    BlockStatement* body = functionNamed("f").body;
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(std::distance(body->begin(), body->end()), 1);
    auto* choice = dynamic_cast<IfStatement*>(*body->begin());
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(choice->trueCase, nullptr);
    EXPECT_NE(choice->falseCase, nullptr);
}

TEST_F(SystemBuilderParsedTest, BrokenArgumentListKeepsTheInitialiserOfItsVariable)
{
    // The call f(1,) is broken. z's initialiser must be just 3, with nothing left over from the
    // failed call.
    parse("int f(int a, int b) { return a; }\n"
          "int y = 1 + f(1,);\n"
          "int z = 3;\n", PART_DECLARATIONS);
    EXPECT_FALSE(errors.getErrors().empty());
    const auto* z = static_cast<variable_t*>(global("z").getUserData());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->initialiser.toString(), "3");
}

TEST_F(SystemBuilderParsedTest, TypedefArraysAndConstantFields)
{
    parse("typedef int A[2];\n"
          "A a;\n"
          "const A c = { 1, 2 };\n"
          "struct { const int k; } s;\n"
          "int after;\n", PART_DECLARATIONS);
    EXPECT_EQ(messages(), std::vector<std::string>{"Constant fields not allowed in struct"});
    // The element type of the typedef'd array keeps int's default range.
    EXPECT_EQ(bounds(global("a").getType().getSub()), std::make_pair(-32767, 32767));
    // const on the typedef'd array reaches its element type.
    EXPECT_TRUE(global("c").getType().getSub().hasPrefix(type_t::CONSTANT));
    EXPECT_FALSE(global("s").empty());
    EXPECT_EQ(bounds(global("after").getType()), std::make_pair(-32767, 32767));
}

TEST_F(SystemBuilderParsedTest, FailingEdgeKeepsItsSynchronisation)
{
    // The first edge targets X, which is no location. The second edge, A -> B, is the one kept.
    parse("chan c;\n"
          "process P() {\n"
          "  state A, B;\n"
          "  init A;\n"
          "  trans A -> X { sync c!; }, A -> B { };\n"
          "}\n"
          "system P;\n");
    EXPECT_EQ(messages(), std::vector<std::string>{"No such location (destination)"});
    const template_t& templ = system.getTemplates().front();
    ASSERT_EQ(templ.transitions.size(), 1u);
    // The kept edge has no sync and the default guard "1", so c! from the failed edge did not leak
    // onto it.
    EXPECT_TRUE(templ.transitions.front().sync.empty());
    EXPECT_EQ(templ.transitions.front().guard.toString(), "1");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

TEST_F(SystemBuilderParsedTest, EdgeLabelsOfAnXmlLocationReachNoEdge)
{
    // The location carries edge labels (guard, sync, assignment). They are dropped without a
    // message, while its invariant is kept.
    parseXMLBuffer("<nta><declaration>clock x; chan c; int v;</declaration>"
                   "<template><name>P</name>"
                   "<location id=\"a\"><name>A</name>"
                   "<label kind=\"guard\">v == 1</label>"
                   "<label kind=\"invariant\">x &lt;= 3</label>"
                   "<label kind=\"synchronisation\">c?</label>"
                   "<label kind=\"assignment\">v = 2</label></location>"
                   "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
                   "<transition><source ref=\"a\"/><target ref=\"b\"/></transition>"
                   "</template><system>system P;</system></nta>",
                   &builder, &errors, true);
    EXPECT_TRUE(messages().empty());
    const template_t& templ = system.getTemplates().front();
    EXPECT_EQ(templ.locations.front().invariant.toString(), "x <= 3");
    ASSERT_EQ(templ.transitions.size(), 1u);
    const transition_t& edge = templ.transitions.front();
    // The edge keeps its defaults: no label from the location reached it.
    EXPECT_EQ(edge.guard.toString(), "1");
    EXPECT_TRUE(edge.sync.empty());
    EXPECT_EQ(edge.assignment.toString(), "1");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

TEST_F(SystemBuilderParsedTest, LabelsThatBelongNowhereAreCheckedAndLeaveNothingBehind)
{
    // Names in labels of a location resolve and are reported; invariants
    // on an edge and all but the last invariant of a location are dropped.
    parseXMLBuffer("<nta><declaration>clock x; int v;</declaration>"
                   "<template><name>P</name>"
                   "<location id=\"a\"><name>A</name>"
                   "<label kind=\"invariant\">x &lt;= 1</label>"
                   "<label kind=\"guard\">w == 1</label>"
                   "<label kind=\"invariant\">x &lt;= 3</label></location>"
                   "<init ref=\"a\"/>"
                   "<transition><source ref=\"a\"/><target ref=\"a\"/>"
                   "<label kind=\"invariant\">x &lt;= 5</label><label kind=\"guard\">v == 2</label></transition>"
                   "</template><system>system P;</system></nta>",
                   &builder, &errors, true);
    EXPECT_EQ(messages(), std::vector<std::string>{"Unknown identifier: w"});
    const template_t& templ = system.getTemplates().front();
    EXPECT_EQ(templ.locations.front().invariant.toString(), "x <= 3");
    ASSERT_EQ(templ.transitions.size(), 1u);
    EXPECT_EQ(templ.transitions.front().guard.toString(), "v == 2");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

// A left-nested chain stays shallow on the parser's stack however long it
// is; the builder refuses it once it nests too deeply, with one message at
// the rule's position, and the rest of the text is still read.
TEST_F(SystemBuilderParsedTest, DeeplyNestedExpressionsGiveOneErrorAndParsingGoesOn)
{
    // Each case gives the text, the grammar part and the line where the single error is expected.
    constexpr int terms = 500000;
    const struct {
        std::string text;
        int part;
        int line;
    } cases[] = {
        {"int x = " + repeated("1", " + 1", terms) + ";\nint after = 2;\n", PART_DECLARATIONS, 1},
        {"int a[2];\nint x = " + repeated("a", "[0]", terms) + ";\nint after = 2;\n",
         PART_DECLARATIONS, 2},
        {"int v;\nvoid f() { v = " + repeated("v", " * v", terms) + "; }\nint after = 2;\n",
         PART_DECLARATIONS, 2},
        {"int v;\nprocess P() { state A; init A; trans A -> A { guard "
             + repeated("v", " && v", terms) + "; }; }\nint after = 2;\nsystem P;\n",
         PART_MODEL, 2},
    };
    // A fresh system and collector per case, so neither errors nor declarations carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TimedAutomataSystem fresh;
        ErrorCollector collected;
        SystemBuilder reader(&fresh);
        reader.useErrorCollector(&collected);
        parseKPLBuffer(c.text.c_str(), &reader, &collected, true, c.part);
        ASSERT_EQ(collected.getErrors().size(), 1u);
        const VEKT::error_t& error = collected.getErrors().front();
        EXPECT_EQ(error.message, "Expression nested too deeply");
        EXPECT_EQ(error.first_line, c.line);
        symbol_t after;
        // after is declared, so parsing went on past the refused expression.
        EXPECT_TRUE(fresh.getGlobals().frame.lookup("after", after));
        EXPECT_EQ(reader.getExpressions().size(), 0);
    }
}

TEST_F(SystemBuilderParsedTest, DeeplyNestedXmlGuardGivesOneError)
{
    // The same refusal on the XML path, here with 400000 terms.
    parseXMLBuffer("<nta><declaration>int v;</declaration>"
                   "<template><name>P</name>"
                   "<location id=\"a\"><name>A</name></location><init ref=\"a\"/>"
                   "<transition><source ref=\"a\"/><target ref=\"a\"/>"
                   "<label kind=\"guard\">" + repeated("v", " || v", 400000) + "</label>"
                   "</transition></template><system>system P;</system></nta>",
                   &builder, &errors, true);
    EXPECT_EQ(messages(), std::vector<std::string>{"Expression nested too deeply"});
    const template_t& templ = system.getTemplates().front();
    // The transition is still built.
    EXPECT_EQ(templ.transitions.size(), 1u);
}

// Types nest without the parser's stack through type names and array
// dimensions; the builder refuses them once they nest too deeply, and what
// is built on a refused type draws no further message.
TEST_F(SystemBuilderParsedTest, DeeplyNestedTypesGiveOneError)
{
    // Records S0 to S99999, each wrapping the previous one, with S_k on line k + 1.
    std::string records = "typedef struct { int x; } S0;\n";
    for (int k = 1; k < 100000; ++k)
        records += "typedef struct { S" + std::to_string(k - 1) + " x; } S" + std::to_string(k)
            + ";\n";
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {records + "const S99999 v;\nint after;\n", MAX_TYPE_DEPTH},
        {"int " + repeated("a", "[1]", 200000) + ";\nint after;\n", 1},
        {"typedef int " + repeated("A", "[1]", 600) + ";\ntypedef A " + repeated("B", "[1]", 600)
             + ";\ntypedef B C[2];\nB b;\nvoid f(B p) { }\nint after;\n",
         2},
        {"struct { int " + repeated("f", "[1]", 100000) + "; int g; } s;\nint after;\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TimedAutomataSystem fresh;
        ErrorCollector collected;
        SystemBuilder reader(&fresh);
        reader.useErrorCollector(&collected);
        parseKPLBuffer(c.text.c_str(), &reader, &collected, true, PART_DECLARATIONS);
        ASSERT_EQ(collected.getErrors().size(), 1u);
        EXPECT_EQ(collected.getErrors().front().message, "Type nested too deeply");
        EXPECT_EQ(collected.getErrors().front().first_line, c.line);
        symbol_t after;
        EXPECT_TRUE(fresh.getGlobals().frame.lookup("after", after));
        EXPECT_EQ(reader.getExpressions().size(), 0);
    }
}

// Just within the bound a model loads and passes the type checker, the
// constant interpreter and the range analysis, whose walks recurse.
TEST_F(SystemBuilderParsedTest, ExpressionsJustWithinTheBoundAreLoadedAndChecked)
{
    // A chain of n links over leaves of depth d is n + d deep.
    const int links = MAX_EXPRESSION_DEPTH - 1;
    // With MAX_EXPRESSION_DEPTH − 1 links over leaves of depth 1, the sum is exactly
    // MAX_EXPRESSION_DEPTH deep, as asserted below.
    const std::string sum = repeated("1", " + 1", links);
    const std::string text = "const int N = " + sum + ";\n"
        "int[0, N] v = " + repeated("N", " - 1", links) + ";\n"
        "int a[N];\n"
        "clock x;\n"
        "int f(int p) { return " + repeated("p", " - p", links) + "; }\n"
        "process P() { state A { x <= N }; init A;\n"
        "  trans A -> A { guard " + repeated("x > 0", " && x < N", links - 1) + "; "
        "assign v = " + repeated("f(v)", " % N", links - 2) + "; }; }\n"
        "system P;\n";
    TimedAutomataSystem loaded;
    ErrorCollector collected;
    // true means the whole model loaded. Each collected error is also reported, so a failure shows
    // its message.
    EXPECT_TRUE(loadKPLBuffer(text.c_str(), &collected, &loaded, true));
    for (const VEKT::error_t& error : collected.getErrors())
        ADD_FAILURE() << error.message;
    const auto* constant =
        static_cast<variable_t*>(find(loaded.getGlobals().frame, "N").getUserData());
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->initialiser.getDepth(), MAX_EXPRESSION_DEPTH);
    EXPECT_EQ(constant->initialiser.toString(), sum);
}

TEST_F(SystemBuilderParsedTest, TypesJustWithinTheBoundAreLoadedAndChecked)
{
    // S0 is two levels deep, each record around it one more.
    const int records = MAX_TYPE_DEPTH - 1;
    // S_k is k + 2 deep, so the last record, S_{MAX_TYPE_DEPTH − 2}, sits exactly at the bound.
    std::string text = "typedef struct { int x; } S0;\n";
    for (int k = 1; k < records; ++k)
        text += "typedef struct { S" + std::to_string(k - 1) + " x; bool b; } S"
            + std::to_string(k) + ";\n";
    const std::string last = "S" + std::to_string(records - 1);
    text += last + " v;\n" + last + " w;\n"
        "typedef int A" + repeated("", "[1]", MAX_TYPE_DEPTH / 2 - 1) + ";\n"
        "A a" + repeated("", "[1]", MAX_TYPE_DEPTH / 2 - 1) + ";\n"
        "void f() { v = w; a" + repeated("", "[0]", MAX_TYPE_DEPTH - 2) + " = 1; }\n"
        "process P() { state L; init L; trans L -> L { assign f(); }; }\n"
        "system P;\n";
    TimedAutomataSystem loaded;
    ErrorCollector collected;
    EXPECT_TRUE(loadKPLBuffer(text.c_str(), &collected, &loaded, true));
    for (const VEKT::error_t& error : collected.getErrors())
        ADD_FAILURE() << error.message;
    EXPECT_EQ(find(loaded.getGlobals().frame, "v").getType().getDepth(), MAX_TYPE_DEPTH);
    EXPECT_EQ(find(loaded.getGlobals().frame, "a").getType().getDepth(), MAX_TYPE_DEPTH - 1);
}

} // namespace
