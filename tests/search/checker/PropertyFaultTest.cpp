// Checks whose property cannot be evaluated on a state they meet: maybe
// when they find no witness, their letter and trace when they find one,
// also when they continue the previous check's search.
#include "tests/search/checker/CheckerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A -> C -> B; C is committed and the only state with n = 2, where a[n]
// does not exist. The conservative and the aggressive reduction leave C
// unstored, so a continued search must regenerate it.
const char* const throughC =
    "int[0, 3] n; int a[2];\n"
    "process P() {\nstate A, C, B;\ncommit C;\ninit A;\n"
    "trans A -> C { assign n = 2; }, C -> B { assign n = 0; };\n}\nsystem P;\n";

TEST(PropertyFaultTest, AContinuedSearchAnswersForItsOwnProperty)
{
    ParsedModel model(throughC);
    for (int reduction : {0, 1, 2})
        for (int order : {0, 1}) {
            SCOPED_TRACE("reduction " + std::to_string(reduction) + " order " + std::to_string(order));
            Options options = makeOptions(0, 0, order);
            options.reduction = reduction;
            options.reuse = true;
            ModelChecker checker(&model.parsed, &options);
            // Stops at the initial state; the next checks continue from it.
            EXPECT_EQ(checkProperty(checker, "E<> P.A"), SATISFIED);
            EXPECT_FALSE(checker.isReused());
            EXPECT_EQ(checkProperty(checker, "A[] (P.C imply a[n] == 0)"), MAYBE_SATISFIED);
            EXPECT_TRUE(checker.isReused());
            // The whole search is stored: only the replay meets C.
            EXPECT_EQ(checkProperty(checker, "A[] (P.C imply a[n] == 0)"), MAYBE_SATISFIED);
            EXPECT_TRUE(checker.isReused());
            EXPECT_EQ(checkProperty(checker, "A[] (P.B imply a[n] == 0)"), SATISFIED);
            EXPECT_TRUE(checker.isReused());
            EXPECT_EQ(checkProperty(checker, "E<> P.C and a[n] != 0"), MAYBE_SATISFIED);
            EXPECT_EQ(checkProperty(checker, "E<> a[n] == 0 and P.B"), SATISFIED);
            EXPECT_TRUE(checker.isReused());
            // Leads-to reuses the search of leads-to only (no LU
            // extrapolation): the second continues the first.
            EXPECT_EQ(checkProperty(checker, "P.C --> a[n] == 0"), MAYBE_SATISFIED);
            EXPECT_EQ(checkProperty(checker, "P.C --> a[n] == 0"), MAYBE_SATISFIED);
            EXPECT_TRUE(checker.isReused());
            EXPECT_EQ(checkProperty(checker, "P.C --> P.B"), SATISFIED);
            EXPECT_TRUE(checker.isReused());
        }
}

TEST(PropertyFaultTest, AWitnessFoundAfterAFaultKeepsItsTraceAndMaybeHasNone)
{
    ParsedModel model(throughC);
    const Options options = makeOptions(0, 1);
    ModelChecker checker(&model.parsed, &options);
    JobHandle job;
    EXPECT_EQ(checkProperty(checker, "E<> a[n] == 0 and P.B", &job), SATISFIED);
    ASSERT_TRUE(job->prefix);
    EXPECT_EQ(job->prefix->length(), 2);
    EXPECT_EQ(checkProperty(checker, "A[] (a[n] == 0 and not P.B)", &job), NOT_SATISFIED);
    ASSERT_TRUE(job->prefix);
    EXPECT_EQ(job->prefix->length(), 2);
    EXPECT_EQ(checkProperty(checker, "E<> P.C and a[n] != 0", &job), MAYBE_SATISFIED);
    EXPECT_FALSE(job->prefix);
    EXPECT_FALSE(job->loop);
}

} // namespace
