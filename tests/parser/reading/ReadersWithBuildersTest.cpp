/*
 * Reads whole models into a TimedAutomataSystem through a SystemBuilder, using the XML reader and
 * the text reader in both syntaxes. It then checks the built system rather than single builder
 * calls. messages flattens the collected errors with their xpath. shape renders each template's
 * locations and edges, with their non-empty labels, as one comparable line. Each test scopes its
 * SystemBuilder in an inner block, so the builder is destroyed before the system and errors are
 * examined.
 */
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Parser.h"
#include "parser/building/SystemBuilder.h"
#include "parser/reading/TextParser.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/reading/XMLReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VEKT::ErrorCollector;
using VEKT::SystemBuilder;
using VEKT::TimedAutomataSystem;

// Joins messages with " | ", each followed by " @" and its xpath. Line and column are left out
// here; the last test reads those fields directly.
std::string messages(const ErrorCollector& errors)
{
    std::string text;
    for (const VEKT::error_t& error : errors.getErrors()) {
        if (!text.empty())
            text += " | ";
        text += error.message;
        text += " @";
        text += error.xpath;
    }
    return text;
}

void append(std::string& text, const char* open, const VEKT::expression_t& expression, const char* close)
{
    // An empty expression adds nothing, not even its brackets, so a missing label leaves no trace.
    // A location with no invariant shows as its bare name, like "_b".
    if (expression.empty())
        return;
    text += open;
    text += expression.toString();
    text += close;
}

// "T: l0{invariant} l1 ...; s->t[guard]<sync>(assignment) ..." per template.
std::string shape(const TimedAutomataSystem& system)
{
    std::string text;
    // Templates are separated by " / ". Locations follow the template name and ':', and edges
    // follow ';'.
    for (const VEKT::template_t& templ : system.getTemplates()) {
        if (!text.empty())
            text += " / ";
        text += templ.symbol.getName();
        text += ":";
        for (const VEKT::location_t& location : templ.locations) {
            text += ' ';
            text += location.symbol.getName();
            append(text, "{", location.invariant, "}");
        }
        text += ";";
        for (const VEKT::transition_t& edge : templ.transitions) {
            text += ' ';
            // Each edge's source and target are dereferenced to get location names, so both must
            // be set on every edge of the built system.
            text += edge.source->symbol.getName();
            text += "->";
            text += edge.target->symbol.getName();
            append(text, "[", edge.guard, "]");
            append(text, "<", edge.sync, ">");
            append(text, "(", edge.assignment, ")");
        }
    }
    return text;
}

TEST(ReadersWithBuilders, XmlDocument)
{
    TimedAutomataSystem system;
    ErrorCollector errors;
    {
        SystemBuilder builder(&system);
        // Expects a return of 0 and, further down, no collected errors for a complete document
        // with one template, two locations and one edge.
        EXPECT_EQ(VEKT::parseXMLBuffer(
                      "<nta><declaration>clock x; chan c; int v;</declaration>"
                      "<template><name>P</name>"
                      "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 3</label>"
                      "<label kind=\"guard\">v == 1</label></location>"
                      "<location id=\"b\"/><init ref=\"a\"/>"
                      "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &gt; 1</label>"
                      "<label kind=\"synchronisation\">c!</label><label kind=\"assignment\">v = 1</label>"
                      "</transition></template>"
                      "<system>system P;</system></nta>",
                      &builder, &errors, true),
                  0);
    }
    EXPECT_EQ(messages(errors), "");
    // Location a, which has a name element, shows as "A". Location b, which has none, shows as
    // "_b", derived from its id. The escaped "&lt;=" comes out as "<=". The guard label placed on
    // location A cannot appear, since shape prints only invariants for locations.
    EXPECT_EQ(shape(system), "P: A{x <= 3} _b; A->_b[x > 1]<c!>(v = 1)");
    // The single process comes from "system P;".
    EXPECT_EQ(system.getProcesses().size(), 1u);
}

TEST(ReadersWithBuilders, ProcessInsideATemplateDeclarationKeepsTheTemplate)
{
    TimedAutomataSystem system;
    ErrorCollector errors;
    {
        SystemBuilder builder(&system);
        VEKT::parseXMLBuffer("<nta><template><name>P</name>"
                             "<declaration>process Q() { state q; init q; }</declaration>"
                             "<location id=\"a\"/><location id=\"b\"/><init ref=\"a\"/>"
                             "<transition><source ref=\"a\"/><target ref=\"b\"/></transition></template>"
                             "<system>system P;</system></nta>",
                             &builder, &errors, true);
    }
    // Whatever the builder says about the nested process, P keeps its own
    // locations and edge.
    std::string built = shape(system);
    // A substring match lets the shape contain other templates, for example one built from the
    // nested process, before or after P's part.
    EXPECT_NE(built.find("P: _a _b; _a->_b"), std::string::npos) << built;
}

TEST(ReadersWithBuilders, ModelTextInBothSyntaxes)
{
    const char* newModel =
        "clock x; int v;\n"
        "process P() {\n"
        "  state a { x <= 5 }, b;\n"
        "  init a;\n"
        "  trans a -> b { guard x > 1; assign v = 2; }, -> a {};\n"
        "}\n"
        "system P;";
    // Uses forms that only the old syntax accepts: const without a type, ':=' assignment, and
    // comma-separated conditions in the invariant and guard.
    const char* oldModel =
        "clock x; int v; const N 5;\n"
        "process P {\n"
        "  state a { x <= N, v < 3 }, b;\n"
        "  init a;\n"
        "  trans a -> b { guard x > 1, v == 0; assign v := 2; }, -> a {};\n"
        "}\n"
        "system P;";
    struct Case {
        const char* text;
        bool newSyntax;
        const char* shape;
    };
    // In the old syntax, comma lists come out joined by "&&" and ':=' as '=', so the two shapes
    // differ only where the texts do. "-> a {}" reuses the previous source, giving a->a. Its
    // "[1](1)" shows that the builder stores a non-empty guard and assignment even when none is
    // written, since append skips empty ones.
    const Case cases[] = {
        {newModel, true, "P: a{x <= 5} b; a->b[x > 1](v = 2) a->a[1](1)"},
        {oldModel, false, "P: a{x <= N && v < 3} b; a->b[x > 1 && v == 0](v = 2) a->a[1](1)"},
    };
    for (const Case& c : cases) {
        TimedAutomataSystem system;
        ErrorCollector errors;
        {
            SystemBuilder builder(&system);
            // PART_MODEL reads declarations, templates and the system line in one call, and
            // newSyntax chooses the grammar for the same builder.
            EXPECT_EQ(VEKT::parseKPLBuffer(c.text, &builder, &errors, c.newSyntax, VEKT::PART_MODEL), 0);
        }
        EXPECT_EQ(messages(errors), "") << c.text;
        EXPECT_EQ(shape(system), c.shape) << c.text;
    }
}

TEST(ReadersWithBuilders, BuilderErrorsArriveWithTheirPositions)
{
    TimedAutomataSystem system;
    ErrorCollector errors;
    {
        SystemBuilder builder(&system);
        VEKT::parseKPLBuffer("int a;\nint a;", &builder, &errors, true, VEKT::PART_DECLARATIONS);
    }
    ASSERT_EQ(errors.getErrors().size(), 1u);
    const VEKT::error_t& error = errors.getErrors()[0];
    EXPECT_EQ(error.first_line, 2);
    EXPECT_EQ(error.first_column, 5);
    EXPECT_EQ(error.last_column, 6);
    EXPECT_NE(error.message.find('a'), std::string::npos) << error.message;
}

} // namespace
