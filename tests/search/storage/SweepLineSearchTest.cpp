/*
 * Runs the same compiled counter model through a simple passed/waiting list and through the
 * sweep-line list, and checks that both explore as many states and find the same (i, b) pairs.
 * Three progress clauses are tried: none, i alone, and a guarded component that breaks the
 * sweep-line's ordering. For each case the layer messages the sweep-line list writes to stderr are
 * compared in full, and the failing case must throw "Bad progress measure".
 */
#include "ModelSearch.h"

#include "base/Exceptions.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/storage/SweepLinePassedWaitingListFactories.h"
#include "tests/model/CompiledModel.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// i counts up to 4 while b toggles: ten states, i never decreasing.
std::string counter(const std::string& progress)
{
    // The progress clause, when given, comes after the system line.
    return "clock x;\nint[0, 4] i;\nint[0, 1] b;\n"
           "process P() { state A { x <= 2 }; init A;\n"
           "  trans A -> A { guard i < 4 && x >= 1; assign i = i + 1, x = 0; },\n"
           "        A -> A { assign b = 1 - b; };\n"
           "}\nsystem P;\n" +
           progress;
}

// The (i, b) pairs of the states found.
std::set<std::pair<int, int>> values(const ModelSearch& search)
{
    std::set<std::pair<int, int>> out;
    // The integers follow declaration order, so index 0 is i and index 1 is b.
    for (const GlobalState* state : search.found)
        out.insert({state->getIntegers()->values()[0], state->getIntegers()->values()[1]});
    return out;
}

TEST(SweepLineSearch, FindsWhatTheSimpleListFindsWithAndWithoutMeasures)
{
    struct Case {
        const char* progress;
        const char* messages;
        bool bad;
    };
    // With "progress { i; }", the expected text shows layer (k+1) inserted before (k) is removed,
    // one layer for each value of i.
    for (const Case& c : std::vector<Case>{
             {"", "inserting ()\nremoving ()\n", false},
             {"progress { i; }",
              "inserting (0)\ninserting (1)\nremoving (0)\ninserting (2)\nremoving (1)\n"
              "inserting (3)\nremoving (2)\ninserting (4)\nremoving (3)\nremoving (4)\n", false},
             // Toggling b drops the guarded component below layer (0 0).
             {"progress { i; b == 0 : 2 * i; }", "inserting (0 0)\ninserting (1 2)\n", true},
         }) {
        SCOPED_TRACE(c.progress);
        std::set<std::pair<int, int>> simpleValues;
        int simpleExplored = 0;
        {
            CompiledModel model(counter(c.progress));
            ASSERT_TRUE(model.system);
            std::unique_ptr<PassedWaitingList> simple(createSimplePassedWaitingList(0, 0));
            ModelSearch search(model.system.get(), simple.get());
            simpleExplored = search.run();
            simpleValues = values(search);
        }
        CompiledModel model(counter(c.progress));
        ASSERT_TRUE(model.system);
        std::unique_ptr<PassedWaitingList> sweep(
            createSweepLinePassedWaitingList(0, 0, model.system->getProgressMeasures()));
        ModelSearch search(model.system.get(), sweep.get());
        testing::internal::CaptureStderr();
        int explored = -1;
        bool bad = false;
        try {
            explored = search.run();
        } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), "Bad progress measure");
            bad = true;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
        EXPECT_EQ(bad, c.bad);
        // The search stopped at the throw, so the counts and values are not compared.
        if (bad)
            continue;
        EXPECT_EQ(explored, simpleExplored);
        EXPECT_EQ(values(search), simpleValues);
        // Ten is the five values of i times the two of b.
        EXPECT_EQ(simpleValues.size(), 10u);
    }
}

} // namespace
