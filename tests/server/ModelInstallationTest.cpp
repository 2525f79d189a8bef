// An upload's model becomes current only once it is kept: one dropped
// unkept (its answer could not be written) gives the previous model back,
// and the session goes on as if the upload had never come.
#include "server/FrontEnd.h"

#include "fixtures/LampModel.h"
#include "fixtures/ModelDocument.h"
#include "server/CommandLoop.h"
#include "server/ModelUpload.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using testing_server::lampModel;

// The answers of `requests`, the greeting left out.
std::string answers(const std::string& requests)
{
    std::istringstream in(requests);
    std::ostringstream out;
    EXPECT_EQ(serve(in, out), 0);
    return out.str().substr(std::string("ok\n.\n").size());
}

std::unique_ptr<VEKT::TimedAutomataSystem> parsed(const std::string& document)
{
    std::istringstream block(document + ".\n");
    VEKT::ErrorCollector errors;
    auto system = std::make_unique<VEKT::TimedAutomataSystem>();
    loadModel(readModelBlock(block), errors, *system);
    EXPECT_FALSE(errors.hasErrors());
    return system;
}

const std::string checks = "modelCheck\nE<> Lamp.On\n.\ngetInitialState\n";

TEST(ModelInstallation, UnkeptGivesThePreviousModelBackWithoutAChecker)
{
    answers("newXMLSystem2\n" + lampModel + ".\n");
    const VEKT::TimedAutomataSystem* previous = frontEnd().currentSystem.get();
    const std::string expected = answers(checks);
    {
        ModelInstallation installed(parsed(testing_server::ModelDocument::rich().text() + "\n"), base::MemoryArena());
        EXPECT_NE(frontEnd().currentSystem.get(), previous);
        EXPECT_TRUE(frontEnd().currentChecker);
    }
    EXPECT_EQ(frontEnd().currentSystem.get(), previous);
    EXPECT_FALSE(frontEnd().currentChecker);
    EXPECT_EQ(frontEnd().simulationState, nullptr);
    EXPECT_EQ(answers(checks), expected);
}

TEST(ModelInstallation, KeptReplacesThePreviousModel)
{
    answers("newXMLSystem2\n" + testing_server::ModelDocument().text() + "\n.\n");
    std::unique_ptr<VEKT::TimedAutomataSystem> model = parsed(lampModel);
    const VEKT::TimedAutomataSystem* installedModel = model.get();
    {
        ModelInstallation installed(std::move(model), base::MemoryArena());
        installed.keep();
    }
    EXPECT_EQ(frontEnd().currentSystem.get(), installedModel);
    EXPECT_TRUE(frontEnd().currentChecker);
    EXPECT_EQ(answers(checks), "ok\nT\n.\nok\n0\n.\n0\n1\n0\n.\n1\n0\n6\n.\n.\n.\n");
}

} // namespace
