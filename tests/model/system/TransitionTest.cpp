/*
 * Tests Transition both on its own and inside built models: edge references and numbering, guard
 * evaluation and its error reports, the precomputed constant parts, assignments, reset values, the
 * recording states and the printed forms. Most cases run a bare Transition against FakeState. Its
 * integers are set to {5, 0} before each test, and its constraints and resets lists record what an
 * edge asks of the state.
 */
#include "tests/model/HandBuiltModel.h"

#include "tests/model/FakeState.h"
#include "model/system/RegionRecorder.h"
#include "model/system/ResetIndicator.h"

#include <gtest/gtest.h>

namespace {

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTables();
        // Integer 0 reads as 5, so IntegerValue(0) is a true guard and a synchronisation of 5;
        // integer 1 starts at 0.
        fake.integers = {5, 0};
    }
    void TearDown() override { clearTables(); }

    FakeState fake;
};

TEST_F(TransitionTest, ReferencesCountEdgesFromOne)
{
    HandBuiltModel model({{"P", {"A"}}, {"Q", {"A"}}, {"R", {"A"}}});
    model.edge(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        model.edge(2, 0, 0);
    model.finish();
    std::ostringstream out;
    model.edges[0][0]->writeReference(out);
    model.edges[2][2]->writeReference(out);
    // The reference is the process index followed by the edge number plus one: the third edge of R
    // (number 2) writes "2 3".
    EXPECT_EQ(out.str(), "0 1\n2 3\n");
    EXPECT_EQ(model.edges[2][2]->getEdgeNumber(), 2);
    EXPECT_EQ(model.edges[2][2]->getProcessIndex(), 2);
}

TEST_F(TransitionTest, DataGuardsThatCannotBeEvaluatedAreFalse)
{
    Transition edge;
    edge.setGuard(new Failing(), predicate(new Constant(1)), "1/0");
    {
        ErrorCapture errors;
        EXPECT_FALSE(edge.evaluateDataGuard(fake));
        // Without verbose output a failing guard is still false, but nothing is reported.
        EXPECT_EQ(errors.text(), "");
    }
    setVerbose(true);
    ErrorCapture errors;
    EXPECT_FALSE(edge.evaluateDataGuard(fake));
    EXPECT_EQ(errors.text(), "Cannot evaluate guard: Division by zero at line 7\n");

    // A clock guard that fails is false with the same report.
    Transition clocked;
    clocked.setGuard(new Constant(1), predicate(new Failing()), "");
    EXPECT_FALSE(clocked.applyGuard(fake));
    EXPECT_EQ(errors.text(), "Cannot evaluate guard: Division by zero at line 7\n"
                             "Cannot evaluate guard: Division by zero at line 7\n");
}

TEST_F(TransitionTest, ConstantPartsArePrecomputed)
{
    int evaluations = 0;
    struct Case {
        const char* name;
        ExpressionHandle dataGuard;
        TCTLExpressionHandle clockGuard;
        bool constantData;
        bool trivialClock;
        bool holds;
    } cases[] = {
        {"constant true guards", new Constant(1), predicate(new Constant(1)), true, true, true},
        {"a constant false data guard", new Constant(0), predicate(new Constant(2)), true, true, false},
        {"a computed data guard", new IntegerValue(0, &evaluations), predicate(new Constant(1)), false, true, true},
        {"a false constant clock predicate", new Constant(1), predicate(new Constant(0)), true, false, true},
        {"a clock constraint", new Constant(1), clockTerm(1, 0, 3, false), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transition edge;
        edge.setGuard(c.dataGuard, c.clockGuard, "");
        EXPECT_EQ(edge.hasConstantDataGuard(), c.constantData);
        EXPECT_EQ(edge.hasTrivialClockGuard(), c.trivialClock);
        EXPECT_EQ(edge.evaluateDataGuard(fake), c.holds);
    }
    // Only the computed guard is read, once, by evaluateDataGuard; setGuard and the constant
    // checks do not evaluate it.
    EXPECT_EQ(evaluations, 1);

    // A clock guard constrains through the state unless it is trivial.
    Transition clocked;
    clocked.setGuard(new Constant(1), clockTerm(1, 0, 3, false), "");
    EXPECT_TRUE(clocked.applyGuard(fake));
    ASSERT_EQ(fake.constraints.size(), 1u);
    Transition trivial;
    trivial.setGuard(new Constant(1), predicate(new Constant(1)), "");
    EXPECT_TRUE(trivial.applyGuard(fake));
    // The trivial guard adds no constraint, so the count stays at the one left by the clock term.
    EXPECT_EQ(fake.constraints.size(), 1u);

    Transition sending;
    sending.setSynchronisation(new Constant(3), {3}, "c!");
    EXPECT_TRUE(sending.hasConstantSynchronisation());
    EXPECT_EQ(sending.evaluateSynchronisation(fake), 3);
    EXPECT_EQ(sending.getChannelValues(), std::set<int>{3});
    Transition computed;
    computed.setSynchronisation(new IntegerValue(0), {5, 6}, "c[i]!");
    EXPECT_FALSE(computed.hasConstantSynchronisation());
    // IntegerValue(0) reads 5, one of the channel values {5, 6} declared for c[i].
    EXPECT_EQ(computed.evaluateSynchronisation(fake), 5);
}

TEST_F(TransitionTest, AssignmentsRunOnTheState)
{
    Transition none;
    none.applyAssignment(fake);
    EXPECT_EQ(fake.integers, (std::vector<int>{5, 0}));

    Transition update;
    update.setAssignment(new CommaExpression(new AddToInteger(1, 2), new ClockReset(1, 0)), "b += 2, x := 0");
    update.applyAssignment(fake);
    // b goes from 0 to 2, and the reset of x (clock 1) to 0 is recorded in order.
    EXPECT_EQ(fake.integers, (std::vector<int>{5, 2}));
    EXPECT_EQ(fake.resets, (std::vector<std::pair<int, int>>{{1, 0}}));

    Transition failing;
    failing.setAssignment(new Failing(), "");
    // Unlike a failing guard, a failing assignment is not turned into false; the exception reaches
    // the caller.
    EXPECT_THROW(failing.applyAssignment(fake), CannotEvaluateExpression);
}

TEST_F(TransitionTest, ResetValuesAreLearntWithoutTouchingTheState)
{
    VariableInfo::integers().addVariable("a", 0, 10, 0);
    VariableInfo::integers().addVariable("b", 0, 10, 0);
    Transition edge;
    edge.setAssignment(new CommaExpression(new AddToInteger(1, 4), new ClockReset(2, 5)), "");
    float values[3] = {-1, -1, -1};
    // Each reset writes its value at its clock's index: clock 2 gets 5. Other entries, the
    // integers and the recorded resets stay as they were.
    edge.computeResetValues(fake, values);
    EXPECT_EQ(values[2], 5.0f);
    EXPECT_EQ(values[1], -1.0f);
    EXPECT_EQ(fake.integers, (std::vector<int>{5, 0}));
    EXPECT_TRUE(fake.resets.empty());

    float untouched[3] = {-1, -1, -1};
    Transition none;
    none.computeResetValues(fake, untouched);
    EXPECT_EQ(untouched[0], -1.0f);
}

TEST_F(TransitionTest, RecordingStatesHaveNoGlobalState)
{
    ResetIndicator indicator(fake, nullptr);
    RegionRecorder recorder(fake);
    struct Case {
        PublicState* state;
        const char* message;
    } cases[] = {
        {&indicator, "ResetIndicator cannot return GlobalState"},
        {&recorder, "RegionRecorder cannot return GlobalState"},
    };
    for (const Case& c : cases) {
        try {
            c.state->getGlobalState();
            // Reaching this line means no Bug was thrown.
            FAIL() << c.message;
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), c.message);
        }
    }
}

TEST_F(TransitionTest, PrintedForms)
{
    HandBuiltModel model({{"P", {"A", "B"}}});
    Transition* edge = model.edge(0, 0, 1);
    edge->setGuard(new Constant(1), predicate(new Constant(1)), "x > 2");
    edge->setSynchronisation(new Constant(0), {}, "tau");
    edge->setAssignment(nullptr, "");
    Transition* other = model.edge(0, 1, 0);
    model.finish();

    std::ostringstream one;
    edge->printEdge(one, 1);
    // The indent count 1 puts one tab before the edge and one before the guard text; the empty
    // assignment text leaves ", " followed by nothing.
    EXPECT_EQ(one.str(), "\tP.A->P.B { \tx > 2, tau,  }");

    std::ostringstream list;
    const Transition* edges[] = {edge, other, nullptr};
    Transition::printList(list, edges);
    // printList stops at the null entry; an edge with no texts set prints g, tau and u.
    EXPECT_EQ(list.str(), "P.A->P.B { x > 2, tau,  }\nP.B->P.A { g, tau, u }\n");

    std::ostringstream ignored;
    try {
        edge->print(ignored);
        FAIL() << "print must throw";
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Transition::print() should NOT be used !!");
    }
}

} // namespace
