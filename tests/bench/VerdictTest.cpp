// The known verdicts of the benchmark models, on small instances, in both
// search orders, through the end-to-end benchmark's own check.

#include "bench/end_to_end/PropertyRun.h"
#include "bench/models/BenchmarkModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::string family;
    int size;
};

class KnownVerdicts : public testing::TestWithParam<Case> {};

// For every property the generated model lists, both search orders are run and the status must be
// 2 where the property holds and 3 where it does not; a property that fails to load stops the test
// through ASSERT_TRUE.
TEST_P(KnownVerdicts, AgreeInBothOrders)
{
    models::BenchmarkModel model;
    ASSERT_TRUE(models::generate(GetParam().family, GetParam().size, model));
    for (const models::Property& property : model.properties) {
        for (int order : {0, 1}) {
            SCOPED_TRACE(property.text + (order == 0 ? " (breadth first)" : " (depth first)"));
            const PropertyRun run = runProperty(model.document, property.text, order);
            ASSERT_TRUE(run.checked) << run.error;
            EXPECT_EQ(run.status, property.holds ? 2 : 3);
            // Every search counts its successors or its stored entries.
            EXPECT_GT(run.successors + run.stored, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Benchmarks, KnownVerdicts,
                         testing::Values(Case{"fischer", 3}, Case{"fischer-broken", 2}, Case{"fischer-broken", 3},
                                         Case{"train-gate", 3}, Case{"csma-cd", 3}, Case{"fddi", 3},
                                         Case{"independent-clocks", 3}, Case{"reset-and-wait", 40},
                                         Case{"ladder", 6}, Case{"ladder-committed", 6}, Case{"fan", 5},
                                         Case{"fischer-template-clocks", 3}),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // hyphens become underscores: family "fischer-broken" with size 2
                             // gives "fischer_broken_2".
                             std::string name = info.param.family + "_" + std::to_string(info.param.size);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Every search reports the states it stored: the reachability search its
// passed-waiting list's, the leads-to search its liveness passed list's.
TEST(PropertyRun, CountsWhatTheSearchStored)
{
    const models::BenchmarkModel model = models::fischer(2, 2, 2);
    const PropertyRun safety = runProperty(model.document, model.properties[0].text, 0);
    ASSERT_TRUE(safety.checked) << safety.error;
    EXPECT_GT(safety.stored, 1);
    // The test expects at least one counted successor for each stored state other than the initial
    // one.
    EXPECT_GE(safety.successors, safety.stored - 1);
    const PropertyRun leadsTo = runProperty(model.document, "P1.req --> P1.wait", 0);
    ASSERT_TRUE(leadsTo.checked) << leadsTo.error;
    EXPECT_GT(leadsTo.stored, 0);
    // The leads-to search is expected to insert more often than the number of states it keeps.
    EXPECT_GT(leadsTo.inserts, leadsTo.stored);
}

TEST(PropertyRun, ReportsWhatDoesNotLoad)
{
    // This model is used only by the second and third calls.
    const models::BenchmarkModel model = models::fischer(2, 2, 2);
    // A declaration without its semicolon and no system line: loading fails, and the error starts
    // with "model: ".
    PropertyRun run = runProperty("<nta><declaration>int x</declaration></nta>", "A[] true", 0);
    EXPECT_FALSE(run.checked);
    EXPECT_EQ(run.error.rfind("model: ", 0), 0u) << run.error;
    // The model loads but the property names an unknown location, so the error starts with
    // "property: ".
    run = runProperty(model.document, "A[] P1.nowhere", 0);
    EXPECT_FALSE(run.checked);
    EXPECT_EQ(run.error.rfind("property: ", 0), 0u) << run.error;
    // Two lines are two properties; runProperty takes exactly one.
    run = runProperty(model.document, "A[] true\nE<> true", 0);
    EXPECT_FALSE(run.checked);
    EXPECT_EQ(run.error, "property: not one property");
}

} // namespace
