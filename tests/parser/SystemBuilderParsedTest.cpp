// The builder's fault paths as the textual parser drives them.
#include "SystemBuilderFixture.h"

#include "parser/Parser.h"
#include "parser/Statement.h"
#include "parser/TextParser.h"
#include "parser/XMLReader.h"

#include <iterator>

namespace {

using namespace VEKT;

class SystemBuilderParsedTest : public SystemBuilderTest {
protected:
    int parse(const char* text, int part = PART_MODEL)
    {
        return parseKPLBuffer(text, &builder, &errors, true, part);
    }

    function_t& functionNamed(const char* name)
    {
        return *static_cast<function_t*>(global(name).getUserData());
    }
};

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
    parse("void f() { { { int x = ; } { int y = ; } } }\n", PART_DECLARATIONS);
    EXPECT_FALSE(errors.getErrors().empty());
    errors.clear();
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
    EXPECT_EQ(messages(), std::vector<std::string>{"No such location (destination)"});
    const template_t& templ = system.getTemplates().front();
    ASSERT_EQ(templ.transitions.size(), 1u);
    EXPECT_TRUE(templ.transitions.front().sync.empty());
    EXPECT_EQ(templ.transitions.front().guard.toString(), "1");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

TEST_F(SystemBuilderParsedTest, EdgeLabelsOfAnXmlLocationReachNoEdge)
{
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
    EXPECT_EQ(edge.guard.toString(), "1");
    EXPECT_TRUE(edge.sync.empty());
    EXPECT_EQ(edge.assignment.toString(), "1");
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

} // namespace
