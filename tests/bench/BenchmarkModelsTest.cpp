/*
 * Checks the generated benchmark models: each family at sizes 2, 3 and 10 must pass the server's
 * syntax check, naming its first and last process, and every property must compile against the
 * compiled model. Single tests cover the Fischer model's expected verdict, label escaping, and the
 * refusal of an unknown family.
 */
#include "bench/models/BenchmarkModels.h"
#include "bench/models/NetworkDocument.h"

#include "tests/model/CompiledModel.h"
#include "tests/server/fixtures/ServerProcess.h"

#include "search/checker/PropertyBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Instance {
    std::string family;
    int size;
};

std::vector<Instance> instances()
{
    std::vector<Instance> all;
    for (const std::string& family : models::families())
        for (int size : {2, 3, 10})
            all.push_back({family, size});
    return all;
}

class GeneratedModel : public testing::TestWithParam<Instance> {
protected:
    // Each test regenerates its model from the parameter; a failed generate is reported, but the
    // test goes on with whatever was produced.
    models::BenchmarkModel model()
    {
        models::BenchmarkModel model;
        EXPECT_TRUE(models::generate(GetParam().family, GetParam().size, model));
        return model;
    }
};

// The server's syntaxCheck accepts the document without errors or
// warnings and lists the instances from the first to the last.
TEST_P(GeneratedModel, PassesTheServersSyntaxCheck)
{
    const models::BenchmarkModel generated = model();
    // The request is the command line, then the document, then a line holding only a dot that ends
    // it.
    const std::string request = "syntaxCheck\n" + generated.document + ".\n";
    testing_server::ServerRun run = testing_server::runServerProcess(VAKORU_SERVER, request);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const std::string clean = "ok\n.\nok\n.\n\n\n";
    ASSERT_EQ(run.output.substr(0, clean.size()), clean) << run.output;
    const std::string& family = GetParam().family;
    // Searching after a newline matches a process name only at the start of an output line, and
    // the trailing newline keeps "\nP1\n" from matching P10.
    const std::string first = family == "train-gate" ? "Train1\n"
                              : family == "fddi"    ? "S1\n"
                              : family == "fan"     ? "F1\n"
                                                    : "P1\n";
    EXPECT_NE(run.output.find("\n" + first), std::string::npos);
    // reset-and-wait and the ladders have one process whatever their size,
    // the fan two companions after its spine.
    const bool single = family == "reset-and-wait" || family.rfind("ladder", 0) == 0;
    // For fddi at size 10 the last name is S10; for reset-and-wait it is P1 at any size.
    const std::string last = family == "fan" ? "G2\n"
                             : (family == "train-gate" ? "Train" : family == "fddi" ? "S" : "P") +
                                   std::to_string(single ? 1 : GetParam().size) + "\n";
    EXPECT_NE(run.output.find("\n" + last), std::string::npos);
}

// Every property parses and compiles against the compiled model.
TEST_P(GeneratedModel, PropertiesCompile)
{
    const models::BenchmarkModel generated = model();
    CompiledModel compiled(generated.document, true);
    ASSERT_TRUE(compiled.system);
    // One builder parses every property in turn, and the test expects it to hold exactly one
    // property after each parse.
    base::Handle<PropertyBuilder> builder = new PropertyBuilder(compiled.builder);
    for (const models::Property& property : generated.properties) {
        builder->parse(property.text.c_str());
        for (const VEKT::error_t& error : builder->getErrorCollector().getErrors())
            ADD_FAILURE() << property.text << ": " << error.toString();
        EXPECT_EQ(builder->getProperties().size(), 1u) << property.text;
    }
}

// Test names allow only letters, digits and underscores, so train-gate at size 10 becomes
// train_gate_10.
INSTANTIATE_TEST_SUITE_P(Families, GeneratedModel, testing::ValuesIn(instances()),
                         [](const testing::TestParamInfo<Instance>& info) {
                             std::string name = info.param.family + "_" + std::to_string(info.param.size);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(FischerModel, MutualExclusionIsExpectedExactlyWhenTheWaitIsLongEnough)
{
    for (int waitBound : {0, 1, 9, 10, 11}) {
        const models::BenchmarkModel model = models::fischer(3, 10, waitBound);
        ASSERT_FALSE(model.properties.empty());
        // Mutual exclusion of P2 and P3 is expected to hold only when the wait bound reaches the
        // 10 passed as second argument: 9 fails, while 10 and 11 hold.
        EXPECT_EQ(model.properties.front().holds, waitBound >= 10) << waitBound;
        EXPECT_NE(model.properties.front().text.find("not (P2.cs and P3.cs)"), std::string::npos);
    }
}

TEST(NetworkDocument, EscapesLabelTexts)
{
    EXPECT_EQ(models::escapeText("x <= k && y > 1"), "x &lt;= k &amp;&amp; y &gt; 1");
}

TEST(Generate, UnknownFamilyLeavesTheModel)
{
    models::BenchmarkModel model;
    model.name = "kept";
    // A refused family returns false and leaves the model as it was, its name included.
    EXPECT_FALSE(models::generate("dining-philosophers", 3, model));
    EXPECT_EQ(model.name, "kept");
}

} // namespace
