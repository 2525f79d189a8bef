/*
 * Tests the upload path: readModelBlock takes a model document from the request stream up to its
 * terminating "." line, loadModel fills a TimedAutomataSystem and collects problems in an
 * ErrorCollector, and writeModelMessages turns those problems into an answer. The tests check
 * which input stays unread, that nothing is loaded when input ends early, that the error stream is
 * given back, and that libxml2's complaints become model errors.
 */
#include "server/ModelUpload.h"

#include "base/ErrorStream.h"
#include "fixtures/ModelDocument.h"
#include "server/ProtocolError.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(ModelBlock, LoadsTheBlockAndLeavesTheRequestAfterIt)
{
    std::ostringstream diagnostics;
    // Diagnostics go to a string stream so the test can check afterwards that loading leaves this
    // stream in place.
    base::setErrorStream(&diagnostics);
    std::istringstream request(testing_server::ModelDocument().text() + "\n.\nversion\n");
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    loadModel(readModelBlock(request), errors, system);
    EXPECT_FALSE(errors.hasErrors());
    ASSERT_EQ(system.getProcesses().size(), 1u);
    EXPECT_EQ(system.getProcesses().front().symbol.getName(), "Q");
    std::string next;
    std::getline(request, next);
    EXPECT_EQ(next, "version");
    // The diagnostic stream is given back.
    EXPECT_EQ(base::errorStream(), &diagnostics);
    // Resets to std::cerr, which the next test expects the error stream to be.
    base::setErrorStream(&std::cerr);
}

TEST(ModelBlock, EndOfInputInsideTheBlockLoadsNothing)
{
    // No "." line follows the document, so input ends inside the block.
    std::istringstream request(testing_server::ModelDocument().text() + "\n");
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    try {
        loadModel(readModelBlock(request), errors, system);
        FAIL() << "no ProtocolError";
    } catch (const ProtocolError& error) {
        EXPECT_STREQ(error.what(), "Protocol violation when receiving system");
    }
    // The throw leaves no partial model: neither processes nor templates were added.
    EXPECT_TRUE(system.getProcesses().empty());
    EXPECT_TRUE(system.getTemplates().empty());
    EXPECT_EQ(base::errorStream(), &std::cerr);
}

// Whatever libxml2 finds in a document reaches the answer as a model
// error, and nothing of it the server's standard output or error. (libxml2
// has read these short documents whole before the walk reaches an element,
// and names where in the document it found a fault.)
TEST(ModelBlock, LibxmlWritesNothingAndItsErrorsAreModelErrors)
{
    // A shared tail closing nta, whose guard label refers to the entity h; each case puts its own
    // head before it.
    const std::string edge = "<template><name>P</name><location id=\"a\"/><init ref=\"a\"/><transition>"
                             "<source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">&h;</label></transition>"
                             "</template><system>system P;</system></nta>";
    struct Case {
        std::string document;
        const char* answer;
    };
    // Recursive entity declarations are refused with no path or position. With an external DTD,
    // &h; stays unread and is reported at the label's path. The undeclared prefix n makes the
    // document not well-formed.
    const Case cases[] = {
        {"<!DOCTYPE nta [<!ENTITY h \"&g;\"><!ENTITY g \"&h;\">]><nta><declaration>clock x;</declaration>" + edge,
         "ok\nerror\n\n-1 -1 -1 -1\nEntity declarations are not allowed\n.\n.\n"},
        {"<!DOCTYPE nta PUBLIC '-//Vakoru//DTD model//EN' 'model.dtd'>\n"
         "<nta><declaration>clock x;</declaration>" + edge,
         "ok\nerror\n/nta/template[1]/transition[1]/label[1]\n1 1 1 4\nEntity reference '&h;' is not read\n.\n.\n"},
        {"<nta><declaration>clock x;</declaration><template n:x=\"1\"><name>P</name></template></nta>",
         "ok\nerror\n\n1 58 1 59\nThe document is not well-formed XML\n.\n.\n"},
    };
    for (const Case& c : cases) {
        std::istringstream request(c.document + "\n.\n");
        VEKT::ErrorCollector errors;
        VEKT::TimedAutomataSystem system;
        // Both standard streams are captured around loadModel only, so anything libxml2 printed
        // would show up in written.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        loadModel(readModelBlock(request), errors, system);
        std::string written = testing::internal::GetCapturedStdout();
        written += testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, "") << c.document;
        std::ostringstream answer;
        writeModelMessages(answer, errors);
        EXPECT_EQ(answer.str(), c.answer) << c.document;
    }
}

// Each message is its kind, a path line (empty here), four positions (-1 when there are none), the
// text and ".". Errors come first although the warning was added first.
TEST(WriteModelMessages, ErrorsBeforeWarningsBetweenOkAndTheEnd)
{
    VEKT::ErrorCollector errors;
    errors.addWarning("%s", "first warning");
    errors.addError("%s", "first error");
    errors.addError("%s", "second error");
    std::ostringstream answer;
    writeModelMessages(answer, errors);
    EXPECT_EQ(answer.str(), "ok\n"
                            "error\n\n-1 -1 -1 -1\nfirst error\n.\n"
                            "error\n\n-1 -1 -1 -1\nsecond error\n.\n"
                            "warning\n\n-1 -1 -1 -1\nfirst warning\n.\n"
                            ".\n");
}

} // namespace
