/*
 * Exercises the XML model reader end to end. Each test feeds a document, given as a string or as a
 * temporary file, to parseXMLBuffer or parseXMLFile with a RecordingBuilder and an ErrorCollector.
 * It then compares the return code, the recorded builder calls and the rendered errors with exact
 * strings. The load helper bundles these three outcomes in a Loaded value, and describe renders
 * each error as its message, its element path and, when known, a line.column span. Cases cover a
 * full model, errors inside text fragments, structural faults, libxml2 errors, and documents
 * refused before any call; a few also capture standard output and error to check that nothing is
 * printed.
 */
#include "parser/reading/AttributeScanner.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/reading/XMLReader.h"

#include "tests/parser/reading/EntityBomb.h"
#include "tests/parser/reading/RecordingBuilder.h"
#include "tests/parser/reading/TemporaryFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using testing_xml::TemporaryFile;

// Outcome of one parse: the reader's return code, which these tests expect to be 0 when the walk
// finishes and -1 when the document is refused, the builder's recorded calls, and the errors
// rendered by describe.
struct Loaded {
    int result;
    std::string calls;
    std::string errors;
};

// Renders every collected error as "message @xpath", followed by
// "firstLine.firstColumn-lastLine.lastColumn" when the error has a position, with " | " between
// records; an empty collector gives an empty string.
std::string describe(const VEKT::ErrorCollector& errors)
{
    std::string text;
    for (const VEKT::error_t& error : errors.getErrors()) {
        // The separator goes only before the second and later records, tested by whether anything
        // has been written yet.
        text += (text.empty() ? "" : " | ") + error.message + " @" + error.xpath;
        // A first_line of -1 marks an error without a position, so the span is left out: a refused
        // document reads "Entity declarations are not allowed @" with nothing after the empty
        // path.
        if (error.first_line != -1) {
            text += " " + std::to_string(error.first_line) + "." + std::to_string(error.first_column) + "-"
                    + std::to_string(error.last_line) + "." + std::to_string(error.last_column);
        }
    }
    return text;
}

// Parses document as a buffer with a fresh collector and, unless the caller passes its own
// builder, a local one; newSyntax defaults to true, which the name tests show decides which words
// count as keywords.
Loaded load(const std::string& document, bool newSyntax = true, RecordingBuilder* builder = nullptr)
{
    RecordingBuilder own;
    // A caller's builder lets a test set failOn beforehand; either way the calls are read back
    // from the builder that was actually used.
    RecordingBuilder& used = builder != nullptr ? *builder : own;
    VEKT::ErrorCollector errors;
    int result = VEKT::parseXMLBuffer(document, &used, &errors, newSyntax);
    return Loaded{result, used.joined(), describe(errors)};
}

// A document with one template made of `body` and the system line P.
std::string withTemplate(const std::string& body)
{
    // The template has no name unless body gives one, and the tests then expect
    // beginTemplate(_,0); the system line names P whatever the template is called, and no error is
    // expected from that.
    return "<nta><template>" + body + "</template><system>system P;</system></nta>";
}

// The expected calls trace the walk's order: global declarations; then, per template, its
// parameters before beginTemplate, its declaration, each location with its invariant pushed first,
// the init, the edges and endTemplate; then instantiations and the system, with finishModel last.
TEST(XMLReader, WalksTheWholeDocument)
{
    Loaded loaded = load(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE nta PUBLIC '-//Vakoru//DTD model//EN' 'http://127.0.0.1:9/model.dtd'>\n"
        "<!-- a model -->\n"
        "<nta>\n"
        "  <declaration>clock x; chan c;</declaration>\n"
        "  <template>\n"
        "    <name x=\"1\"> P </name>\n"
        "    <parameter>int a</parameter>\n"
        "    <declaration>int v;</declaration>\n"
        "    <location id=\"id0\" x=\"5\"><name>A</name><label kind=\"invariant\">x &lt;= 3</label></location>\n"
        "    <location id=\"id1\"><urgent/><committed/></location>\n"
        "    <location id=\"id2\"><name>C</name><urgent/></location>\n"
        "    <init ref=\"id0\"/>\n"
        "    <transition>\n"
        "      <source ref=\"id0\"/><target ref=\"id1\"/>\n"
        "      <label kind=\"guard\">x &gt; 1</label>\n"
        "      <label kind=\"synchronisation\">c!</label>\n"
        "      <label kind=\"assignment\"><![CDATA[v = 1]]></label>\n"
        "      <label kind=\"comments\">anything</label>\n"
        "      <nail x=\"1\" y=\"2\"/><nail x=\"3\" y=\"4\"></nail>\n"
        "    </transition>\n"
        "    <transition><source ref=\"id1\"/><target ref=\"id2\"/></transition>\n"
        "  </template>\n"
        "  <template><name>Q</name><location id=\"q\"/><init ref=\"q\"/></template>\n"
        "  <instantiation>R = P(1);</instantiation>\n"
        "  <system>system R, Q;</system>\n"
        "  <template>never read</template>\n"
        "</nta>\n");
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.errors, "");
    // A location without a name is known by "_" plus its id, as _id1, and a named one by its name,
    // in edges and the init too. id1 lists urgent before committed, yet markCommitted comes first.
    // Comments labels, nails and the template after system add no call. P, with one parameter, is
    // begun with 1 and Q with 0.
    EXPECT_EQ(loaded.calls,
              "pushNamedType(0,clock,0) addVariableDecl(x,0,0) endVariableDecl() "
              "pushNamedType(0,chan,0) addVariableDecl(c,0,0) endVariableDecl() "
              "pushNamedType(0,int,0) addParameterDecl(a,0,0) endParameterDecl() beginTemplate(P,1) "
              "pushNamedType(0,int,0) addVariableDecl(v,0,0) endVariableDecl() "
              "pushIdentifier(x) pushNumber(3) pushBinary(21) addLocationDecl(A,1) "
              "addLocationDecl(_id1,0) markCommitted(_id1) markUrgent(_id1) "
              "addLocationDecl(C,0) markUrgent(C) setInitialLocation(A) "
              "pushIdentifier(x) pushNumber(1) pushBinary(25) setGuard() pushIdentifier(c) setSync(1) "
              "pushIdentifier(v) pushNumber(1) pushAssignment(40) setAssignment() addTransitionDecl(A,_id1) "
              "addTransitionDecl(_id1,C) endTemplate() "
              "beginTemplate(Q,0) addLocationDecl(_q,0) setInitialLocation(_q) endTemplate() "
              "beginInstance(R,P) pushNumber(1) addArgument(0) endInstance(R,P,1) "
              "addSystemProcess(R) addSystemProcess(Q) finishModel()");
}

TEST(XMLReader, ErrorsCarryTheElementPathAndTheFragmentPosition)
{
    Loaded loaded = load(
        "<nta><declaration>int a;\n  int b c;</declaration>"
        "<template><name>P</name>"
        "<location id=\"a\"/>"
        "<location id=\"b\"><label kind=\"invariant\">x &lt; 1</label>"
        "<label kind=\"invariant\">x y</label></location>"
        "<init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x</label>"
        "<label kind=\"assignment\">x := </label></transition>"
        "</template>"
        "<template><name>Q</name><location id=\"c\"/><init ref=\"c\"/>"
        "<transition><source ref=\"c\"/><target ref=\"c\"/><nail/><nail/></transition>"
        "<transition><source ref=\"c\"/><target ref=\"c\"/><label kind=\"synchronisation\">c</label>"
        "</transition></template>"
        "<system>system P Q;</system></nta>");
    // Errors inside fragments do not refuse the document: the walk reports them and still returns
    // 0.
    EXPECT_EQ(loaded.result, 0);
    // A synchronisation without '!' or '?' yields two records at one span: the parser's syntax
    // error and the reader's own message. Nails without coordinates and a guard holding a bare
    // identifier raise nothing.
    EXPECT_EQ(loaded.errors,
              "syntax error, unexpected T_ID, expecting ';' or ',' @/nta/declaration 2.9-2.10"
              " | syntax error, unexpected T_ID, expecting $end @/nta/template[1]/location[2]/label[2] 1.3-1.4"
              " | syntax error, unexpected $end @/nta/template[1]/transition[1]/label[2] 1.5-1.6"
              " | syntax error, unexpected $end @/nta/template[2]/transition[2]/label[1] 1.1-1.2"
              " | '!' or '?' expected @/nta/template[2]/transition[2]/label[1] 1.1-1.2"
              " | syntax error, unexpected T_ID, expecting ';' or ',' @/nta/system 1.10-1.11"
              " | ';' expected @/nta/system 1.10-1.11");
    // The failed second invariant leaves the location without one.
    EXPECT_NE(loaded.calls.find("addLocationDecl(_b,0)"), std::string::npos);
}

// Each case puts one template name through the reader; a refused name leaves the template begun as
// "_", with an error at the name's path.
TEST(XMLReader, NamesOfTemplatesAndLocations)
{
    struct Case {
        const char* name;
        bool newSyntax;
        const char* begun;
        const char* errors;
    };
    // Keywords are refused only with the new syntax, except deadlock, which the old syntax refuses
    // too. int, # and $ pass, while a leading digit, an inner blank or a hyphen makes the
    // identifier invalid, and surrounding whitespace is trimmed. A name holding only a comment or
    // blanks counts as no name, without error.
    const Case cases[] = {
        {"int", true, "beginTemplate(int,0)", ""},
        {"  P\n ", true, "beginTemplate(P,0)", ""},
        {"a#1$", true, "beginTemplate(a#1$,0)", ""},
        {"while", true, "beginTemplate(_,0)", "Keywords are not allowed here @/nta/template[1]/name"},
        {"while", false, "beginTemplate(while,0)", ""},
        {"deadlock", false, "beginTemplate(_,0)", "Keywords are not allowed here @/nta/template[1]/name"},
        {"1abc", true, "beginTemplate(_,0)", "Invalid identifier @/nta/template[1]/name"},
        {"a b", true, "beginTemplate(_,0)", "Invalid identifier @/nta/template[1]/name"},
        {"a-b", true, "beginTemplate(_,0)", "Invalid identifier @/nta/template[1]/name"},
        {"<!-- none -->", true, "beginTemplate(_,0)", ""},
        {"   ", true, "beginTemplate(_,0)", ""},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(withTemplate(std::string("<name>") + c.name
                                          + "</name><location id=\"s\"/><init ref=\"s\"/>"),
                             c.newSyntax);
        // Only the first recorded call, up to the first space, is compared, since the rest of each
        // load is the same.
        EXPECT_EQ(loaded.calls.substr(0, loaded.calls.find(' ')), c.begun) << c.name;
        EXPECT_EQ(loaded.errors, c.errors) << c.name;
    }

    // A location's name is trimmed; without one it is "_" plus its id, or just "_" when there is
    // no id either. A keyword name such as init falls back to the id form, _k, with an error at
    // that name.
    Loaded locations = load(withTemplate(
        "<location id=\"id7\"/><location><name> L </name></location><location/>"
        "<location id=\"k\"><name>init</name></location><init ref=\"id7\"/>"));
    EXPECT_EQ(locations.calls, "beginTemplate(_,0) addLocationDecl(_id7,0) addLocationDecl(L,0) "
                               "addLocationDecl(_,0) addLocationDecl(_k,0) setInitialLocation(_id7) endTemplate() "
                               "addSystemProcess(P) finishModel()");
    EXPECT_EQ(locations.errors, "Keywords are not allowed here @/nta/template[1]/location[4]/name");
}

TEST(XMLReader, LabelsAreParsedWhereverTheyStand)
{
    // Every label of the four kinds is parsed, in a location or on an edge,
    // so that its errors are reported; the others are passed over.
    Loaded loaded = load(withTemplate(
        "<location id=\"a\"><label kind=\"invariant\">x &lt; 2</label><label kind=\"guard\">g</label>"
        "<label kind=\"synchronisation\">c!</label><label kind=\"assignment\">y = 1</label>"
        "<label>no kind</label><label kind=\"comments\">note</label></location>"
        "<location id=\"b\"><label kind=\"comments\">only a comment</label></location>"
        "<init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"invariant\">z</label>"
        "<label kind=\"guard\">x &gt; 0</label></transition>"));
    EXPECT_EQ(loaded.errors, "");
    // Labels in a location are set before that location is declared, guard, sync and assignment
    // included, and only the invariant raises the flag in addLocationDecl(_a,1). On the edge the
    // invariant z is pushed but set nowhere, while the guard is set before addTransitionDecl.
    EXPECT_EQ(loaded.calls, "beginTemplate(_,0) pushIdentifier(x) pushNumber(2) pushBinary(20) "
                            "pushIdentifier(g) setGuard() pushIdentifier(c) setSync(1) "
                            "pushIdentifier(y) pushNumber(1) pushAssignment(40) setAssignment() "
                            "addLocationDecl(_a,1) addLocationDecl(_b,0) setInitialLocation(_a) "
                            "pushIdentifier(z) pushIdentifier(x) pushNumber(0) pushBinary(25) setGuard() "
                            "addTransitionDecl(_a,_b) endTemplate() addSystemProcess(P) finishModel()");

    // Each broken label reports at its own label index, and a failed label does not stop the
    // labels after it in the same location.
    Loaded broken = load(withTemplate(
        "<location id=\"a\"><label kind=\"guard\">x &gt;</label><label kind=\"synchronisation\">c</label>"
        "<label kind=\"assignment\">y = </label><label kind=\"invariant\">x &lt; 2</label></location>"
        "<init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"invariant\">(</label></transition>"));
    EXPECT_EQ(broken.errors,
              "syntax error, unexpected $end @/nta/template[1]/location[1]/label[1] 1.3-1.4"
              " | syntax error, unexpected $end @/nta/template[1]/location[1]/label[2] 1.1-1.2"
              " | '!' or '?' expected @/nta/template[1]/location[1]/label[2] 1.1-1.2"
              " | syntax error, unexpected $end @/nta/template[1]/location[1]/label[3] 1.4-1.5"
              " | syntax error, unexpected $end @/nta/template[1]/transition[1]/label[1] 1.1-1.2");
    // The invariant after the broken edge labels is still the location's.
    EXPECT_NE(broken.calls.find("addLocationDecl(_a,1)"), std::string::npos) << broken.calls;
}

TEST(XMLReader, TextLeftUnreadIsAnError)
{
    // The first piece of an element's text is its text, as before; text
    // that a comment or a processing instruction cuts off is reported at
    // the element, never dropped silently.
    struct Case {
        const char* body;
        const char* calls;
        const char* errors;
    };
    // In the first case the piece read is the text before the comment, so i is declared, the span
    // starts at 1.1, and the j after the comment never reaches the builder. With the comment
    // first, nothing is declared and the error carries no span.
    const Case cases[] = {
        {"<declaration>int i; <!-- note --> int j;</declaration>",
         "pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl()",
         "Text after a comment is not read @/nta/declaration 1.1-1.7"},
        {"<declaration><!-- note -->int j;</declaration>", "", "Text after a comment is not read @/nta/declaration"},
        {"<declaration>\n  <!-- note -->\n  int j;</declaration>", "",
         "Text after a comment is not read @/nta/declaration"},
        {"<declaration>int i;<?note x?>int j;</declaration>",
         "pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl()",
         "Text after a processing instruction is not read @/nta/declaration 1.1-1.7"},
        // Nothing is lost: a comment or blanks after the text, a comment
        // alone, predefined entities and character references, CDATA next
        // to text.
        {"<declaration>int i; <!-- note -->\n <?x?> </declaration>",
         "pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl()", ""},
        {"<declaration><!-- int i; --></declaration>", "", ""},
        {"<declaration>const int i = 1 &lt; &#50;<![CDATA[ && 1;]]></declaration>",
         "pushNamedType(1,int,0) pushNumber(1) pushNumber(2) pushBinary(20) pushNumber(1) pushBinary(10) "
         "addVariableDecl(i,0,1) endVariableDecl()",
         ""},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(std::string("<nta>") + c.body + "<system>system P;</system></nta>");
        EXPECT_EQ(loaded.result, 0) << c.body;
        std::string expected = c.calls;
        // A space joins the case's calls to the shared tail only when the case expects some calls,
        // so an empty case compares against the tail alone.
        expected += expected.empty() ? "" : " ";
        EXPECT_EQ(loaded.calls, expected + "addSystemProcess(P) finishModel()") << c.body;
        EXPECT_EQ(loaded.errors, c.errors) << c.body;
    }

    // Every element whose text is read is checked, a label only when its
    // kind is read.
    Loaded elements = load(
        "<nta><template><name>P<!-- c -->Q</name><parameter><!-- c -->int a</parameter>"
        "<location id=\"a\"><label kind=\"guard\"><!-- c -->a &gt; 1</label>"
        "<label kind=\"comments\">a<!-- c -->b</label></location><init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"a\"/>"
        "<label kind=\"assignment\">a = 1<!-- c -->, a = 2</label></transition></template>"
        "<instantiation><!-- c -->R = P(1);</instantiation><system>system P;<!-- c -->system R;</system></nta>");
    // The comments label is the only one of these elements whose cut text goes unreported, its
    // kind not being read; the reports follow document order, and some carry a span while others
    // have none.
    EXPECT_EQ(elements.result, 0);
    EXPECT_EQ(elements.errors,
              "Text after a comment is not read @/nta/template[1]/name"
              " | Text after a comment is not read @/nta/template[1]/parameter"
              " | Text after a comment is not read @/nta/template[1]/location[1]/label[1]"
              " | Text after a comment is not read @/nta/template[1]/transition[1]/label[1] 1.1-1.6"
              " | Text after a comment is not read @/nta/instantiation"
              " | Text after a comment is not read @/nta/system 1.8-1.9");

    // The model of such a document does not load.
    VEKT::TimedAutomataSystem system;
    VEKT::ErrorCollector errors;
    // Through loadXMLBuffer, which fills a TimedAutomataSystem instead of recording calls, the
    // same cut text makes the whole load fail, and the cut-text report is the first error
    // collected.
    EXPECT_FALSE(VEKT::loadXMLBuffer("<nta><declaration>clock x; <!-- note --> int i;</declaration>"
                                     "<template><name>P</name><location id=\"a\"/><init ref=\"a\"/>"
                                     "<transition><source ref=\"a\"/><target ref=\"a\"/>"
                                     "<label kind=\"guard\">i == 0</label></transition></template>"
                                     "<system>system P;</system></nta>",
                                     &errors, &system, true));
    ASSERT_FALSE(errors.getErrors().empty());
    EXPECT_EQ(errors.getErrors().front().message, "Text after a comment is not read");
}

// What the load wrote to standard output and standard error.
Loaded loadCapturingOutput(const std::string& document, std::string* written)
{
    // Both streams are captured before the load and read back after it, stdout's text first, so
    // written is empty only if neither stream was used.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Loaded loaded = load(document);
    *written = testing::internal::GetCapturedStdout();
    *written += testing::internal::GetCapturedStderr();
    return loaded;
}

TEST(XMLReader, LibxmlErrorsRefuseTheDocumentAndAreNeverWritten)
{
    // A comment of 40 000 double hyphens: libxml2 would report each of them
    // with the comment so far, taking time that grows with the square of
    // the document; its parse stops at the first one instead.
    std::string input = __FILE__;
    // The input sits in an inputs directory beside this source file, found by cutting __FILE__
    // after its last '/'.
    input = input.substr(0, input.find_last_of('/')) + "/inputs/comment-of-double-hyphens.xml";
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = VEKT::parseXMLFile(input.c_str(), &builder, &errors, true);
    std::string written = testing::internal::GetCapturedStdout();
    written += testing::internal::GetCapturedStderr();
    // The parse stops at its first fault, so exactly one record is expected, at the root's path,
    // with a position on the document's first line.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(describe(errors), "The document is not well-formed XML @/nta 1.10-1.11");
    EXPECT_EQ(written, "");

    // Errors that libxml2 recovers from refuse the document as well: after
    // them it may have dropped text. Each names where in the document
    // libxml2 found it (the walk had reached no element of these short
    // documents).
    std::string labels;
    // A thousand labels, each using the undeclared prefix n:, give libxml2 a thousand recoverable
    // errors; the case expects the same single report, at the first one's position, as the
    // one-label document.
    for (int k = 0; k < 1000; ++k)
        labels += "<label n:x=\"1\" kind=\"comments\">x</label>";
    struct Case {
        std::string document;
        const char* errors;
    };
    const Case cases[] = {
        {withTemplate("<location id=\"a\"><label n:x=\"1\" kind=\"comments\">x</label></location><init ref=\"a\"/>"),
         "The document is not well-formed XML @ 1.63-1.64"},
        {"<nta><declaration>int \xff;</declaration><system>system P;</system></nta>",
         "The document is not well-formed XML @ 1.23-1.24"},
        {withTemplate("<location id=\"a\">" + labels + "</location><init ref=\"a\"/>"),
         "The document is not well-formed XML @ 1.63-1.64"},
    };
    for (const Case& c : cases) {
        Loaded loaded = loadCapturingOutput(c.document, &written);
        // Failure messages print only the first 200 bytes, since the thousand-label document is
        // long.
        EXPECT_EQ(loaded.result, -1) << c.document.substr(0, 200);
        EXPECT_EQ(loaded.errors, c.errors) << c.document.substr(0, 200);
        EXPECT_EQ(written, "") << c.document.substr(0, 200);
    }

    // Warnings do not count, and are not written either.
    Loaded warned = loadCapturingOutput(
        withTemplate("<location id=\"a\"><label xmlns=\"relative\" kind=\"comments\">x</label></location>"
                     "<init ref=\"a\"/>"),
        &written);
    // A relative namespace URI draws only a warning: the document loads with result 0 and no
    // record.
    EXPECT_EQ(warned.result, 0);
    EXPECT_EQ(warned.errors, "");
    EXPECT_EQ(written, "");
}

TEST(XMLReader, LibxmlFaultsNameWhereInTheDocumentTheyAre)
{
    // libxml2 parses ahead of the walk: past the whole text of the element
    // being entered, so the path names an element far before the fault,
    // while the position is the fault's, counted in the whole document.
    std::string declaration;
    for (int k = 0; k < 5000; ++k)
        declaration += "// a comment line of twenty bytes\n";
    Loaded ahead = load("<nta><declaration>" + declaration + "int i;</declaration><system>system P;</system>\n"
                        "</nta junk=>");
    EXPECT_EQ(ahead.result, -1);
    // The path still names the declaration, the element the walk was in, while 5002.7 is the
    // fault's own position in the document.
    EXPECT_EQ(ahead.errors, "The document is not well-formed XML @/nta/declaration 5002.7-5002.8");

    Loaded lines = load("<nta>\n<declaration>int i;</declaration>\n<system>system P;</system>\n<x></y>\n</nta>");
    EXPECT_EQ(lines.result, -1);
    // The path is empty here, and only the position, on the fourth line where the mismatched end
    // tag stands, places the fault.
    EXPECT_EQ(lines.errors, "The document is not well-formed XML @ 4.8-4.9");
}

TEST(XMLReader, UndeclaredEntitiesUnderAnUnreadDtdAreNamedWhereTheyStand)
{
    // Under an external DTD, which is never read, a reference to an entity
    // that the document does not declare is no well-formedness error: it
    // is reported at its element, at its place in the element's text, and
    // the walk goes on.
    const std::string prolog = "<?xml version='1.0' standalone='no'?>\n<!DOCTYPE nta SYSTEM 'nta.dtd'>\n";
    const std::string declared = "pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl() ";
    struct Case {
        std::string body;
        std::string calls;
        const char* errors;
    };
    // In the first case &foo; spans columns 8 to 12 of "int i; &foo; int j;", giving 1.8-1.13.
    // Only the text before the reference is parsed, so i is declared and j is not. A comment
    // across lines moves the reported line to 3, and after a processing instruction the report has
    // no span.
    const Case cases[] = {
        {"<declaration>int i; &foo; int j;</declaration>", declared,
         "Entity reference '&foo;' is not read @/nta/declaration 1.8-1.13"},
        {"<declaration>&foo;int j;</declaration>", "",
         "Entity reference '&foo;' is not read @/nta/declaration 1.1-1.6"},
        {"<declaration>int i;\n  <!-- a\n b -->  &foo;</declaration>", declared,
         "Entity reference '&foo;' is not read @/nta/declaration 3.9-3.14"},
        {"<declaration>int i; // a &lt; b<!-- c -->&foo;</declaration>", declared,
         "Entity reference '&foo;' is not read @/nta/declaration 1.26-1.31"},
        {"<declaration>int i; <?pi x?>&foo;</declaration>", declared,
         "Entity reference '&foo;' is not read @/nta/declaration"},
        {"<template><name>P&foo;</name><location id=\"a\"/><init ref=\"a\"/></template>",
         "beginTemplate(P,0) addLocationDecl(_a,0) setInitialLocation(_a) endTemplate() ",
         "Entity reference '&foo;' is not read @/nta/template[1]/name 1.2-1.7"},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(prolog + "<nta>" + c.body + "<system>system P;</system></nta>");
        EXPECT_EQ(loaded.result, 0) << c.body;
        EXPECT_EQ(loaded.calls, c.calls + "addSystemProcess(P) finishModel()") << c.body;
        EXPECT_EQ(loaded.errors, c.errors) << c.body;
    }

    // The same under a public identifier, which implies standalone='no'.
    Loaded editor = load("<!DOCTYPE nta PUBLIC '-//Vakoru//DTD model//EN' 'model.dtd'>\n<nta><declaration>int i; "
                         "&more;</declaration><system>system P;</system></nta>");
    // &more; starts at column 8 and is six bytes long, hence 1.8-1.14.
    EXPECT_EQ(editor.result, 0);
    EXPECT_EQ(editor.errors, "Entity reference '&more;' is not read @/nta/declaration 1.8-1.14");

    // In an attribute libxml2 would drop the reference: the reading stops.
    // Without an external DTD, or in a standalone document, an undeclared
    // entity makes the document ill-formed.
    const Case refused[] = {
        {prolog + "<nta><template><name>P</name><location id=\"a&foo;\"/>", "",
         "Entity reference '&foo;' is not read @ 3.50-3.51"},
        {"<?xml version='1.0' standalone='yes'?>\n<!DOCTYPE nta SYSTEM 'nta.dtd'>\n<nta><declaration>&foo;", "",
         "The document is not well-formed XML @ 3.24-3.25"},
        {"<nta><declaration>int i; &foo;", "", "The document is not well-formed XML @ 1.31-1.32"},
    };
    // Each body stops inside an element and this loop appends the rest of the document; all three
    // are refused with -1, and each report has an empty path.
    for (const Case& c : refused) {
        Loaded loaded = load(c.body + "</declaration><system>system P;</system></nta>");
        EXPECT_EQ(loaded.result, -1) << c.body;
        EXPECT_EQ(loaded.errors, c.errors) << c.body;
    }
}

TEST(XMLReader, TextsAndNestingBeyondLibxmlDefaultLimitsAreRead)
{
    // libxml2 refuses by default a text of more than 10 000 000 bytes
    // (see the load tests), a name of more than 50 000 and more than 256
    // nested elements; none makes a document ill-formed.
    std::string nails;
    // 300 opening nails followed by 300 closing ones nest them 300 deep, with nta, template and
    // transition around them, past the default depth limit.
    for (int k = 0; k < 300; ++k)
        nails += "<nail>";
    for (int k = 0; k < 300; ++k)
        nails += "</nail>";
    Loaded deep = load(withTemplate("<location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"a\"/>"
                                    "<target ref=\"a\"/>" + nails + "</transition>"));
    EXPECT_EQ(deep.result, 0);
    EXPECT_EQ(deep.errors, "");

    // One attribute name of 60 000 bytes must leave the result at 0 and add no error.
    Loaded named = load(withTemplate("<location id=\"a\" " + std::string(60000, 'n') + "=\"1\"/><init ref=\"a\"/>"));
    EXPECT_EQ(named.result, 0);
    EXPECT_EQ(named.errors, "");

    // The check for entity declarations reads past libxml2's default limits
    // too: a long name in the document type does not hide the declaration
    // after it.
    Loaded hidden = load("<!DOCTYPE nta [<!ELEMENT " + std::string(60000, 'n') + " ANY><!ENTITY e 'int i;'>]>"
                         "<nta><declaration>&e;</declaration><system>system P;</system></nta>");
    // The entity declaration after the 60 000-byte element name is still found, so the document is
    // refused like any other that declares an entity.
    EXPECT_EQ(hidden.result, -1);
    EXPECT_EQ(hidden.errors, "Entity declarations are not allowed @");
}

// `count` attributes a0="=" a1="=" ...
std::string attributes(int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += " a" + std::to_string(k) + (k % 2 == 0 ? "=\"=\"" : "='>'");
    return text;
}

TEST(XMLReader, StartTagsWithTooManyAttributesAreRefusedUnparsed)
{
    // Only the attributes of a start tag count, not '=' elsewhere.
    const std::string many = std::string(300, '=');
    struct Case {
        std::string document;
        bool refused;
    };
    // A namespace declaration counts as an attribute, so xmlns:a plus 256 makes 257. Markup inside
    // a comment, processing instruction, CDATA section or document type, even past a quoted ']' or
    // '>', is not a start tag, while a template after an internal subset or a comment is still
    // counted. In "<!--->" the "->" does not close the comment, so everything up to the final
    // "-->" is comment.
    const Case cases[] = {
        {"<nta><location" + attributes(256) + "/>", false},
        {"<nta><location" + attributes(257) + "/>", true},
        {"<nta xmlns:a=\"x\"" + attributes(256) + ">", true},
        {"<nta>" + many + "<location a='1'/>", false},
        {"<nta><!--<x " + many + " -- -> --><?pi <x " + many + " ?><![CDATA[<x " + many + " ]]>]]>", false},
        {"<!DOCTYPE nta PUBLIC 'a[' \"]>\" [<!-- <x " + many + " ] -->\n<!ENTITY e '<x " + many
             + "'><?pi ] " + many + "?>]><nta>",
         false},
        {"<!DOCTYPE nta [<!ENTITY e 'x'>]><nta><template" + attributes(257) + ">", true},
        {"<nta><!-- --><template" + attributes(257) + ">", true},
        {"<nta><!--->= <x " + many + " -->", false},
    };
    for (const Case& c : cases) {
        VEKT::AttributeScanner whole;
        // feed returns true while the bytes seen so far stay within the limit, so a refused case
        // must give false.
        EXPECT_EQ(whole.feed(c.document.data(), c.document.size()), !c.refused) << c.document;
        // Fed byte by byte, the scanner gives the same answer.
        VEKT::AttributeScanner pieces;
        // Only the last return is kept, and the test expects the same answer as for the whole
        // document, so quote and comment state has to survive between one-byte calls.
        bool within = true;
        for (char byte : c.document)
            within = pieces.feed(&byte, 1);
        EXPECT_EQ(within, !c.refused) << c.document;
    }

    // The refusal comes before any builder call, so even the declaration ahead of the oversized
    // tag leaves no record, and the error has no path.
    Loaded refused = load("<nta><declaration>int x;</declaration><template" + attributes(1000)
                          + "/><system>system P;</system></nta>");
    EXPECT_EQ(refused.result, -1);
    EXPECT_EQ(refused.calls, "");
    EXPECT_EQ(refused.errors, "An element has more than 256 attributes @");
    {
        // A document read from a file is checked the same way; the inner block removes the file
        // once the check is done.
        TemporaryFile file("<nta><system" + attributes(300) + ">system P;</system></nta>");
        RecordingBuilder builder;
        VEKT::ErrorCollector fromFile;
        EXPECT_EQ(VEKT::parseXMLFile(file.path.c_str(), &builder, &fromFile, true), -1);
        EXPECT_EQ(describe(fromFile), "An element has more than 256 attributes @");
    }

    Loaded accepted =
        load("<nta><declaration" + attributes(256) + ">int x;</declaration><system>system P;</system></nta>");
    EXPECT_EQ(accepted.result, 0);
    EXPECT_EQ(accepted.errors, "");
}

TEST(XMLReader, MarkupLongerThanTheLimitIsRefusedUnparsed)
{
    // libxml2 would search a longer piece again for every few hundred bytes
    // of it: a time that grows with its square. Text is not limited.
    const std::string declared =
        "pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl() addSystemProcess(P) finishModel()";
    // "<!--" and "-->" add 7 bytes, so this comment is exactly 9 000 000 bytes long and is
    // accepted.
    const std::string longest(9000000 - 7, 'c');
    Loaded fits = load("<nta><declaration>int i;<!--" + longest + "--></declaration><system>system P;</system></nta>");
    EXPECT_EQ(fits.result, 0);
    EXPECT_EQ(fits.errors, "");
    EXPECT_EQ(fits.calls, declared);

    const std::string refused = "A tag, comment, CDATA section, processing instruction or document type declaration "
                                "is longer than 9000000 bytes @";
    // The refused comment is one 'c' longer; the CDATA section's 12 delimiter bytes, the start tag
    // around the attribute and the DOCTYPE around the comment each push their piece past 9 000
    // 000.
    const std::string documents[] = {
        "<nta><declaration>int i;<!--" + longest + "c--></declaration><system>system P;</system></nta>",
        "<nta><declaration><![CDATA[" + longest + "]]></declaration><system>system P;</system></nta>",
        "<nta><declaration a='" + longest + "'>int i;</declaration><system>system P;</system></nta>",
        "<!DOCTYPE nta [<!--" + longest + "-->]><nta><system>system P;</system></nta>",
    };
    for (const std::string& document : documents) {
        Loaded loaded = load(document);
        EXPECT_EQ(loaded.result, -1) << document.substr(0, 30);
        EXPECT_EQ(loaded.calls, "") << document.substr(0, 30);
        EXPECT_EQ(loaded.errors, refused) << document.substr(0, 30);
    }
}

TEST(XMLReader, InitialLocationAndLocationFlags)
{
    // Without init the edges are still read.
    Loaded missing = load(withTemplate(
        "<location id=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/></transition>"));
    EXPECT_EQ(missing.result, 0);
    // The missing init is reported at the first element after the locations, here the transition,
    // and the edge is still declared.
    EXPECT_EQ(missing.errors, "Missing initial state @/nta/template[1]/transition[1]");
    EXPECT_EQ(missing.calls, "beginTemplate(_,0) addLocationDecl(_a,0) addTransitionDecl(_a,_a) endTemplate() "
                             "addSystemProcess(P) finishModel()");

    // An init without ref is reported as the same missing initial state, at the init itself.
    Loaded noRef = load(withTemplate("<location id=\"a\"/><init/>"));
    EXPECT_EQ(noRef.errors, "Missing initial state @/nta/template[1]/init");

    // Two locations with one id: references reach the second.
    Loaded twice = load(withTemplate(
        "<location id=\"a\"><name>X</name></location><location id=\"a\"><name>Y</name></location>"
        "<init ref=\"a\"/>"));
    // The init is expected to resolve to Y, the later of the two locations sharing id a.
    EXPECT_NE(twice.calls.find("setInitialLocation(Y)"), std::string::npos);

    // An element out of its place inside a template (committed before
    // urgent, a second name, a parameter after the declaration) ends the
    // walk at once: the init that the walk then cannot reach is not
    // reported missing.
    struct Stray {
        const char* body;
        const char* calls;
        const char* errors;
    };
    const Stray strays[] = {
        {"<location id=\"a\"><committed/><urgent/></location><init ref=\"a\"/>",
         "beginTemplate(_,0) addLocationDecl(_a,0) markCommitted(_a)",
         "Element 'urgent' is out of place @/nta/template[1]/location[1]/urgent"},
        {"<location id=\"a\"><name>A</name><name>B</name></location><init ref=\"a\"/>",
         "beginTemplate(_,0) addLocationDecl(A,0)",
         "Element 'name' is out of place @/nta/template[1]/location[1]/name"},
        {"<declaration>int i;</declaration><parameter>int k</parameter><location id=\"a\"/><init ref=\"a\"/>",
         "beginTemplate(_,0) pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl()",
         "Element 'parameter' is out of place @/nta/template[1]/parameter"},
    };
    for (const Stray& c : strays) {
        Loaded loaded = load("<nta><declaration>clock x;</declaration><template>" + std::string(c.body)
                             + "</template><system>system P;</system></nta>");
        // Unlike fragment errors, a stray element refuses the document with -1, and the calls stop
        // right after the last element before it.
        EXPECT_EQ(loaded.result, -1) << c.body;
        EXPECT_EQ(loaded.calls, "pushNamedType(0,clock,0) addVariableDecl(x,0,0) endVariableDecl() "
                                    + std::string(c.calls))
            << c.body;
        EXPECT_EQ(loaded.errors, c.errors) << c.body;
    }

    // Without init before the next template, the report names that
    // template and the walk goes on.
    Loaded next = load("<nta><template><name>A</name><location id=\"a\"/></template>"
                       "<template><name>B</name><location id=\"b\"/><init ref=\"b\"/></template>"
                       "<system>system B;</system></nta>");
    // A template left without init is reported at the next template's path; it is not a stray, so
    // the result stays 0.
    EXPECT_EQ(next.result, 0);
    EXPECT_EQ(next.errors, "Missing initial state @/nta/template[2]");
}

TEST(XMLReader, FragmentsWithoutText)
{
    // Empty elements and a blank declaration parse to nothing. Only the empty system is an error,
    // reported twice at 1.1-1.1, and with no process added, finishModel follows endTemplate
    // directly.
    Loaded loaded = load("<nta><declaration/><template><name/><parameter/><declaration> </declaration>"
                         "<location id=\"a\"/><init ref=\"a\"/></template><instantiation/><system/></nta>");
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.calls, "beginTemplate(_,0) addLocationDecl(_a,0) setInitialLocation(_a) endTemplate() "
                            "finishModel()");
    EXPECT_EQ(loaded.errors, "syntax error, unexpected $end, expecting T_CHAN_PRIORITY or T_PROC_PRIORITY or "
                             "T_SYSTEM @/nta/system 1.1-1.1 | 'system' expected @/nta/system 1.1-1.1");
}

TEST(XMLReader, StructuralFaultsAreReported)
{
    struct Case {
        const char* document;
        const char* errors;
    };
    // A declaration after system is accepted without error, as the walk reads nothing after
    // system, while one after a template is out of place. The ref "%s%n" must appear verbatim in
    // its message.
    const Case cases[] = {
        {"<template><name>P</name></template>", "The document element must be 'nta', not 'template' @/template[1]"},
        {"<nta><declaration>int x;</declaration><foo/><system>system P;</system></nta>",
         "Unknown element 'foo' @/nta/foo[1]"},
        {"<nta><template><location id=\"a\"><bar>x</bar></location></template></nta>",
         "Unknown element 'bar' @/nta/template[1]/location[1]/bar[1]"},
        {"<foo/>", "Unknown element 'foo' @/foo[1]"},
        {"<nta><template><location id=\"a\"/><init ref=\"b\"/></template><system/></nta>",
         "Reference to an undeclared location 'b' @/nta/template[1]/init"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"%s%n\"/>"
         "<target ref=\"a\"/></transition></template><system/></nta>",
         "Reference to an undeclared location '%s%n' @/nta/template[1]/transition[1]/source"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source/>"
         "<target ref=\"a\"/></transition></template><system/></nta>",
         "Missing attribute 'ref' @/nta/template[1]/transition[1]/source"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><target ref=\"a\"/>"
         "</transition></template><system/></nta>",
         "Element 'source' is missing @/nta/template[1]/transition[1]/target"},
        {"<nta><declaration>int x;</declaration><template><name>P",
         "The document is not well-formed XML @/nta/template[1]/name 1.55-1.56"},
        {"<nta><declaration>int x;</declaration></nta>", "The document ends before its 'system' element @/nta"},
        {"<nta/>", "The document ends before its 'system' element @/nta"},
        {"", "The document is not well-formed XML @ 1.1-1.2"},
        {"<nta><system>system P;</system><declaration>int y;</declaration></nta>", ""},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/></template><declaration>int y;</declaration>"
         "<system>system P;</system></nta>",
         "Element 'declaration' is out of place @/nta/declaration"},
        {"<nta><declaration>int x;</declaration><system>system P;</system></nta><extra/>",
         "The document is not well-formed XML @ 1.71-1.72"},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(c.document);
        // The expected result follows from the expected errors: an empty string means 0, anything
        // else -1.
        EXPECT_EQ(loaded.result, c.errors[0] == '\0' ? 0 : -1) << c.document;
        EXPECT_EQ(loaded.errors, c.errors) << c.document;
    }
}

TEST(XMLReader, ANulByteMakesTheDocumentIllFormed)
{
    std::string document = "<nta><system>system P;</system></nta>";
    document.insert(5, 1, '\0');
    Loaded loaded = load(document);
    EXPECT_EQ(loaded.result, -1);
    EXPECT_EQ(loaded.calls, "");
    EXPECT_EQ(loaded.errors, "The document is not well-formed XML @ 1.6-1.7");

    // First bytes that name an encoding libxml2 cannot read.
    for (const std::string& bytes : {std::string("\0<\0\0\0m", 6), std::string("\0\0<\0<nta/>", 10)}) {
        loaded = load(bytes);
        EXPECT_EQ(loaded.result, -1);
        EXPECT_EQ(loaded.errors, "The document is not well-formed XML @ 1.1-1.2");
    }
}

TEST(XMLReader, DocumentsThatDeclareEntitiesAreRefusedUnread)
{
    // Nothing of such a document is read, so no entity is ever expanded:
    // the bomb and the loop are refused as fast as a document without
    // entities is read, and nothing is written.
    TemporaryFile secret("int leaked;");
    // The body's guard refers to &h;, the entity most subsets declare.
    const std::string body = "<nta><declaration>clock x;</declaration><template><name>P</name><location id=\"a\"/>"
                             "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
                             "<label kind=\"guard\">&h;</label></transition></template><system>system P;</system>"
                             "</nta>";
    // The subsets cover a plain internal entity, two entities referring to each other, the
    // expansion bomb, a parameter entity under an external DTD, an external entity naming the
    // temporary file, an unparsed entity with its notation, and an unused empty entity; each must
    // be refused.
    const std::string subsets[] = {
        "<!DOCTYPE nta [<!ENTITY h \"x &gt; 1\">]>",
        "<!DOCTYPE nta [<!ENTITY h \"&g;\"><!ENTITY g \"&h;\">]>",
        testing_xml::expansionBombDoctype() + "<!-- &e9; -->",
        "<!DOCTYPE nta SYSTEM 'model.dtd' [<!ENTITY % p \"<!ENTITY h 'x'>\"> %p;]>",
        "<!DOCTYPE nta [<!ENTITY h SYSTEM \"file://" + secret.path + "\">]>",
        "<!DOCTYPE nta [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]>",
        "<!DOCTYPE nta [<!ELEMENT nta ANY><!ENTITY unused \"\">]>",
    };
    for (const std::string& subset : subsets) {
        std::string written;
        Loaded loaded = loadCapturingOutput("<?xml version=\"1.0\"?>\n" + subset + "\n" + body, &written);
        EXPECT_EQ(loaded.result, -1) << subset;
        EXPECT_EQ(loaded.calls, "") << subset;
        EXPECT_EQ(loaded.errors, "Entity declarations are not allowed @") << subset;
        EXPECT_EQ(written, "") << subset;
    }
    // The bomb's entity used in the body rather than in a comment is refused the same way, from a
    // buffer and from a file.
    std::string bomb = testing_xml::expansionBombDoctype() + "<nta><declaration>&e9;</declaration><system>system P;</system></nta>";
    Loaded loaded = load(bomb);
    EXPECT_EQ(loaded.errors, "Entity declarations are not allowed @");
    TemporaryFile file(bomb);
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    EXPECT_EQ(VEKT::parseXMLFile(file.path.c_str(), &builder, &errors, true), -1);
    EXPECT_EQ(builder.joined(), "");
    EXPECT_EQ(describe(errors), "Entity declarations are not allowed @");
}

TEST(XMLReader, DocumentTypesWithoutEntitiesLoadAndNothingIsFetched)
{
    // An external DTD is never read: this one would not even parse.
    TemporaryFile dtd("<!ENTITY broken");
    const std::string body = "<nta><declaration>int i;</declaration><system>system P;</system></nta>";
    // The prologs name the broken DTD by public and by system identifier, an unreachable address,
    // an internal subset whose only entity text sits in a comment and a processing instruction,
    // and nothing at all; each must load as the bare body does.
    const std::string prologs[] = {
        "<!DOCTYPE nta PUBLIC '-//Vakoru//DTD model//EN' '" + dtd.path + "'>",
        "<!DOCTYPE nta PUBLIC '-//Vakoru//DTD model//EN' 'http://127.0.0.1:9/model.dtd'>",
        "<!DOCTYPE nta SYSTEM 'file://" + dtd.path + "'>",
        "<!DOCTYPE nta [<!ELEMENT nta ANY><!-- <!ENTITY a 'b'> --><?pi <!ENTITY a 'b'>?>]>",
        "",
    };
    for (const std::string& prolog : prologs) {
        std::string written;
        Loaded loaded = loadCapturingOutput("<?xml version=\"1.0\"?>\n" + prolog + "\n" + body, &written);
        EXPECT_EQ(loaded.result, 0) << prolog;
        EXPECT_EQ(loaded.errors, "") << prolog;
        EXPECT_EQ(loaded.calls,
                  "pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl() addSystemProcess(P) finishModel()")
            << prolog;
        EXPECT_EQ(written, "") << prolog;
    }
    // The words of a declaration in the document's text declare nothing.
    Loaded text = load("<nta><declaration><![CDATA[int i; /* <!ENTITY a 'b'> */]]></declaration>"
                       "<system>system P;</system></nta>");
    // Entity-declaration text inside a CDATA section in an element is document text, so the load
    // succeeds.
    EXPECT_EQ(text.result, 0);
    EXPECT_EQ(text.errors, "");
}

TEST(XMLReader, BuilderExceptionsSkipTheRestOfTheirElement)
{
    RecordingBuilder builder;
    // failOn names one recorded call; the expectations show that call refused with "refused by the
    // builder", while its record still appears among the calls.
    builder.failOn = "addLocationDecl(_a,0)";
    Loaded location = load(withTemplate("<location id=\"a\"><committed/></location><location id=\"b\"/>"
                                        "<init ref=\"b\"/>"),
                           true, &builder);
    EXPECT_EQ(location.result, 0);
    // The error names committed, the next element reached, and no markCommitted follows: the rest
    // of location a is skipped, while b and the init are read.
    EXPECT_EQ(location.errors, "refused by the builder @/nta/template[1]/location[1]/committed");
    EXPECT_EQ(location.calls, "beginTemplate(_,0) addLocationDecl(_a,0) addLocationDecl(_b,0) "
                              "setInitialLocation(_b) endTemplate() addSystemProcess(P) finishModel()");

    RecordingBuilder refusing;
    refusing.failOn = "beginTemplate(A,0)";
    Loaded templ = load("<nta><template><name>A</name><location id=\"a\"><urgent/></location>"
                        "<init ref=\"a\"/></template>"
                        "<template><name>B</name><location id=\"b\"/><init ref=\"b\"/></template>"
                        "<system>system B;</system></nta>",
                        true, &refusing);
    EXPECT_EQ(templ.result, 0);
    // Refusing beginTemplate(A,0) drops the rest of template A, including its urgent flag, init
    // and endTemplate, and the error is placed at its location; B is read normally.
    EXPECT_EQ(templ.errors, "refused by the builder @/nta/template[1]/location[1]");
    EXPECT_EQ(templ.calls, "beginTemplate(A,0) beginTemplate(B,0) addLocationDecl(_b,0) setInitialLocation(_b) "
                           "endTemplate() addSystemProcess(B) finishModel()");

    // A template refused after it was begun is still ended, and the rest of
    // it is passed over.
    RecordingBuilder initial;
    initial.failOn = "setInitialLocation(_a)";
    Loaded ended = load("<nta><template><location id=\"a\"/><init ref=\"a\"/>"
                        "<transition><source ref=\"a\"/><target ref=\"a\"/></transition></template>"
                        "<system>system P;</system></nta>",
                        true, &initial);
    EXPECT_EQ(ended.result, 0);
    EXPECT_EQ(ended.errors, "refused by the builder @/nta/template[1]/init");
    // setInitialLocation is recorded, then the transition after it is skipped, yet endTemplate
    // still closes the template.
    EXPECT_EQ(ended.calls, "beginTemplate(_,0) addLocationDecl(_a,0) setInitialLocation(_a) endTemplate() "
                           "addSystemProcess(P) finishModel()");
}

TEST(XMLReader, ReadsAFileAndThePathLeavesTheCollector)
{
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    {
        TemporaryFile file("<nta>\n  <declaration>int x</declaration>\n  <system>system P;</system>\n</nta>\n");
        // The file is parsed and removed inside the block, so the collector's records must outlive
        // both the file and the reader.
        EXPECT_EQ(VEKT::parseXMLFile(file.path.c_str(), &builder, &errors, true), 0);
    }
    // "int x" lacks its ';', so the parser meets the end of the five-byte fragment, reported at
    // 1.5-1.6.
    EXPECT_EQ(describe(errors), "syntax error, unexpected $end, expecting ';' or ',' "
                                "@/nta/declaration 1.5-1.6");
    // Records added after the reader is gone carry no path.
    errors.addError("later");
    EXPECT_EQ(errors.getErrors().back().xpath, "");

    VEKT::ErrorCollector missing;
    // A path that cannot be opened gives -1 and a single record without a path or position.
    EXPECT_EQ(VEKT::parseXMLFile("/nonexistent/model.xml", &builder, &missing, true), -1);
    EXPECT_EQ(describe(missing), "The document cannot be read @");
}

} // namespace
