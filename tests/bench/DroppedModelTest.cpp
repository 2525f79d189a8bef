// A dropped model gives its address space back, not only its pages: under
// a limit on the address space, a server whose large model of many small
// declarations is gone takes every upload that a server that never had it
// takes. The smallest limit under which a server with the lamp takes a
// large array is found by bisection; under it, the same upload after the
// large model is taken.

#include "tests/Sanitized.h"
#include "tests/server/fixtures/LampModel.h"
#include "tests/server/fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using testing_server::lampModel;

std::string upload(const std::string& document) { return "newXMLSystem2\n" + document + ".\n"; }

// A model of one location P.A with `declarations` and the system line
// `system`.
std::string oneLocation(const std::string& declarations, const std::string& system = "system P;")
{
    return "<nta><declaration>" + declarations + "</declaration><template><name>P</name>"
           "<location id=\"a\"><name>A</name></location><init ref=\"a\"/></template>"
           "<system>" + system + "</system></nta>\n";
}

// Every declaration is a handful of small blocks of the parsed and the
// compiled model.
std::string manyDeclarations(const std::string& system)
{
    std::string declarations;
    for (int k = 0; k < 20000; ++k)
        declarations += "int v" + std::to_string(k) + ";\n";
    return oneLocation(declarations, system);
}

// Its compiled tables are a few large blocks.
const std::string largeArray = oneLocation("int a[200000];");

// The end of the answer to an accepted upload of a one-location model.
const std::string oneLocationEnd = "\nP\nP\n.\n.\n";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether, under a limit of `mebibytes`, the server answers `uploads` and
// then takes the large array, never running out of memory.
bool servedWhole(const std::string& uploads, int mebibytes)
{
    const testing_server::ServerRun run = testing_server::runServerProcess(
        VAKORU_LIMITED_SERVER, uploads + upload(largeArray) + "quit\n", std::chrono::seconds(120),
        {std::to_string(mebibytes)});
    EXPECT_FALSE(run.timedOut) << mebibytes << " MiB";
    return run.status == 0 && run.output.rfind("ok\n.\nok\n", 0) == 0
           && run.output.find("Out of memory") == std::string::npos && endsWith(run.output, oneLocationEnd);
}

TEST(DroppedModel, LeavesRoomForWhatAServerWithoutItTakes)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    const std::string lamp = upload(lampModel);
    int refused = 48;
    int served = 256;
    ASSERT_FALSE(servedWhole(lamp, refused));
    ASSERT_TRUE(servedWhole(lamp, served));
    while (served - refused > 1) {
        const int middle = (refused + served) / 2;
        (servedWhole(lamp, middle) ? served : refused) = middle;
    }
    // The large model is replaced by the lamp, or it is an upload's own
    // model, refused for an error at its end.
    const struct {
        const char* name;
        std::string uploads;
    } sessions[] = {{"replaced by the lamp", upload(manyDeclarations("system P;")) + upload(lampModel)},
                    {"refused for an error", upload(lampModel) + upload(manyDeclarations("system Q;"))}};
    for (const auto& session : sessions)
        EXPECT_TRUE(servedWhole(session.uploads, served)) << session.name << ", under " << served << " MiB";
}

} // namespace
