#include "server/ModelUpload.h"

#include "base/ErrorStream.h"
#include "fixtures/ModelDocument.h"
#include "server/ProtocolError.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(LoadModelBlock, LoadsTheBlockAndLeavesTheRequestAfterIt)
{
    std::ostringstream diagnostics;
    base::setErrorStream(&diagnostics);
    std::istringstream request(testing_server::ModelDocument().text() + "\n.\nversion\n");
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    loadModelBlock(request, errors, system);
    EXPECT_FALSE(errors.hasErrors());
    ASSERT_EQ(system.getProcesses().size(), 1u);
    EXPECT_EQ(system.getProcesses().front().symbol.getName(), "Q");
    std::string next;
    std::getline(request, next);
    EXPECT_EQ(next, "version");
    // The diagnostic stream is given back.
    EXPECT_EQ(base::errorStream(), &diagnostics);
    base::setErrorStream(&std::cerr);
}

TEST(LoadModelBlock, EndOfInputInsideTheBlockLoadsNothing)
{
    std::istringstream request(testing_server::ModelDocument().text() + "\n");
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    try {
        loadModelBlock(request, errors, system);
        FAIL() << "no ProtocolError";
    } catch (const ProtocolError& error) {
        EXPECT_STREQ(error.what(), "Protocol violation when receiving system");
    }
    EXPECT_TRUE(system.getProcesses().empty());
    EXPECT_TRUE(system.getTemplates().empty());
    EXPECT_EQ(base::errorStream(), &std::cerr);
}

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
