// A property evaluated as written on one state: which terms are evaluated,
// and the parts where it holds and where it fails.
#include "tests/model/HandBuiltModel.h"

#include "dbm/dbm.h"
#include "model/property/PropertyEvaluation.h"
#include "model/property/TCTLVisitor.h"
#include "model/state/Region.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Clocks x (1) and y (2) and states of a one-location process.
class PropertyEvaluationTest : public ::testing::Test {
protected:
    // Clock names go in before the model is built, giving the reference clock index 0, x index 1
    // and y index 2, the indices the clock terms below use; clearTables first drops whatever an
    // earlier test left.
    void SetUp() override
    {
        clearTables();
        for (const char* name : {"t(0)", "x", "y"})
            ClockInfo::addClock(name);
        model = std::make_unique<HandBuiltModel>(std::vector<ProcessSpec>{{"P", {"A"}}});
        model->finish();
    }
    void TearDown() override
    {
        // The held state came from the model's system, so it is given back before the model is
        // reset.
        if (held)
            held->release();
        model.reset();
        clearTables();
    }

    // A state whose zone has x in [0, xHigh], y unbounded; kept until the
    // end of the test.
    GlobalState& state(int xHigh)
    {
        GlobalState* s = model->system->getInitialState();
        Region* zone = s->getZone();
        // The zone starts as dbm_init leaves it and is then cut by x - 0 <= xHigh, a non-strict
        // upper bound; the previous state is released so at most one is held, and the returned
        // reference stays valid until the next call or TearDown.
        dbm_init(zone->bounds(), zone->dimension());
        region::constrain(zone, 1, 0, xHigh, false);
        if (held)
            held->release();
        held = s;
        return *s;
    }

    size_t statesInUse() const { return model->system->getStatesInUse(); }

    std::unique_ptr<HandBuiltModel> model;
    GlobalState* held = nullptr;
};

TCTLExpressionHandle both(TCTLExpressionHandle a, TCTLExpressionHandle b) { return new AndExpr(a, b); }
TCTLExpressionHandle either(TCTLExpressionHandle a, TCTLExpressionHandle b) { return new OrExpr(a, b); }

// x < c, x > c, y > c.
TCTLExpressionHandle xBelow(int c) { return clockTerm(1, 0, c, true); }
// x > c is written as 0 - x < -c; for c = 5 the term is (0, 1, -5, strict).
TCTLExpressionHandle xAbove(int c) { return clockTerm(0, 1, -c, true); }
TCTLExpressionHandle yAbove(int c) { return clockTerm(0, 2, -c, true); }
TCTLExpressionHandle fails() { return predicate(new Failing()); }

// x < bound, with a bound the zone cannot hold.
TCTLExpressionHandle xBelowBeyondTheRange()
{
    // The bound and both ends of its range are INT_MAX, which the zone refuses: evaluating it
    // throws the out-of-range error checked in FailuresKeepTheirMessage instead of giving true or
    // false.
    return new ClockExpr(ClockConstraint(new Constant(1), new Constant(0), new Constant(INT_MAX), true, {1}, {},
                                         INT_MAX, INT_MAX));
}

// The upper bound of x where the conjunction holds on the state, or "none".
std::string upperBoundOfX(const Conjunction& conjunction, const GlobalState& state)
{
    // The terms cut a clone, so the state the test shares keeps its zone; the bound is read before
    // the clone is released.
    GlobalState* copy = state.clone();
    bool holds = true;
    // Evaluation stops at the first false term, as the conjunction would. For the zone x in [0, 3]
    // and the term x < 1, the bound is strict 1 and the result is "<1".
    for (const TCTLExpressionHandle& term : conjunction)
        holds = holds && term->evaluate(*copy);
    const dbm_bound_t raw = copy->getZone()->bound(1, 0);
    copy->release();
    if (!holds)
        return "none";
    return (dbm_bound_is_strict(raw) ? "<" : "<=") + std::to_string(dbm_bound_constant(raw));
}

TEST_F(PropertyEvaluationTest, TermsAreEvaluatedOnlyWhereTheWrittenOrderReachesThem)
{
    std::string log;
    auto term = [&](const char* name, int value) { return predicate(new Logged(name, &log, value)); };
    struct Case {
        const char* what;
        TCTLExpressionHandle property;
        const char* evaluated;
    };
    // The zone has x in [0, 3].
    const Case cases[] = {
        {"after a clock term false on the zone", both(xAbove(5), term("a", 1)), ""},
        {"after a clock term true on the zone", either(xBelow(4), term("a", 1)), ""},
        {"after a clock term true on part of the zone", either(xBelow(1), term("a", 1)), "a"},
        {"after a true disjunct", either(term("a", 1), term("b", 1)), "a"},
        {"after a false conjunct", both(term("a", 0), term("b", 1)), "a"},
        {"after a false conjunct within a conjunct", both(either(xAbove(5), term("a", 0)), term("b", 1)), "a"},
        {"after a failure", both(fails(), term("a", 1)), ""},
        {"every term reached", both(either(term("a", 0), term("b", 1)), term("c", 1)), "abc"},
    };
    // With x in [0, 3], x < 4 holds on the whole zone, so the second disjunct is never reached. x
    // < 1 holds only on [0, 1), so term a is evaluated on the rest.
    for (const Case& c : cases) {
        log.clear();
        PropertyEvaluation evaluation(c.property, PropertyEvaluation::Use::holding);
        const GlobalState& s = state(3);
        // Counted after state(3), so only the states made inside on are measured; on must give
        // back every piece it splits off.
        const size_t before = statesInUse();
        evaluation.on(s);
        EXPECT_EQ(log, c.evaluated) << c.what;
        EXPECT_EQ(statesInUse(), before) << c.what << ": the pieces are given back";
    }
}

TEST_F(PropertyEvaluationTest, PartsFollowTheWrittenOrder)
{
    struct Case {
        const char* what;
        TCTLExpressionHandle property;
        // Per conjunction of the parts, the upper bound of x it leaves of
        // the zone x in [0, 3].
        std::vector<std::string> holding;
        std::vector<std::string> failing;
    };
    const Case cases[] = {
        {"a clock term before a failure in a disjunction", either(xBelow(1), fails()), {"<1"}, {"<=3"}},
        {"a clock term before a failure in a conjunction", both(xBelow(1), fails()), {}, {"<1"}},
        {"a failure never reached", both(xAbove(5), fails()), {}, {}},
        {"a failure first", either(fails(), xBelow(1)), {}, {"<=3"}},
        {"the parts of a disjunction apart", either(xBelow(1), either(xBelow(2), fails())), {"<1", "<2"}, {"<=3"}},
        {"a bound beyond the range where it is reached", either(xBelow(1), xBelowBeyondTheRange()), {"<1"}, {"<=3"}},
        {"a bound beyond the range never reached", either(xBelow(4), xBelowBeyondTheRange()), {"<=3"}, {}},
    };
    // For either(xBelow(1), fails()), the holding part is x < 1. The failing part is the rest,
    // whose upper bound stays <=3 because the negated term x >= 1 only raises the lower bound.
    // failsOn must report a failure exactly when a failing part exists.
    for (const Case& c : cases) {
        PropertyEvaluation evaluation(c.property, PropertyEvaluation::Use::holding);
        // mayFail is true in every case, since each property contains a failing predicate or an
        // out-of-range bound.
        ASSERT_TRUE(evaluation.mayFail()) << c.what;
        const GlobalState& s = state(3);
        const PropertyEvaluation::Forms& forms = evaluation.on(s);
        std::vector<std::string> holding;
        std::vector<std::string> failing;
        for (const Conjunction& conjunction : forms.holding)
            holding.push_back(upperBoundOfX(conjunction, s));
        for (const Conjunction& conjunction : forms.failing)
            failing.push_back(upperBoundOfX(conjunction, s));
        EXPECT_EQ(holding, c.holding) << c.what;
        EXPECT_EQ(failing, c.failing) << c.what;
        EXPECT_EQ(PropertyEvaluation::failsOn(forms, s), !c.failing.empty()) << c.what;
    }
}

TEST_F(PropertyEvaluationTest, FailuresKeepTheirMessage)
{
    // lastFailure keeps the message of the exception raised during on, both for a failing
    // predicate and for an out-of-range clock bound.
    PropertyEvaluation division(either(xBelow(1), fails()), PropertyEvaluation::Use::holding);
    division.on(state(3));
    EXPECT_STREQ(division.lastFailure().what(), "Division by zero at line 7");

    PropertyEvaluation beyond(either(xBelow(1), xBelowBeyondTheRange()), PropertyEvaluation::Use::holding);
    beyond.on(state(3));
    EXPECT_STREQ(beyond.lastFailure().what(), "Clock bound out of range (its magnitude must be below 1073741823)");
}

// (x > 11 && y > 11) || ... || (x > 34 && y > 34) || failure on x <= 4:
// every disjunct is false on the whole zone, so the failure is reached
// there, as one part, however many disjuncts stand before it.
TEST_F(PropertyEvaluationTest, DisjunctsBeforeAFailureGiveOnePart)
{
    TCTLExpressionHandle property = fails();
    // Built from the inside out, so the disjunct for k = 11 ends up first and the failing
    // predicate last, behind 24 disjuncts.
    for (int k = 34; k >= 11; --k)
        property = either(both(xAbove(k), yAbove(k)), property);
    PropertyEvaluation evaluation(property, PropertyEvaluation::Use::holding);
    // With x <= 4, every x > k is false on the whole zone. Each disjunct therefore contributes its
    // negated clock term, and the failure is reached once, on the whole zone.
    const PropertyEvaluation::Forms& forms = evaluation.on(state(4));
    EXPECT_TRUE(forms.holding.empty());
    ASSERT_EQ(forms.failing.size(), 1u);
    EXPECT_EQ(forms.failing[0].size(), 24u) << "one negated clock term per disjunct";

    // Use::fails yields a fails expression. Restricting a clone of the held state, the state(4)
    // taken just below, by it keeps one state; the list owns the clone until releaseAll.
    PropertyEvaluation negation(property, PropertyEvaluation::Use::fails);
    const PropertyEvaluation::Forms& notHolding = negation.on(state(4));
    ASSERT_TRUE(notHolding.fails);
    GlobalState* copy = held->clone();
    StateList states{copy};
    notHolding.fails->restrict(states);
    EXPECT_EQ(states.size(), 1u) << "the whole zone does not hold";
    releaseAll(states);
}

TEST_F(PropertyEvaluationTest, PropertiesThatCannotFailKeepTheirNormalForm)
{
    TCTLExpressionHandle property = either(both(xBelow(1), predicate(new Constant(1))), yAbove(2));
    PropertyEvaluation evaluation(property, PropertyEvaluation::Use::holding);
    EXPECT_FALSE(evaluation.mayFail());
    // When nothing can fail, on returns the normal form computed once, the same object as
    // whereNothingFails, with one conjunction per disjunct.
    EXPECT_EQ(&evaluation.on(state(3)), &evaluation.whereNothingFails());
    EXPECT_EQ(evaluation.whereNothingFails().holding.size(), 2u);
}

class ClockLog : public TCTLVisitor {
public:
    void visitClockExpr(ClockExpr* term) override
    {
        // Only the first term of each clock expression is logged, as its (i, j) pair; the casts
        // require both to be Constant nodes.
        const ClockConstraint& c = term->getTerms().front();
        log += "(" + std::to_string(static_cast<Constant*>(c.getI())->getValue()) + "," +
               std::to_string(static_cast<Constant*>(c.getJ())->getValue()) + ")";
    }
    std::string log;
};

// The extrapolation keeps the bounds of a clock term's negation only where
// the evaluation goes on past it to a term that may fail.
TEST_F(PropertyEvaluationTest, NegatedClockTermsBeforeFailuresOnly)
{
    struct Case {
        TCTLExpressionHandle property;
        const char* negated;
    };
    const Case cases[] = {
        {either(both(xAbove(2), fails()), yAbove(3)), "(1,0)"},
        {either(yAbove(3), both(xAbove(2), fails())), "(1,0)(2,0)"},
        {both(fails(), xAbove(2)), ""},
        {either(xAbove(2), yAbove(3)), ""},
        {either(xAbove(2), xBelowBeyondTheRange()), "(1,0)"},
    };
    for (const Case& c : cases) {
        ClockLog visitor;
        // Negation swaps i and j, so x > 2, the term (0, 1), is logged as (1,0) and y > 3 as
        // (2,0). A failure first, or no failure at all, leaves nothing to log, while an
        // out-of-range bound counts as a term that may fail.
        PropertyEvaluation(c.property, PropertyEvaluation::Use::fails).acceptNegatedClockTermsBeforeFailures(visitor);
        EXPECT_EQ(visitor.log, c.negated);
    }
}

} // namespace
