// Every model the upload accepts compiles: the models of the examples and
// of the server's and parser's tests, and many damaged variants of them.
#include "tests/model/CompiledModel.h"
#include "tests/server/fixtures/ModelDocument.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_server::ModelDocument;

// Reads the whole file in binary mode so the XML reaches the loader byte for byte.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds the corpus in three parts: every .xml in examples/models, ModelDocument fixtures changed
// field by field, and one hand-written XML model with an invariant, a guard and an assignment.
std::vector<std::string> documents()
{
    std::vector<std::string> result;
    // Four parent_path calls drop the file name and then compile, model and tests, reaching the
    // root.
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(root / "examples" / "models"))
        if (entry.path().extension() == ".xml")
            result.push_back(readFile(entry.path()));
    // An empty directory fails here, so a wrong root path is not hidden by the fixtures added
    // after it.
    EXPECT_FALSE(result.empty());

    ModelDocument plain;
    ModelDocument rich = ModelDocument::rich();
    ModelDocument two;
    two.instantiation = "Q = P(i, 2 + 3);\nR = P(i, (1 + 2) * 3);";
    two.system = "system R, Q;";
    ModelDocument bare;
    bare.parameter = "";
    bare.localDeclaration = "int j; const int k = 1;";
    bare.instantiation = "";
    bare.system = "system P;";
    // These two fixtures put function calls into a guard and an assignment, and a while loop into
    // a function body.
    ModelDocument calls;
    calls.declaration = "clock x; int i; chan c;\nint f(int a) { return a + i; }\nint g() { i++; return i; }";
    calls.guard = "x > 1 && f(2) > 0";
    calls.assignment = "i = g()";
    ModelDocument loops;
    loops.declaration = "clock x; int i; chan c; int f(int a) { while (a > 0) { a--; } return a; }";
    loops.assignment = "x = 0, j = f(k)";
    for (const ModelDocument* model : {&plain, &rich, &two, &bare, &calls, &loops})
        result.push_back(model->text());

    // Written directly in XML, with < and > escaped inside the labels.
    result.push_back("<nta><declaration>clock x; int i;</declaration>"
                     "<template><name>P</name>"
                     "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 5</label></location>"
                     "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
                     "<transition><source ref=\"a\"/><target ref=\"b\"/>"
                     "<label kind=\"guard\">x &gt; 1</label><label kind=\"assignment\">x = 0, i = i + 1</label>"
                     "</transition></template><system>system P;</system></nta>");
    return result;
}

// Loads the document; when the upload accepts it, it must compile and give
// an initial state or an evaluation failure of its initialiser.
bool compilesWhenAccepted(const std::string& document)
{
    // Tables are cleared before loading and again after the handles are dropped, so nothing one
    // document leaves behind reaches the next.
    CompiledModel::clearTables();
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem parsed;
    // A document the loader rejects counts as not accepted and is never built.
    if (!VEKT::loadXMLBuffer(document, &errors, &parsed, true))
        return false;
    base::Handle<CommonBuilder> builder = new CommonBuilder(&parsed);
    base::Handle<System> system;
    try {
        // Building, process analysis, the clock-reset query and the initial state with its
        // invariants each run once; the state is released before the handles are dropped.
        system = builder->build();
        system->analyseProcesses();
        builder->hasNonZeroClockReset();
        GlobalState* state = system->getInitialState();
        system->applyInvariants(state);
        state->release();
    } catch (const CannotEvaluateExpression&) {
    } catch (const std::exception& failure) {
        // Any other exception fails the test with the full document, so a damaged variant can be
        // reproduced.
        ADD_FAILURE() << failure.what() << "\n" << document;
    }
    // The system is dropped before the builder that made it, and both before the tables are
    // cleared.
    system = nullptr;
    builder = nullptr;
    CompiledModel::clearTables();
    return true;
}

TEST(ModelCorpus, AcceptedModelsCompile)
{
    for (const std::string& document : documents())
        EXPECT_TRUE(compilesWhenAccepted(document)) << document;
}

// A guard of 10^5 terms is refused when it is read (it is nested too
// deeply); 900 terms compile and run.
TEST(ModelCorpus, LongGuardsAreRefusedOrCompile)
{
    for (int terms : {900, 100000}) {
        std::string guard = "i";
        for (int k = 0; k < terms; ++k)
            guard += " + 1";
        CompiledModel::clearTables();
        VEKT::ErrorCollector errors;
        VEKT::TimedAutomataSystem parsed;
        const std::string text = "int[0, 9] i;\nprocess P() { state A; init A; trans A -> A { guard " + guard +
                                 " > 0; }; }\nsystem P;\n";
        const bool loaded = VEKT::loadKPLBuffer(text.c_str(), &errors, &parsed, true);
        EXPECT_EQ(loaded, terms == 900) << terms;
        if (!loaded)
            continue;
        base::Handle<CommonBuilder> builder = new CommonBuilder(&parsed);
        base::Handle<System> system = builder->build();
        GlobalState* state = system->getInitialState();
        // i starts at 0, the lower bound of [0, 9], so the guard reads 0 + 900 > 0 and holds.
        EXPECT_TRUE(system->getProcess(0)->getTransitions()[0]->evaluateDataGuard(*state));
        state->release();
        system = nullptr;
        builder = nullptr;
        CompiledModel::clearTables();
    }
}

// Damage inside the model texts: characters deleted, repeated or swapped,
// so that many variants are still models the upload accepts.
TEST(ModelCorpus, AcceptedVariantsCompile)
{
    const std::vector<std::string> originals = documents();
    // A fixed seed makes the 1500 variants the same on every run.
    std::mt19937 random(13);
    // pick(bound) draws uniformly from 0 to bound - 1.
    auto pick = [&random](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random); };
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string document = originals[pick(originals.size())];
        // Each variant gets one to three edits: deleting 1 to 3 characters, repeating up to 6
        // characters in place, or swapping two characters anywhere.
        for (int change = 0, count = 1 + int(pick(3)); change < count; ++change) {
            const size_t at = pick(document.size());
            switch (pick(3)) {
            case 0:
                document.erase(at, 1 + pick(3));
                break;
            case 1:
                document.insert(at, document.substr(at, 1 + pick(6)));
                break;
            default:
                std::swap(document[at], document[pick(document.size())]);
                break;
            }
        }
        // compilesWhenAccepted already reports build failures itself, so the count only tells how
        // many variants loaded.
        accepted += compilesWhenAccepted(document) ? 1 : 0;
    }
    // More than 50 accepted variants make sure the run compiles damaged models and does not only
    // reject them.
    EXPECT_GT(accepted, 50);
}

} // namespace
