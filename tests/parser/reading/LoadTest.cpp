#include "parser/reading/Load.h"

#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Parser.h"
#include "parser/building/SystemBuilder.h"
#include "parser/reading/TextParser.h"
#include "parser/reading/XMLReader.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "tests/Sanitized.h"
#include "tests/parser/reading/FailingLibxmlAllocator.h"
#include "tests/parser/reading/TemporaryFile.h"

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <utility>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// A small XML model: one template with two locations and one edge. The
// four texts replace the fixture's invariant, guard, update and system line.
std::string document(const std::string& invariant = "x &lt;= 5", const std::string& guard = "x &gt; 1",
                     const std::string& update = "x = 0, i = i + 1", const std::string& system = "system P;")
{
    return "<nta><declaration>clock x; int i;</declaration>"
           "<template><name>P</name>"
           "<location id=\"a\"><name>A</name><label kind=\"invariant\">" + invariant + "</label></location>"
           "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
           "<transition><source ref=\"a\"/><target ref=\"b\"/>"
           "<label kind=\"guard\">" + guard + "</label><label kind=\"assignment\">" + update + "</label>"
           "</transition></template><system>" + system + "</system></nta>";
}

// A record as one comparable line.
std::string describe(const VEKT::error_t& record)
{
    return record.xpath + " " + std::to_string(record.first_line) + "." + std::to_string(record.first_column) +
           "-" + std::to_string(record.last_line) + "." + std::to_string(record.last_column) + " " +
           record.message;
}

std::vector<std::string> describe(const std::vector<VEKT::error_t>& records)
{
    std::vector<std::string> lines;
    for (const VEKT::error_t& record : records)
        lines.push_back(describe(record));
    return lines;
}

struct Outcome {
    bool result;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    bool operator==(const Outcome& other) const
    {
        return result == other.result && errors == other.errors && warnings == other.warnings;
    }
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << (outcome.result ? "true" : "false");
    for (const std::string& line : outcome.errors)
        *out << "\n  error " << line;
    for (const std::string& line : outcome.warnings)
        *out << "\n  warning " << line;
}

template <class Load>
Outcome outcomeOf(Load load)
{
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    Outcome outcome;
    outcome.result = load(&errors, &system);
    outcome.errors = describe(errors.getErrors());
    outcome.warnings = describe(errors.getWarnings());
    return outcome;
}

Outcome loadXML(const std::string& text)
{
    return outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
        return VEKT::loadXMLBuffer(text, errors, system, true);
    });
}

using testing_xml::TemporaryFile;

const std::string guardLabel = "/nta/template[1]/transition[1]/label[1]";

TEST(LoadXMLBuffer, CleanModelLoadsWithoutRecords)
{
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    EXPECT_TRUE(VEKT::loadXMLBuffer(document(), &errors, &system, true));
    EXPECT_FALSE(errors.hasErrors());
    EXPECT_FALSE(errors.hasWarnings());
    ASSERT_EQ(system.getProcesses().size(), 1u);
    EXPECT_EQ(system.getProcesses().front().symbol.getName(), "P");
}

TEST(LoadXMLBuffer, SyntaxErrorInAGuardStopsTheTypeCheck)
{
    // The invariant would be a type error; it is not checked.
    Outcome outcome = loadXML(document("x &gt;= 5", "x y"));
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.errors,
              std::vector<std::string>{guardLabel + " 1.3-1.4 syntax error, unexpected T_ID, expecting $end"});
    EXPECT_TRUE(outcome.warnings.empty());
}

TEST(LoadXMLBuffer, TypeErrorsWhenReadingFoundNone)
{
    Outcome outcome = loadXML(document("x &gt;= 5"));
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.errors,
              std::vector<std::string>{
                  "/nta/template[1]/location[1]/label[@kind=\"invariant\"] 1.1-1.7 Invalid invariant expression"});
}

TEST(LoadXMLBuffer, WarningsDoNotCount)
{
    Outcome outcome = loadXML(document("x &lt;= 5", "x &gt; 1", "i + 1"));
    EXPECT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.warnings,
              std::vector<std::string>{
                  "/nta/template[1]/transition[1]/label[@kind=\"assignment\"] 1.1-1.6 "
                  "Expression does not have any effect"});
}

TEST(LoadXMLBuffer, StructuralFaultsAreErrors)
{
    const std::string documents[] = {
        "<template><name>P</name></template>",
        "<nta><declaration>int i;</declaration><unknown/></nta>",
        document().substr(0, document().size() / 2),
        "<nta><template><name>P</name><location id=\"a\"/><init ref=\"missing\"/></template>"
        "<system>system P;</system></nta>",
        std::string("<nta>\0</nta>", 12),
        "",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        Outcome outcome = loadXML(text);
        EXPECT_FALSE(outcome.result);
        EXPECT_FALSE(outcome.errors.empty());
    }
}

// What libxml2 refuses for its own limits, a reference it leaves for an
// entity under an unread DTD, and where in the document it finds a fault.
TEST(LoadXMLBuffer, LibxmlLimitsEntitiesAndFaultPositions)
{
    // A declaration of more than 10 000 000 bytes, libxml2's default limit
    // for a text, made of comment lines.
    std::string comments;
    while (comments.size() <= 10000000)
        comments += "// one line of a long comment in the declaration\n";
    const std::string huge = document();
    const std::string::size_type declaration = huge.find("clock x;");
    EXPECT_EQ(loadXML(huge.substr(0, declaration) + comments + huge.substr(declaration)),
              (Outcome{true, {}, {}}));

    const std::string prolog = "<?xml version='1.0' standalone='no'?>\n<!DOCTYPE nta SYSTEM 'nta.dtd'>\n";
    EXPECT_EQ(loadXML(prolog + document("x &lt;= 5", "x &gt; 1 //&ready;")),
              (Outcome{false, {guardLabel + " 1.9-1.16 Entity reference '&ready;' is not read"}, {}}));

    EXPECT_EQ(loadXML("<nta>\n<declaration>int i;</declaration>\n<system>system P;</system></nta"),
              (Outcome{false, {"/nta/system 3.32-3.33 The document is not well-formed XML"}, {}}));
}

using testing_build::sanitized;

// The bytes of address space this process holds.
size_t addressSpace()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

enum MemoryOutcome { outOfMemory = 10, illFormed, otherError, accepted };

// Loads `document` with `budget` bytes of address space more than the
// process holds, and exits with the outcome.
[[noreturn]] void loadWithin(const std::string& document, size_t budget)
{
    const rlim_t limit = addressSpace() + budget;
    const rlimit memory{limit, limit};
    if (setrlimit(RLIMIT_AS, &memory) != 0)
        _exit(otherError);
    try {
        VEKT::ErrorCollector errors;
        VEKT::TimedAutomataSystem system;
        if (VEKT::loadXMLBuffer(document, &errors, &system, true))
            _exit(accepted);
        _exit(errors.getErrors()[0].message == "The document is not well-formed XML" ? illFormed : otherError);
    } catch (const std::bad_alloc&) {
        _exit(outOfMemory);
    }
}

// A document whose text libxml2 cannot hold in memory is refused as
// exhausted memory, as every other request that runs out of it, never as
// ill-formed. The load runs in a fresh process, whose free memory earlier
// tests have not grown.
TEST(LoadXMLBufferMemory, ExhaustedMemoryIsNoFaultOfTheDocument)
{
    if (sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string text = document();
    const std::string::size_type declaration = text.find("clock x;");
    const std::string huge =
        text.substr(0, declaration) + "//" + std::string(6 << 20, 'x') + "\n" + text.substr(declaration);
    EXPECT_EXIT(loadWithin(huge, 4 << 20), testing::ExitedWithCode(outOfMemory), "");
}

const char textModel[] =
    "clock x; int i;\n"
    "process P() {\n"
    "  state A { x <= 5 }, B;\n"
    "  init A;\n"
    "  trans A -> B { guard x > 1; assign x = 0; };\n"
    "}\n"
    "system P;\n";

// Runs `load` with `budget` bytes of address space more than the process
// holds, and exits with outOfMemory when std::bad_alloc left it and a
// small model then loads cleanly, with accepted when it returned.
template <class Load>
[[noreturn]] void exhaustWithin(size_t budget, Load load)
{
    const rlim_t limit = addressSpace() + budget;
    const rlimit memory{limit, limit};
    if (setrlimit(RLIMIT_AS, &memory) != 0)
        _exit(otherError);
    try {
        load();
    } catch (const std::bad_alloc&) {
        VEKT::ErrorCollector errors;
        VEKT::TimedAutomataSystem system;
        const bool loaded = VEKT::loadKPLBuffer(textModel, &errors, &system, true);
        _exit(loaded && !errors.hasWarnings() ? outOfMemory : otherError);
    }
    _exit(accepted);
}

// A line of a 6 MiB comment, then `text`, made in one allocation: no
// freed memory is left for a later copy to use.
std::string afterHugeComment(const char* text)
{
    const size_t comment = 6 << 20;
    std::string result;
    result.reserve(comment + 3 + std::strlen(text));
    result += "//";
    result.append(comment, 'x');
    result += "\n";
    result += text;
    return result;
}

// The scanner's private copy of a text that does not fit is exhausted
// memory at the entry points that read text; the next load works. Each
// load runs in a fresh process. In an XML document libxml2's copies come
// first; the server's sessions under a limit show those.
TEST(LoadMemory, TheScannersCopyOfATextThatDoesNotFitIsExhaustedMemory)
{
    if (sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string model = afterHugeComment(textModel);
    const std::string expression = afterHugeComment("1");
    // Nothing but the scanner copies the text.
    EXPECT_EXIT(exhaustWithin(2 << 20,
                              [&] {
                                  VEKT::ErrorCollector errors;
                                  VEKT::TimedAutomataSystem system;
                                  VEKT::loadKPLBuffer(model.c_str(), &errors, &system, true);
                              }),
                testing::ExitedWithCode(outOfMemory), "");
    EXPECT_EXIT(exhaustWithin(2 << 20,
                              [&] {
                                  VEKT::ErrorCollector errors;
                                  VEKT::TimedAutomataSystem system;
                                  VEKT::parseExpression(expression.c_str(), &errors, &system, true);
                              }),
                testing::ExitedWithCode(outOfMemory), "");
    EXPECT_EXIT(exhaustWithin(2 << 20,
                              [&] {
                                  FILE* file = std::tmpfile();
                                  if (file == nullptr || std::fputs(model.c_str(), file) < 0)
                                      _exit(otherError);
                                  std::rewind(file);
                                  VEKT::ErrorCollector errors;
                                  VEKT::TimedAutomataSystem system;
                                  VEKT::loadKPLFile(file, &errors, &system, true);
                              }),
                testing::ExitedWithCode(outOfMemory), "");
}

// The builder's own messages about templates and locations reach the
// answer whether or not some element text was parsed before them, with the
// path of the element they are about; they and the reader's messages
// outside element texts carry no position, never that of the last text
// parsed in another element.
TEST(LoadXMLBuffer, MessagesOutsideElementTextsAreKeptWithoutPosition)
{
    const std::string global = "<declaration>clock x;</declaration>";
    const std::string bothFlags = "<template><name>P</name><location id=\"a\"><urgent/><committed/></location>"
                                  "<init ref=\"a\"/></template><system>system P;</system></nta>";
    const std::string committedFirst = "<template><name>P</name><location id=\"a\"><committed/><urgent/></location>"
                                       "<init ref=\"a\"/></template><system>system P;</system></nta>";
    const std::string both = "/nta/template[1]/location[1] -1.-1--1.-1 "
                             "States cannot be committed and urgent at the same time.";
    const std::string outOfPlace = "/nta/template[1]/location[1]/urgent -1.-1--1.-1 Element 'urgent' is out of place";
    struct Case {
        std::string document;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"<nta>" + bothFlags, {both}},
        {"<nta>" + global + bothFlags, {both}},
        {"<nta>" + committedFirst, {outOfPlace}},
        {"<nta>" + global + committedFirst, {outOfPlace}},
        {"<nta><template><name>P</name><location id=\"a\"/><init ref=\"a\"/></template>"
         "<template><name>P</name><location id=\"b\"/><init ref=\"b\"/></template><system>system P;</system></nta>",
         {"/nta/template[2] -1.-1--1.-1 Identifier defined multiple times"}},
        {"<nta>" + global + "<template><name>P</name><location id=\"a\"/></template><system>system P;</system></nta>",
         {"/nta/system -1.-1--1.-1 Missing initial state"}},
        {"<nta>" + global + "<template><name>while</name><location id=\"a\"/><init ref=\"a\"/></template>"
         "<system>system P;</system></nta>",
         {"/nta/template[1]/name -1.-1--1.-1 Keywords are not allowed here",
          "/nta/system 1.8-1.9 No such template: P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Outcome outcome = loadXML(c.document);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.errors, c.errors);
    }

    // A committed location stays committed only.
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    EXPECT_TRUE(VEKT::loadXMLBuffer("<nta><template><name>P</name><location id=\"a\"><committed/></location>"
                                    "<init ref=\"a\"/></template><system>system P;</system></nta>",
                                    &errors, &system, true));
}

TEST(LoadXMLFile, AnswersAsTheBufferDoes)
{
    const std::string documents[] = {
        document(),
        document("x &gt;= 5", "x y"),
        document("x &gt;= 5", "x != 5", "x &lt; 5"),
        document("x &lt;= 5", "x &gt; 1", "i + 1"),
        document("x &lt;= 5", "x &gt; 1", "i + 1", ""),
        document("x &lt;=\n\n 5 +", "(x &gt; 1", "i = 1 +\n 2;"),
        "<nta><template/></nta>",
        // Blanks between elements and blank element texts, which the file
        // reader drops as ignorable.
        "<nta>\n  <declaration>clock x;</declaration>\n  <template>\n    <name> P </name>\n"
        "    <declaration>  </declaration>\n    <location id=\"a\">\n      <name>A</name>\n"
        "      <label kind=\"invariant\">\n x &lt;= </label>\n    </location>\n    <init ref=\"a\"/>\n"
        "  </template>\n  <system>\n  </system>\n</nta>\n",
        "<nta>\n<template>\n<name>P</name>\n<location id=\"a\"/>\n<init ref=\"a\"/>\n</template>\n"
        "<system> system P; </system>\n</nta>\n",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        TemporaryFile file(text);
        Outcome fromFile = outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
            return VEKT::loadXMLFile(file.path.c_str(), errors, system, true);
        });
        EXPECT_EQ(fromFile, loadXML(text));
    }
}

// Damaged copies of the fixture (seeded, so every run reads the same ones)
// answer alike from a buffer and from a file.
TEST(LoadXMLFile, DamagedDocumentsAnswerAsFromTheBuffer)
{
    const std::string original = document("x &lt;= 5 &amp;&amp; i &gt; 0", "x &gt; 1", "x = 0, i = i + 1");
    std::mt19937 random(1215);
    auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
    for (int round = 0; round < 200; ++round) {
        std::string text = original;
        for (int change = 0; change < 3; ++change) {
            const std::size_t at = pick(text.size());
            if (change % 3 == 0)
                text.erase(at, 1);
            else if (change % 3 == 1)
                text.insert(at, 1, " \n<>&/;("[pick(9)]);
            else
                std::swap(text[at], text[pick(text.size())]);
        }
        SCOPED_TRACE(text);
        TemporaryFile file(text);
        Outcome fromFile = outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
            return VEKT::loadXMLFile(file.path.c_str(), errors, system, true);
        });
        ASSERT_EQ(fromFile, loadXML(text));
    }
}

TEST(LoadXMLFile, MissingFileIsAnError)
{
    Outcome outcome = outcomeOf([](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
        return VEKT::loadXMLFile("/nonexistent/vakoru/model.xml", errors, system, true);
    });
    EXPECT_FALSE(outcome.result);
    EXPECT_FALSE(outcome.errors.empty());
}

TEST(LoadKPL, BufferAndFileAgreeAndTheFileIsReadFromItsPosition)
{
    struct Model {
        std::string text;
        bool valid;
    };
    const Model models[] = {
        {textModel, true},
        {"int i;\nint j = i;\nprocess P() { state A; init A; }\nsystem P;\n", false},
        {"clock x;\nprocess P() { state A { x >= 5 }; init A; trans A -> A { guard x y; }; }\nsystem P;\n", false},
    };
    for (const Model& entry : models) {
        const std::string& model = entry.text;
        const bool valid = entry.valid;
        SCOPED_TRACE(model);
        Outcome fromBuffer = outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
            return VEKT::loadKPLBuffer(model.c_str(), errors, system, true);
        });
        // What precedes the position is not model text.
        const std::string skipped = "%%%% not read %%%%";
        TemporaryFile temporary(skipped + model);
        FILE* file = std::fopen(temporary.path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fseek(file, static_cast<long>(skipped.size()), SEEK_SET), 0);
        Outcome fromFile = outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
            return VEKT::loadKPLFile(file, errors, system, true);
        });
        std::fclose(file);
        EXPECT_EQ(fromBuffer.result, valid);
        EXPECT_EQ(fromBuffer.result, fromBuffer.errors.empty());
        EXPECT_EQ(fromFile, fromBuffer);
    }
}

TEST(LoadKPL, TypeChecksTheModel)
{
    Outcome clean = outcomeOf([](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
        return VEKT::loadKPLBuffer(textModel, errors, system, true);
    });
    EXPECT_TRUE(clean.result);
    EXPECT_TRUE(clean.errors.empty());
    Outcome broken = outcomeOf([](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
        return VEKT::loadKPLBuffer("int[5, 3] y;\nprocess P() { state A; init A; }\nsystem P;\n", errors,
                                   system, true);
    });
    EXPECT_FALSE(broken.result);
    EXPECT_EQ(broken.errors, (std::vector<std::string>{"/nta/declaration 1.5-1.6 Invalid integer range",
                                                       "/nta/declaration 1.8-1.9 Invalid integer range"}));
}

// The syntax flag reaches every fragment: each text below is old syntax
// only.
TEST(Load, SyntaxFlagSelectsTheDialect)
{
    const std::string xml = "<nta><declaration>clock x; int i; const N 5;</declaration>"
                            "<template><name>P</name><location id=\"a\"><name>A</name></location><init ref=\"a\"/>"
                            "<transition><source ref=\"a\"/><target ref=\"a\"/>"
                            "<label kind=\"guard\">x &gt; 1, i &lt; N</label></transition></template>"
                            "<system>system P;</system></nta>";
    const char text[] = "clock x; const N 5;\nprocess P { state A; init A; trans A -> A { guard x > 1, x < N; }; }\n"
                        "system P;\n";
    for (bool newSyntax : {false, true}) {
        SCOPED_TRACE(newSyntax);
        Outcome fromXML = outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
            return VEKT::loadXMLBuffer(xml, errors, system, newSyntax);
        });
        Outcome fromText = outcomeOf([&](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
            return VEKT::loadKPLBuffer(text, errors, system, newSyntax);
        });
        EXPECT_EQ(fromXML.result, !newSyntax);
        EXPECT_EQ(fromXML.errors.empty(), !newSyntax);
        EXPECT_EQ(fromText.result, !newSyntax);
        EXPECT_EQ(fromText.errors.empty(), !newSyntax);
    }
}

TEST(Load, EveryLoadStartsFromCleanParserState)
{
    // A parse abandoned at a stack overflow, then in an open comment, and
    // then a clean model.
    EXPECT_FALSE(loadXML(document("x &lt;= 5", std::string(300, '(') + "x")).result);
    EXPECT_FALSE(loadXML(document("x &lt;= 5 /* open")).result);
    Outcome clean = loadXML(document());
    EXPECT_TRUE(clean.result);
    EXPECT_TRUE(clean.errors.empty());
}

// A builder that runs out of memory where the number 666 is read.
class ExhaustedBuilder : public VEKT::SystemBuilder {
public:
    using SystemBuilder::SystemBuilder;
    void pushNumber(int value) override
    {
        if (value == 666)
            throw std::bad_alloc();
        SystemBuilder::pushNumber(value);
    }
};

// Exhausted memory in the builder leaves every reader, from a global
// declaration, a template, open statement blocks or a query, with
// libxml2's error channels as they were and nothing of the parse left for
// the next one, which answers as it does in a fresh process.
TEST(LoadMemory, ExhaustedMemoryInTheBuilderLeavesEveryReaderIdle)
{
    const std::string function = "int f() { while (i != 3) { if (i == 1) { i = 666; } } return 0; }";
    const std::string kpl = std::string("int i;\n") + function + "\nprocess P() { state A; init A; }\nsystem P;\n";
    const std::string inTemplate = document("x &lt;= 5", "x &gt; 666");
    const std::string inFunction =
        document().replace(document().find("int i;"), 6, "int i; " + function);
    const std::vector<std::function<void(VEKT::ParserBuilder*, VEKT::ErrorCollector*)>> parses = {
        [&](VEKT::ParserBuilder* builder, VEKT::ErrorCollector* errors) {
            VEKT::parseXMLBuffer(inTemplate, builder, errors, true);
        },
        [&](VEKT::ParserBuilder* builder, VEKT::ErrorCollector* errors) {
            VEKT::parseXMLBuffer(inFunction, builder, errors, true);
        },
        [&](VEKT::ParserBuilder* builder, VEKT::ErrorCollector* errors) {
            VEKT::parseKPLBuffer(kpl.c_str(), builder, errors, true, VEKT::PART_MODEL);
        },
        [&](VEKT::ParserBuilder* builder, VEKT::ErrorCollector* errors) {
            TemporaryFile temporary(kpl);
            FILE* file = std::fopen(temporary.path.c_str(), "r");
            ASSERT_NE(file, nullptr);
            struct Closer {
                FILE* file;
                ~Closer() { std::fclose(file); }
            } closer{file};
            VEKT::parseKPLFile(file, builder, errors, true);
        },
        [&](VEKT::ParserBuilder* builder, VEKT::ErrorCollector* errors) {
            VEKT::parsePropertyBuffer("A[] i != 666 /* open", builder, errors);
        },
    };
    const Outcome xml = loadXML(document("x &lt;= 5 /* open", "x y"));
    const Outcome text = outcomeOf([](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
        return VEKT::loadKPLBuffer(textModel, errors, system, true);
    });
    for (size_t index = 0; index < parses.size(); ++index) {
        SCOPED_TRACE(index);
        const xmlStructuredErrorFunc structured = xmlStructuredError;
        void* const structuredContext = xmlStructuredErrorContext;
        const xmlGenericErrorFunc generic = xmlGenericError;
        {
            VEKT::ErrorCollector errors;
            VEKT::TimedAutomataSystem system;
            ExhaustedBuilder builder(&system);
            EXPECT_THROW(parses[index](&builder, &errors), std::bad_alloc);
        }
        EXPECT_EQ(xmlStructuredError, structured);
        EXPECT_EQ(xmlStructuredErrorContext, structuredContext);
        EXPECT_EQ(xmlGenericError, generic);
        EXPECT_EQ(loadXML(document("x &lt;= 5 /* open", "x y")), xml);
        EXPECT_EQ(outcomeOf([](VEKT::ErrorCollector* errors, VEKT::TimedAutomataSystem* system) {
                      return VEKT::loadKPLBuffer(textModel, errors, system, true);
                  }),
                  text);
    }
}

// libxml2 running out of memory at any one of its requests while a
// document is loaded is exhausted memory or goes unnoticed, never a fault
// of the document; neither a declared entity nor an attribute value is
// lost to it.
TEST(LoadMemory, EveryLibxmlAllocationThatFailsIsExhaustedMemory)
{
    const std::string guarded = document("x &lt;= 5", "x &gt; 1 &amp;&amp; i == 0");
    const std::string declaring = "<!DOCTYPE nta [<!ENTITY a 'b'>]>" + document();
    const Outcome clean = loadXML(guarded);
    const Outcome refused = loadXML(declaring);
    ASSERT_TRUE(clean.result);
    ASSERT_FALSE(refused.result);
    testing_xml::FailingLibxmlAllocator allocator;
    for (const auto& [text, expected] : {std::pair{guarded, clean}, std::pair{declaring, refused}}) {
        for (long failing = 0;; ++failing) {
            SCOPED_TRACE(failing);
            allocator.arm(failing);
            bool exhausted = false;
            Outcome outcome;
            try {
                outcome = loadXML(text);
            } catch (const std::bad_alloc&) {
                exhausted = true;
            }
            const bool failed = testing_xml::FailingLibxmlAllocator::failed();
            allocator.arm(-1);
            if (!exhausted) {
                EXPECT_EQ(outcome, expected);
            }
            if (!failed)
                break;
        }
    }
}

struct ParsedExpression {
    std::string text;
    std::vector<std::string> errors;
};

ParsedExpression parseIn(VEKT::TimedAutomataSystem& system, const char* text)
{
    VEKT::ErrorCollector errors;
    VEKT::expression_t expression = VEKT::parseExpression(text, &errors, &system, true);
    return {expression.empty() ? "<empty>" : expression.toString(), describe(errors.getErrors())};
}

TEST(ParseExpression, ResolvesInTheGlobalsAndChecksTheResult)
{
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    {
        VEKT::SystemBuilder builder(&system);
        VEKT::parseKPLBuffer("clock x; int i; chan c;", &builder, &errors, true, VEKT::PART_DECLARATIONS);
        ASSERT_FALSE(errors.hasErrors());
    }
    ParsedExpression sum = parseIn(system, "i + 2 * i");
    EXPECT_EQ(sum.text, "i + 2 * i");
    EXPECT_TRUE(sum.errors.empty());

    // After a syntax error the last expression built is the result and
    // nothing is type-checked.
    ParsedExpression broken = parseIn(system, "x +");
    EXPECT_EQ(broken.text, "x");
    EXPECT_EQ(broken.errors, std::vector<std::string>{" 1.3-1.4 syntax error, unexpected $end"});

    ParsedExpression empty = parseIn(system, "");
    EXPECT_EQ(empty.text, "<empty>");
    EXPECT_EQ(empty.errors, std::vector<std::string>{" 1.1-1.1 syntax error, unexpected $end"});

    ParsedExpression typeError = parseIn(system, "c + 1");
    EXPECT_EQ(typeError.text, "c + 1");
    EXPECT_EQ(typeError.errors, std::vector<std::string>{" 1.1-1.6 Invalid operands to binary operator"});
}

} // namespace
