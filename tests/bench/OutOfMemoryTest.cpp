// A request that cannot fit in the server's memory costs the user that one
// answer: the command loop answers it as out of memory and the server goes
// on, with the model it had.

#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"

#include "server/FrontEnd.h"
#include "tests/Sanitized.h"
#include "tests/server/fixtures/LampModel.h"
#include "tests/server/fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two counters that step independently, with a large array in every state:
// far more distinct states than the limit holds, each a few KiB.
std::string unboundedModel()
{
    models::Template grid{"Grid", "", "", {{"Step", "", false, false}}, {}};
    grid.edges = {{"Step", "Step", "a < 30000", "", "a = a + 1, ballast[a % SIZE] = a"},
                  {"Step", "Step", "b < 30000", "", "b = b + 1"}};
    models::Network network;
    network.declarations = "const int SIZE = 1000;\n"
                           "int[0, 30000] a, b;\n"
                           "int ballast[SIZE];";
    network.templates = {grid};
    network.system = "system Grid;";
    return models::writeDocument(network);
}

std::string upload(const std::string& document) { return "newXMLSystem2\n" + document + ".\n"; }

const std::string outOfMemory =
    std::string("error\nOut of memory. See \n") + bugReportAddress + "\nfor more information.\n.\n";

TEST(OutOfMemory, CostsOneAnswerAndTheServerGoesOn)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    const std::string request = upload(unboundedModel()) + "modelCheck\nE<> ballast[0] == 1\n.\n" +
                                "version\n" + upload(models::fischer(3, 2, 2).document) +
                                "modelCheck\nE<> P1.cs\n.\nmodelCheck\nA[] not (P1.cs and P2.cs)\n.\nquit\n";
    testing_server::ServerRun run = testing_server::runServerProcess(VAKORU_LIMITED_SERVER, request);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);

    const std::string::size_type failure = run.output.find(outOfMemory);
    ASSERT_NE(failure, std::string::npos) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
    // The upload was answered in full before the check failed.
    EXPECT_EQ(run.output.substr(failure - 2, 2), ".\n");
    const std::string after = run.output.substr(failure + outOfMemory.size());
    const std::string version = "ok\nVAKORU version 3.5.3, Dec 2004 -- server.\n.\n";
    ASSERT_EQ(after.substr(0, version.size()), version);
    // The next upload is accepted and both its checks are answered.
    const std::string verdicts = "ok\nT\n.\nok\nT\n.\n";
    ASSERT_GE(after.size(), verdicts.size());
    EXPECT_EQ(after.substr(after.size() - verdicts.size()), verdicts) << after;
    EXPECT_EQ(after.find("error"), std::string::npos) << after;
}

// A model of one location whose declaration is `declaration`.
std::string arrayModel(const std::string& declaration)
{
    return "<nta><declaration>" + declaration + "</declaration><template><name>P</name>"
           "<location id=\"a\"><name>A</name></location><init ref=\"a\"/></template>"
           "<system>system P;</system></nta>\n";
}

// A model that parses in a few KiB but whose compiled tables need far more
// than the limit: a table row, a variable and a state cell per element.
const std::string hugeArrayModel = arrayModel("int a[4000000];");

using testing_server::lampModel;

// The new model replaces the current one only once it is compiled: an
// upload that runs out of memory while compiling leaves the lamp, which
// still compiles and answers under the same limit.
TEST(OutOfMemoryUpload, KeepsThePreviousModel)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    const std::string request = upload(lampModel) + upload(hugeArrayModel) + "modelCheck\nE<> Lamp.On\n.\n"
                                + "getInitialState\n" + upload(lampModel) + "quit\n";
    testing_server::ServerRun run =
        testing_server::runServerProcess(VAKORU_LIMITED_SERVER, request, std::chrono::seconds(120), {"96"});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const std::string lampUpload = "ok\n.\n\nt(0) x \nLamp\nLamp\n.\n.\n";
    EXPECT_EQ(run.output, "ok\n.\n" + lampUpload + outOfMemory + "ok\nT\n.\n" + "ok\n0\n.\n0\n1\n0\n.\n1\n0\n6\n.\n.\n.\n"
                              + lampUpload);
}

// A refused upload gives back what its compilation took: the current model
// compiles again under the same limit and answers.
TEST(OutOfMemoryUpload, GivesBackWhatTheRefusedModelTook)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    const std::string request = upload(arrayModel("int a[100000];")) + upload(hugeArrayModel)
                                + "modelCheck\nE<> P.A\n.\nquit\n";
    testing_server::ServerRun run =
        testing_server::runServerProcess(VAKORU_LIMITED_SERVER, request, std::chrono::seconds(120), {"96"});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const std::string tail = outOfMemory + "ok\nT\n.\n";
    ASSERT_GE(run.output.size(), tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail)
        << run.output.substr(run.output.size() > 500 ? run.output.size() - 500 : 0);
    EXPECT_EQ(run.output.find("error"), run.output.size() - tail.size());
}

// A state of a million bytes with 30 edges enabled in it: its transitions
// need some 60 MB, more than the limit leaves. The refused getTransitions
// gives back the states it took, so the initial state, which fitted
// before, fits again.
TEST(OutOfMemory, ARefusedRequestGivesBackWhatItTook)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    std::string edges;
    for (int i = 0; i < 30; ++i)
        edges += "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &gt;= 1</label>"
                 "<label kind=\"assignment\">a[" + std::to_string(i) + "] = 3, m = 1</label></transition>";
    const std::string model = "<nta><declaration>clock x; int[0, 3] a[500000]; int[0, 3] m;</declaration>"
                              "<template><name>P</name>"
                              "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 4</label></location>"
                              "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>" + edges +
                              "</template><system>system P;</system></nta>\n";
    std::string zeros;
    for (int i = 0; i < 500001; ++i)
        zeros += "0\n";
    const std::string initialState = "getInitialState\n";
    const std::string transitions = "getTransitions\n0\n.\n1\n0\n8\n.\n.\n" + zeros + ".\n";
    const std::string request = upload(model) + initialState + initialState + transitions + initialState
                                + initialState + "quit\n";
    testing_server::ServerRun run =
        testing_server::runServerProcess(VAKORU_LIMITED_SERVER, request, std::chrono::seconds(120), {"105"});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    // Locations, the zone 0 <= x <= 4, the 500,001 values.
    const std::string state = "ok\n0\n.\n0\n1\n0\n.\n1\n0\n8\n.\n.\n" + zeros + ".\n";
    const std::string tail = state + state + outOfMemory + state + state;
    ASSERT_GE(run.output.size(), tail.size());
    EXPECT_TRUE(run.output.compare(run.output.size() - tail.size(), tail.size(), tail) == 0)
        << run.output.substr(run.output.size() > 500 ? run.output.size() - 500 : 0);
}

} // namespace
