// A check whose search cannot fit in the server's memory costs the user
// that one answer: the command loop answers it as out of memory and the
// server goes on.

#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"

#include "server/FrontEnd.h"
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

TEST(OutOfMemory, CostsOneAnswerAndTheServerGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    const std::string outOfMemory =
        std::string("error\nOut of memory. See \n") + bugReportAddress + "\nfor more information.\n.\n";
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

} // namespace
