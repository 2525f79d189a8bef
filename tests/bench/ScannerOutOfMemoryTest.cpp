// A request whose text the scanner cannot copy is answered as out of memory,
// like any other, also where the reader records the builder's faults as
// errors of the model: the server keeps its model and goes on. Just below the
// smallest limit under which such a request is served, the scanner's copy
// of its 10 MiB text is the allocation that fails.

#include "server/FrontEnd.h"
#include "tests/Sanitized.h"
#include "tests/server/fixtures/LampModel.h"
#include "tests/server/fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using testing_server::lampModel;

const std::string lampUpload = "ok\n.\n\nt(0) x \nLamp\nLamp\n.\n.\n";
const std::string lampReached = "ok\nT\n.\n";

const std::string outOfMemory =
    std::string("error\nOut of memory. See \n") + bugReportAddress + "\nfor more information.\n.\n";

constexpr size_t tenMiB = size_t(10) << 20;

std::string upload(const std::string& document) { return "newXMLSystem2\n" + document + ".\n"; }

// The lamp with `text` put after `anchor` (which it holds once).
std::string lampWith(const std::string& anchor, const std::string& text)
{
    std::string model = lampModel;
    model.insert(model.find(anchor) + anchor.size(), text);
    return model;
}

std::string commentLines(size_t size)
{
    const std::string line = "// " + std::string(76, 'c') + "\n";
    std::string lines;
    lines.reserve(size);
    while (lines.size() + line.size() <= size)
        lines += line;
    return lines;
}

// One request with a 10 MiB text, sent after the lamp's upload, and what
// it answers when memory suffices. The text is made by the test that sends
// it: listing the tests makes none.
struct HugeText {
    const char* name;
    std::string (*request)();
    std::string answer;
};

std::ostream& operator<<(std::ostream& out, const HugeText& text) { return out << text.name; }

class ScannerOutOfMemory : public testing::TestWithParam<HugeText> {
protected:
    // tooSmall: the server could not start, or the lamp itself did not fit.
    enum class Outcome { served, outOfMemory, tooSmall, other };

    void SetUp() override
    {
        if (testing_build::sanitized)
            GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
        session_ = upload(lampModel) + GetParam().request() + "modelCheck\nE<> Lamp.On\n.\nquit\n";
    }

    // Runs the lamp's upload, the request and the lamp's check under a
    // limit of `mebibytes`; served and outOfMemory have the server go on
    // with the lamp and end normally.
    Outcome runUnder(int mebibytes)
    {
        const testing_server::ServerRun run = testing_server::runServerProcess(
            VAKORU_LIMITED_SERVER, session_, std::chrono::seconds(120), {std::to_string(mebibytes)});
        const std::string start = "ok\n.\n" + lampUpload;
        if (!run.timedOut && run.status == 0) {
            if (run.output == start + GetParam().answer + lampReached)
                return Outcome::served;
            if (run.output == start + outOfMemory + lampReached)
                return Outcome::outOfMemory;
        }
        if (!run.timedOut && (run.output.empty() || run.output.rfind("ok\n.\n" + outOfMemory, 0) == 0))
            return Outcome::tooSmall;
        ADD_FAILURE() << "under " << mebibytes << " MiB: status " << run.status << (run.timedOut ? ", timed out" : "")
                      << ", answered\n"
                      << run.output.substr(0, 2000);
        return Outcome::other;
    }

private:
    std::string session_;
};

TEST_P(ScannerOutOfMemory, IsAnsweredAsOutOfMemoryAndTheModelStays)
{
    // The lamp alone is served under the low end, the whole session under
    // the high end; the smallest limit that serves the request lies between.
    int refused = 48;
    Outcome low = runUnder(refused);
    for (; low == Outcome::tooSmall && refused < 512; low = runUnder(refused))
        refused += 8;
    ASSERT_EQ(low, Outcome::outOfMemory) << refused << " MiB";
    int served = refused + 112;
    Outcome high = runUnder(served);
    for (; high == Outcome::outOfMemory && served < 2048; high = runUnder(served))
        served *= 2;
    ASSERT_EQ(high, Outcome::served) << served << " MiB";
    while (served - refused > 1) {
        const int middle = (refused + served) / 2;
        const Outcome outcome = runUnder(middle);
        ASSERT_TRUE(outcome == Outcome::served || outcome == Outcome::outOfMemory) << middle << " MiB";
        (outcome == Outcome::served ? served : refused) = middle;
    }
    // The scanner's copy is the last large allocation of the request.
    for (int below = 1; below <= 3; ++below)
        EXPECT_EQ(runUnder(served - below), Outcome::outOfMemory) << served - below << " MiB";
}

INSTANTIATE_TEST_SUITE_P(
    HugeTexts, ScannerOutOfMemory,
    testing::Values(
        HugeText{"Declaration", [] { return upload(lampWith("clock x;", "\n" + commentLines(tenMiB))); }, lampUpload},
        HugeText{"TemplateDeclaration",
                 [] {
                     return upload(
                         lampWith("<name>Lamp</name>", "<declaration>" + commentLines(tenMiB) + "</declaration>"));
                 },
                 lampUpload},
        HugeText{"SystemLine", [] { return upload(lampWith("system Lamp;", std::string(tenMiB, ' '))); }, lampUpload},
        HugeText{"Property", [] { return "modelCheck\nE<> Lamp.On" + std::string(tenMiB, ' ') + "\n.\n"; },
                 lampReached}),
    [](const testing::TestParamInfo<HugeText>& info) { return std::string(info.param.name); });

} // namespace
