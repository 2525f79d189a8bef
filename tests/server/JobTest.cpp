/*
 * Tests Job against a small compiled model with one clock, a bounded int n starting at 4, and a
 * process with locations A and B. The first test checks that initialState overwrites whatever
 * state it is handed with the model's initial state. The second checks that error throws a
 * ProtocolError carrying its text unchanged.
 */
#include "server/Job.h"

#include "dbm/dbm.h"
#include "model/state/Region.h"
#include "server/ProtocolError.h"
#include "tests/model/CompiledModel.h"

#include <gtest/gtest.h>

namespace {

const char model[] = "clock x;\nint[0, 9] n = 4;\n"
                     "process P() { state A, B; init A; trans A -> B { assign n = 7; }; }\nsystem P;\n";

PropertyRecord record()
{
    return {1, 0, EF, VEKT::expression_t(), nullptr};
}

TEST(Job, StartsFromTheModelsInitialStateWhateverTheStateHeld)
{
    CompiledModel compiled(model);
    base::Handle<Job> job = new Job(compiled.system, record());
    GlobalState* state = compiled.system->newState();
    // The state is moved away from the initial one in all three parts: location B, n at 9, and a
    // zone reset by dbm_init.
    state->setLocation(0, compiled.process(0).getLocation(1));
    state->getVariables()[0] = 9;
    Region* zone = state->getZone();
    dbm_init(zone->bounds(), zone->dimension());

    job->initialState(state);
    GlobalState& initial = compiled.initial();
    EXPECT_TRUE(state->equals(&initial));
    EXPECT_EQ(state->getVariables()[0], 4);
    state->release();
}

TEST(Job, ErrorReportsItsMessageAsPlainText)
{
    CompiledModel compiled(model);
    base::Handle<Job> job = new Job(compiled.system, record());
    try {
        // The message holds printf conversions but no arguments; the test passes only if error
        // keeps its text as plain text.
        job->error("Cannot use 100%s of %d clocks");
        FAIL() << "no ProtocolError";
    } catch (const ProtocolError& error) {
        EXPECT_STREQ(error.what(), "Cannot use 100%s of %d clocks");
    }
}

} // namespace
