// The builder's fault paths as the textual parser drives them.
#include "SystemBuilderFixture.h"

#include "parser/ExpressionBuilder.h"
#include "parser/Load.h"
#include "parser/Parser.h"
#include "parser/Statement.h"
#include "parser/TextParser.h"
#include "parser/XMLReader.h"

#include <iterator>
#include <string>

namespace {

using namespace VEKT;

// `first`, then `count` times `link`: "1" and " + 1" make a sum of
// count + 1 terms, "a" and "[0]" a chain of subscripts.
std::string repeated(const std::string& first, const std::string& link, int count)
{
    // Reserving the exact final length avoids repeated reallocation for chains of hundreds of
    // thousands of links; repeated("1", " + 1", 2) gives "1 + 1 + 1".
    std::string text = first;
    text.reserve(first.size() + link.size() * static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        text += link;
    return text;
}

class SystemBuilderParsedTest : public SystemBuilderTest {
protected:
    // Parses into the fixture's builder and error collector; part selects which grammar entry is
    // read, the whole model by default.
    int parse(const char* text, int part = PART_MODEL)
    {
        return parseKPLBuffer(text, &builder, &errors, true, part);
    }

    function_t& functionNamed(const char* name)
    {
        // Assumes the global names a function; the symbol's user data is cast to function_t
        // without a check.
        return *static_cast<function_t*>(global(name).getUserData());
    }
};

// x() calls a variable and g(1, y = 2) passes one argument more than g takes; neither is reported.
// The assignment inside the surplus argument is still recorded as a change of f, and calling the
// parameter p records nothing.
TEST_F(SystemBuilderParsedTest, CallsOfNonFunctionsAndSurplusArgumentsChangeNothing)
{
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

TEST_F(SystemBuilderParsedTest, BlocksLeftOpenBySyntaxErrorsDoNotBreakTheScope)
{
    // Both blocks break inside their initialisers; the builder's block state must still be left
    // balanced for the next parse.
    parse("void f() { { { int x = ; } { int y = ; } } }\n", PART_DECLARATIONS);
    EXPECT_FALSE(errors.getErrors().empty());
    errors.clear();
    // If the broken blocks had left a scope open, "after" would not land among the globals.
    parse("int after = 1;\n", PART_DECLARATIONS);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(global("after").empty());
    EXPECT_FALSE(global("f").empty());
}

TEST_F(SystemBuilderParsedTest, MissingElseBranchIsAnEmptyStatement)
{
    parse("int c;\n"
          "void f() { if (c) ; else }\n"
          "int after;\n", PART_DECLARATIONS);
    // The error comes from the missing else branch.
    EXPECT_FALSE(errors.getErrors().empty());
    EXPECT_FALSE(global("after").empty());
    BlockStatement* body = functionNamed("f").body;
    ASSERT_NE(body, nullptr);
    // The body keeps exactly one statement, the if, with the missing else filled by an empty
    // statement so falseCase is not null.
    ASSERT_EQ(std::distance(body->begin(), body->end()), 1);
    auto* choice = dynamic_cast<IfStatement*>(*body->begin());
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(choice->trueCase, nullptr);
    EXPECT_NE(choice->falseCase, nullptr);
}

TEST_F(SystemBuilderParsedTest, BrokenArgumentListKeepsTheInitialiserOfItsVariable)
{
    // The empty argument in f(1,) breaks y's initialiser, but the declarations after it are still
    // read in full.
    parse("int f(int a, int b) { return a; }\n"
          "int y = 1 + f(1,);\n"
          "int z = 3;\n", PART_DECLARATIONS);
    EXPECT_FALSE(errors.getErrors().empty());
    const auto* z = static_cast<variable_t*>(global("z").getUserData());
    ASSERT_NE(z, nullptr);
    // The fragments of y's broken call must not reach z's initialiser.
    EXPECT_EQ(z->initialiser.toString(), "3");
}

TEST_F(SystemBuilderParsedTest, TypedefArraysAndConstantFields)
{
    parse("typedef int A[2];\n"
          "A a;\n"
          "const A c = { 1, 2 };\n"
          "struct { const int k; } s;\n"
          "int after;\n", PART_DECLARATIONS);
    // The constant field is the only error reported; s is still declared.
    EXPECT_EQ(messages(), std::vector<std::string>{"Constant fields not allowed in struct"});
    // Without an explicit range an int element gets the bounds -32767..32767.
    EXPECT_EQ(bounds(global("a").getType().getSub()), std::make_pair(-32767, 32767));
    EXPECT_TRUE(global("c").getType().getSub().hasPrefix(type_t::CONSTANT));
    EXPECT_FALSE(global("s").empty());
    EXPECT_EQ(bounds(global("after").getType()), std::make_pair(-32767, 32767));
}

TEST_F(SystemBuilderParsedTest, FailingEdgeKeepsItsSynchronisation)
{
    parse("chan c;\n"
          "process P() {\n"
          "  state A, B;\n"
          "  init A;\n"
          "  trans A -> X { sync c!; }, A -> B { };\n"
          "}\n"
          "system P;\n");
    // The edge to the undeclared location X is dropped along with its sync; A -> B is the only
    // edge kept.
    EXPECT_EQ(messages(), std::vector<std::string>{"No such location (destination)"});
    const template_t& templ = system.getTemplates().front();
    ASSERT_EQ(templ.transitions.size(), 1u);
    // A -> B has no sync of its own, so c! must not carry over from the failed edge.
    EXPECT_TRUE(templ.transitions.front().sync.empty());
    // With no guard written the edge's guard reads "1", and the expression stack is left empty.
    EXPECT_EQ(templ.transitions.front().guard.toString(), "1");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

TEST_F(SystemBuilderParsedTest, EdgeLabelsOfAnXmlLocationReachNoEdge)
{
    // Guard, synchronisation and assignment labels are placed on a location, where only the
    // invariant belongs.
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
    // The invariant is the one label that reaches the location.
    EXPECT_EQ(templ.locations.front().invariant.toString(), "x <= 3");
    ASSERT_EQ(templ.transitions.size(), 1u);
    const transition_t& edge = templ.transitions.front();
    EXPECT_EQ(edge.guard.toString(), "1");
    EXPECT_TRUE(edge.sync.empty());
    // The edge keeps its defaults: guard and assignment "1" and no sync, so the labels of location
    // a were not attached to it.
    EXPECT_EQ(edge.assignment.toString(), "1");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

// A left-nested chain stays shallow on the parser's stack however long it
// is; the builder refuses it once it nests too deeply, with one message at
// the rule's position, and the rest of the text is still read.
TEST_F(SystemBuilderParsedTest, DeeplyNestedExpressionsGiveOneErrorAndParsingGoesOn)
{
    // 500000 terms exceed the depth bound many times over; each case is built and parsed in its
    // own system and collector so its messages are counted alone.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TimedAutomataSystem fresh;
        ErrorCollector collected;
        SystemBuilder reader(&fresh);
        reader.useErrorCollector(&collected);
        // Each case's text puts the deep expression on the line given in line, which the error's
        // first_line must match.
        parseKPLBuffer(c.text.c_str(), &reader, &collected, true, c.part);
        ASSERT_EQ(collected.getErrors().size(), 1u);
        const VEKT::error_t& error = collected.getErrors().front();
        EXPECT_EQ(error.message, "Expression nested too deeply");
        EXPECT_EQ(error.first_line, c.line);
        symbol_t after;
        // The declaration after the refused expression must still be read.
        EXPECT_TRUE(fresh.getGlobals().frame.lookup("after", after));
        EXPECT_EQ(reader.getExpressions().size(), 0);
    }
}

TEST_F(SystemBuilderParsedTest, DeeplyNestedXmlGuardGivesOneError)
{
    // 400000 terms joined by || in an XML guard label exceed the bound; only one message may
    // result.
    parseXMLBuffer("<nta><declaration>int v;</declaration>"
                   "<template><name>P</name>"
                   "<location id=\"a\"><name>A</name></location><init ref=\"a\"/>"
                   "<transition><source ref=\"a\"/><target ref=\"a\"/>"
                   "<label kind=\"guard\">" + repeated("v", " || v", 400000) + "</label>"
                   "</transition></template><system>system P;</system></nta>",
                   &builder, &errors, true);
    EXPECT_EQ(messages(), std::vector<std::string>{"Expression nested too deeply"});
    const template_t& templ = system.getTemplates().front();
    // The edge stays in the template although its guard was refused.
    EXPECT_EQ(templ.transitions.size(), 1u);
}

// Just within the bound a model loads and passes the type checker, the
// constant interpreter and the range analysis, whose walks recurse.
TEST_F(SystemBuilderParsedTest, ExpressionsJustWithinTheBoundAreLoadedAndChecked)
{
    // A chain of n links over leaves of depth d is n + d deep.
    const int links = MAX_EXPRESSION_DEPTH - 1;
    // Leaves of depth 1 give MAX_EXPRESSION_DEPTH - 1 + 1, exactly the bound. The guard's leaves
    // "x > 0" are 2 deep with one link fewer, and each assignment leaf f(v) is 2 deep with two
    // links fewer, one being taken by the assignment node.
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
    // loadKPLBuffer also runs the later checks, so every error is listed by its message below.
    EXPECT_TRUE(loadKPLBuffer(text.c_str(), &collected, &loaded, true));
    for (const VEKT::error_t& error : collected.getErrors())
        ADD_FAILURE() << error.message;
    const auto* constant =
        static_cast<variable_t*>(find(loaded.getGlobals().frame, "N").getUserData());
    ASSERT_NE(constant, nullptr);
    // N's initialiser is exactly at the bound and prints back as the text that was parsed.
    EXPECT_EQ(constant->initialiser.getDepth(), MAX_EXPRESSION_DEPTH);
    EXPECT_EQ(constant->initialiser.toString(), sum);
}

} // namespace
