/*
 * Exercises the TCTL expression tree: clock conjunctions that cut a state's zone, And and Or
 * nodes, negation, merging by makeConjunction, disjunctive normal form, printing, the limits on
 * clock bounds, restriction of a list of states, and visitor order. The fixture registers the
 * reference clock, x, y and one integer i, then builds a one-process model. Its state helper hands
 * out initial states whose zones start from dbm_init and may be cut to a band of x. Where only the
 * applied constraints matter, FakeState records them. Every other result is read back as raw DBM
 * bounds.
 */
#include "tests/model/HandBuiltModel.h"

#include "tests/model/FakeState.h"
#include "dbm/dbm.h"
#include "model/state/Region.h"
#include "model/property/TCTLVisitor.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Clocks x (1) and y (2), one integer i, and states of a one-location
// process.
class TCTLExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTables();
        for (const char* name : {"t(0)", "x", "y"})
            ClockInfo::addClock(name);
        VariableInfo::integers().addVariable("i", 0, 10, 0);
        model = std::make_unique<HandBuiltModel>(std::vector<ProcessSpec>{{"P", {"A"}}});
        model->finish();
    }
    void TearDown() override
    {
        model.reset();
        clearTables();
    }

    // A state whose zone is every clock >= 0, cut by x in [xLow, xHigh]
    // when xHigh >= 0.
    GlobalState* state(int xLow = 0, int xHigh = -1, int traceId = -1)
    {
        GlobalState* s = model->system->getInitialState();
        Region* zone = s->getZone();
        // Without a band, dbm_init leaves every clock >= 0. With one, x - 0 <= xHigh and 0 - x <=
        // -xLow are added, so state(6, 10) has x in [6, 10]. The trace id is set last and lets
        // restrict tell states apart.
        dbm_init(zone->bounds(), zone->dimension());
        if (xHigh >= 0) {
            region::constrain(zone, 1, 0, xHigh, false);
            region::constrain(zone, 0, 1, -xLow, false);
        }
        s->setTraceId(traceId);
        return s;
    }

    static dbm_bound_t bound(const GlobalState* s, uint32_t i, uint32_t j) { return s->getZone()->bound(i, j); }

    std::unique_ptr<HandBuiltModel> model;
};

// The evaluated terms of a clock conjunction, as FakeState records them.
std::vector<dbm_constraint_t> termsOf(TCTLExpression& expression)
{
    // The fake is expected to accept the terms; what matters is the list it records, in term
    // order.
    FakeState fake;
    EXPECT_TRUE(expression.evaluate(fake));
    return fake.constraints;
}

void expectTerm(const dbm_constraint_t& term, int i, int j, dbm_bound_t raw)
{
    EXPECT_EQ(term.i, i);
    EXPECT_EQ(term.j, j);
    EXPECT_EQ(term.raw, raw);
}

TEST_F(TCTLExpressionTest, EvaluatingAClockConjunctionCutsTheZone)
{
    // x < 3 becomes the strict bound 3 at (1, 0) and y <= 2 the weak bound 2 at (2, 0), both
    // written into the state's own zone.
    TCTLExpressionHandle both = makeConjunction(clockTerm(1, 0, 3, true), clockTerm(2, 0, 2, false));
    GlobalState* s = state();
    EXPECT_TRUE(both->evaluate(*s));
    EXPECT_EQ(bound(s, 1, 0), dbm_bound_strict(3));
    EXPECT_EQ(bound(s, 2, 0), dbm_bound_weak(2));

    // x < 3 together with x > 5 leaves no valuation: evaluate returns false and the state's zone
    // is left empty, not restored.
    TCTLExpressionHandle contradiction = makeConjunction(clockTerm(1, 0, 3, true), clockTerm(0, 1, -5, true));
    GlobalState* t = state();
    EXPECT_FALSE(contradiction->evaluate(*t));
    EXPECT_TRUE(dbm_is_empty(t->getZone()->bounds(), t->getZone()->dimension()));
}

TEST_F(TCTLExpressionTest, AndEvaluatesItsRightSideOnlyWhenTheLeftHolds)
{
    int evaluations = 0;
    GlobalState* s = state();
    s->getVariables()[0] = 0;
    // Both predicates test variable 0, i, and the counter on the right side shows whether it ran.
    // With i = 0 the left is false and the right is skipped; with i = 4 both run and the counter
    // reaches 1.
    TCTLExpressionHandle conjunction = new AndExpr(predicate(new IntegerValue(0)),
                                                   predicate(new IntegerValue(0, &evaluations)));
    EXPECT_FALSE(conjunction->evaluate(*s));
    EXPECT_EQ(evaluations, 0);
    s->getVariables()[0] = 4;
    EXPECT_TRUE(conjunction->evaluate(*s));
    EXPECT_EQ(evaluations, 1);

    TCTLExpressionHandle disjunction = new OrExpr(clockTerm(1, 0, 3, true), clockTerm(2, 0, 2, false));
    // An Or has no usable evaluate: calling it throws Bug, checked here by its message.
    try {
        disjunction->evaluate(*s);
        FAIL() << "evaluate of a disjunction must throw";
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Calling OrExpr::evaluate() is unsafe");
    }
}

TEST_F(TCTLExpressionTest, NegationOfAClockConjunctionIsADisjunctionOfNegatedTerms)
{
    // not (x < 3 and y <= 2) is (0 - x <= -3 or 0 - y < -2).
    TCTLExpressionHandle both = makeConjunction(clockTerm(1, 0, 3, true), clockTerm(2, 0, 2, false));
    // Negating flips strictness and swaps the clock pair with the bound negated: x - 0 < 3 turns
    // into 0 - x <= -3, and y - 0 <= 2 into 0 - y < -2.
    TCTLExpressionHandle negation = both->negate();
    ASSERT_EQ(negation->getKind(), TCTLExpression::orKind);
    auto* disjunction = static_cast<OrExpr*>(negation.get());
    ASSERT_EQ(disjunction->getLeft()->getKind(), TCTLExpression::clockKind);
    ASSERT_EQ(disjunction->getRight()->getKind(), TCTLExpression::clockKind);
    std::vector<dbm_constraint_t> left = termsOf(*disjunction->getLeft());
    std::vector<dbm_constraint_t> right = termsOf(*disjunction->getRight());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    expectTerm(left[0], 0, 1, dbm_bound_weak(-3));
    expectTerm(right[0], 0, 2, dbm_bound_strict(-2));

    const ClockConstraint& negated = static_cast<ClockExpr*>(disjunction->getLeft())->getTerms()[0];
    // The negated term now has x on its j side, and its range collapses to the one constant, -3 at
    // both ends.
    EXPECT_EQ(negated.getIClocks(), std::set<int>{});
    EXPECT_EQ(negated.getJClocks(), std::set<int>{1});
    EXPECT_EQ(negated.getLower(), -3);
    EXPECT_EQ(negated.getUpper(), -3);

    // Three terms: ((not t1 or not t2) or not t3).
    TCTLExpressionHandle three = makeConjunction(both, clockTerm(1, 2, 1, false));
    // Negations nest to the left: first the Or of the first two, then not (x - y <= 1), which is y
    // - x < -1.
    TCTLExpressionHandle negated3 = three->negate();
    auto* outer = static_cast<OrExpr*>(negated3.get());
    ASSERT_EQ(outer->getLeft()->getKind(), TCTLExpression::orKind);
    expectTerm(termsOf(*outer->getRight())[0], 2, 1, dbm_bound_strict(-1));
}

TEST_F(TCTLExpressionTest, NegationOfCompositesAndPredicates)
{
    GlobalState* s = state();
    s->getVariables()[0] = 3;

    // not (a and b) = (not a or not b); not (a or b) = (not a and not b),
    // merged into one clock conjunction when both sides are clock terms.
    TCTLExpressionHandle conjunction = new AndExpr(clockTerm(1, 0, 3, true), predicate(new IntegerValue(0)));
    EXPECT_EQ(conjunction->negate()->getKind(), TCTLExpression::orKind);
    TCTLExpressionHandle disjunction = new OrExpr(clockTerm(1, 0, 3, true), clockTerm(2, 0, 2, false));
    // Both sides are clock terms, so the And of their negations is merged into one ClockExpr
    // holding two terms.
    TCTLExpressionHandle negatedOr = disjunction->negate();
    ASSERT_EQ(negatedOr->getKind(), TCTLExpression::clockKind);
    EXPECT_EQ(static_cast<ClockExpr*>(negatedOr.get())->getTerms().size(), 2u);

    TCTLExpressionHandle holds = predicate(new IntegerValue(0));
    // A predicate's negation is still a predicate. With i = 3 it turns the true test false, and
    // negating again gives true.
    TCTLExpressionHandle negatedPredicate = holds->negate();
    EXPECT_EQ(negatedPredicate->getKind(), TCTLExpression::predicateKind);
    EXPECT_TRUE(holds->evaluate(*s));
    EXPECT_FALSE(negatedPredicate->evaluate(*s));
    EXPECT_TRUE(negatedPredicate->negate()->evaluate(*s));
}

TEST_F(TCTLExpressionTest, MakeConjunctionMergesClockConjunctionsInPlace)
{
    TCTLExpressionHandle one = clockTerm(1, 0, 3, true);
    TCTLExpressionHandle two = makeConjunction(clockTerm(2, 0, 2, false), clockTerm(1, 2, 4, false));
    // The merge appends the right side's terms to the left ClockExpr and returns that same object.
    // It now holds x < 3, y <= 2 and x - y <= 4 in that order, and every handle to it sees the
    // change.
    TCTLExpressionHandle merged = makeConjunction(one, two);
    EXPECT_EQ(merged.get(), one.get());
    std::vector<dbm_constraint_t> terms = termsOf(*merged);
    ASSERT_EQ(terms.size(), 3u);
    expectTerm(terms[0], 1, 0, dbm_bound_strict(3));
    expectTerm(terms[1], 2, 0, dbm_bound_weak(2));
    expectTerm(terms[2], 1, 2, dbm_bound_weak(4));

    // A predicate on either side keeps the operands apart in an AndExpr.
    TCTLExpressionHandle mixed = makeConjunction(clockTerm(1, 0, 3, true), predicate(new Constant(1)));
    EXPECT_EQ(mixed->getKind(), TCTLExpression::andKind);

    // A conjunction merged with itself doubles its terms.
    TCTLExpressionHandle self = clockTerm(1, 0, 3, true);
    makeConjunction(self, self);
    EXPECT_EQ(static_cast<ClockExpr*>(self.get())->getTerms().size(), 2u);
}

TEST_F(TCTLExpressionTest, DisjunctiveNormalForm)
{
    TCTLExpressionHandle a = predicate(new Constant(1));
    TCTLExpressionHandle b = predicate(new Constant(2));
    TCTLExpressionHandle c = makeConjunction(clockTerm(1, 0, 3, true), clockTerm(2, 0, 1, true));
    TCTLExpressionHandle d = predicate(new Constant(4));
    TCTLExpressionHandle both = new AndExpr(new OrExpr(a, b), new OrExpr(c, d));
    std::vector<Conjunction> form;
    form.push_back({d}); // toDNF appends
    // toDNF appends after the {d} already there. Each disjunct of the left Or is paired with each
    // disjunct of the right in turn, a before b and c before d; the clock conjunction c stays one
    // element.
    both->toDNF(form);
    std::vector<std::vector<TCTLExpression*>> expected = {{d.get()},
                                                          {a.get(), c.get()},
                                                          {a.get(), d.get()},
                                                          {b.get(), c.get()},
                                                          {b.get(), d.get()}};
    ASSERT_EQ(form.size(), expected.size());
    for (size_t k = 0; k < form.size(); ++k) {
        ASSERT_EQ(form[k].size(), expected[k].size()) << k;
        for (size_t t = 0; t < form[k].size(); ++t)
            EXPECT_EQ(form[k][t].get(), expected[k][t]) << k << "," << t;
    }

    // x != 2 is a disjunction: its form has one conjunction per side.
    TCTLExpressionHandle notEqual = new OrExpr(clockTerm(1, 0, 2, true), clockTerm(0, 1, -2, true));
    std::vector<Conjunction> sides;
    notEqual->toDNF(sides);
    // Each side gives its own conjunction: the first cuts x below 2, the second above 2, and each
    // is checked on its own fresh state.
    ASSERT_EQ(sides.size(), 2u);
    GlobalState* below = state();
    EXPECT_TRUE(sides[0][0]->evaluate(*below));
    EXPECT_EQ(bound(below, 1, 0), dbm_bound_strict(2));
    GlobalState* above = state();
    EXPECT_TRUE(sides[1][0]->evaluate(*above));
    EXPECT_EQ(bound(above, 0, 1), dbm_bound_strict(-2));
}

TEST_F(TCTLExpressionTest, PrintedForms)
{
    struct Case {
        TCTLExpressionHandle expression;
        const char* text;
    } cases[] = {
        {new AndExpr(clockTerm(1, 0, 3, true), predicate(new Constant(1))), "( and )"},
        {new OrExpr(clockTerm(1, 0, 3, true), nullptr), "( or (NULL))"},
        {new OrExpr(nullptr, new AndExpr(predicate(new Constant(1)), predicate(new Constant(1)))),
         "((NULL) or ( and ))"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        // The leaves here add no text of their own, so only the operators and parentheses show; a
        // null operand prints as (NULL).
        out << *c.expression;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST_F(TCTLExpressionTest, ConstrainWeakensLowerBoundsWhereEvaluateKeepsThem)
{
    // x > 3 is the term 0 - x < -3.
    TCTLExpressionHandle above3 = clockTerm(0, 1, -3, true);
    GlobalState* s = state();
    Region* zone = region::clone(s->getZone());
    // constrain writes only into the given region, leaving the state's zone at 0 - x <= 0, and
    // loosens the strict lower bound to a weak one; evaluate on the state keeps x > 3 strict.
    EXPECT_TRUE(static_cast<ClockExpr*>(above3.get())->constrain(*s, zone));
    EXPECT_EQ(zone->bound(0, 1), dbm_bound_weak(-3));
    EXPECT_EQ(bound(s, 0, 1), DBM_ZERO_WEAK); // the state's zone is not touched
    EXPECT_TRUE(above3->evaluate(*s));
    EXPECT_EQ(bound(s, 0, 1), dbm_bound_strict(-3));

    // Several terms at once; upper bounds stay strict.
    TCTLExpressionHandle band = makeConjunction(clockTerm(0, 1, -3, true), clockTerm(1, 0, 5, true));
    Region* other = region::clone(state()->getZone());
    EXPECT_TRUE(static_cast<ClockExpr*>(band.get())->constrain(*s, other));
    EXPECT_EQ(other->bound(0, 1), dbm_bound_weak(-3));
    EXPECT_EQ(other->bound(1, 0), dbm_bound_strict(5));
    // x > 6 and x < 5 cannot both hold, and other is already cut to [3, 5) by the band, so
    // constrain returns false.
    TCTLExpressionHandle empty = makeConjunction(clockTerm(0, 1, -6, true), clockTerm(1, 0, 5, true));
    EXPECT_FALSE(static_cast<ClockExpr*>(empty.get())->constrain(*s, other));
    region::destroy(zone);
    region::destroy(other);
}

TEST_F(TCTLExpressionTest, BoundsBeyondTheZoneRangeAreALimitNotAFailure)
{
    struct Case {
        ExpressionHandle bound;
        bool evaluates;
    } cases[] = {
        {new Constant(1073741822), true},
        {new Constant(-1073741822), true},
        {new Constant(1073741823), false},
        {new Constant(-1073741823), false},
        {new Constant(INT_MAX), false},
        // -1 * INT_MIN wraps to INT_MIN: refused, never a wrapped bound.
        {new Product(new Constant(-1), new Constant(INT_MIN)), false},
    };
    for (const Case& c : cases) {
        // The term is x - 0 <= bound with the range [INT_MIN, INT_MAX]. Bounds of magnitude up to
        // 1073741822 evaluate; from 1073741823 on, evaluate throws ClockBoundOutOfRange, which
        // must not surface as CannotEvaluateExpression.
        TCTLExpressionHandle term = new ClockExpr(
            ClockConstraint(new Constant(1), new Constant(0), c.bound, false, {1}, {}, INT_MIN, INT_MAX));
        FakeState fake;
        if (c.evaluates) {
            EXPECT_TRUE(term->evaluate(fake));
        } else {
            // Not an evaluation failure, which evaluators take for false.
            try {
                term->evaluate(fake);
                ADD_FAILURE() << "evaluated";
            } catch (const ClockBoundOutOfRange& limit) {
                EXPECT_STREQ(limit.what(), "Clock bound out of range (its magnitude must be below 1073741823)");
            } catch (const CannotEvaluateExpression&) {
                ADD_FAILURE() << "an evaluation failure";
            }
            // A refused bound leaves no constraint recorded on the fake.
            EXPECT_TRUE(fake.constraints.empty());
        }
    }

    // The negated range never overflows.
    ClockConstraint wide(new Constant(1), new Constant(0), new Constant(0), true, {1}, {}, INT_MIN, INT_MAX);
    // The negated range takes -INT_MAX as its lower end, since -INT_MIN does not fit in an int.
    // The strict term becomes non-strict, and negating back keeps INT_MAX as the upper end.
    ClockConstraint negated = wide.negate();
    EXPECT_EQ(negated.getLower(), -INT_MAX);
    EXPECT_EQ(negated.getUpper(), INT_MAX);
    EXPECT_FALSE(negated.isStrict());
    EXPECT_EQ(negated.negate().getUpper(), INT_MAX);
}

TEST_F(TCTLExpressionTest, RestrictKeepsTheSatisfyingParts)
{
    // A clock conjunction cuts every state and drops those without a part.
    StateList states = {state(0, 10), state(6, 10), state(0, 2)};
    GlobalState* first = states.front();
    TCTLExpressionHandle upTo4 = clockTerm(1, 0, 4, false);
    // x <= 4 cuts [0, 10] to [0, 4] in place and empties [6, 10], which is dropped; [0, 2] is left
    // as it was, giving weak 2. The survivors keep their order and identity.
    upTo4->restrict(states);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states.front(), first);
    EXPECT_EQ(bound(first, 1, 0), dbm_bound_weak(4));
    EXPECT_EQ(bound(states.back(), 1, 0), dbm_bound_weak(2));

    // A conjunction restricts by its left side, then its right.
    StateList more = {state(0, 10)};
    TCTLExpressionHandle band = new AndExpr(clockTerm(0, 1, -2, false), clockTerm(1, 0, 7, false));
    // x >= 2 and then x <= 7 leave [2, 7] on the one state.
    band->restrict(more);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(bound(more.front(), 0, 1), dbm_bound_weak(-2));
    EXPECT_EQ(bound(more.front(), 1, 0), dbm_bound_weak(7));
}

TEST_F(TCTLExpressionTest, RestrictOfADisjunction)
{
    // Each case restricts one state with x in [0, 10] (trace id 5) by
    // (left or right); every term bounds x: {i, j, bound}, non-strict.
    struct Case {
        const char* name;
        dbm_constraint_t left;
        dbm_constraint_t right;
        std::vector<std::pair<int, int>> pieces; // x ranges in list order
    } cases[] = {
        {"overlapping sides stay both", {1, 0, 4}, {0, 1, -2}, {{0, 4}, {2, 10}}},
        {"a left part inside the right one goes", {1, 0, 4}, {1, 0, 8}, {{0, 8}}},
        {"a right part inside the left one goes", {1, 0, 8}, {1, 0, 4}, {{0, 8}}},
        {"equal parts keep the right one", {1, 0, 4}, {1, 0, 4}, {{0, 4}}},
        {"an empty left side", {0, 1, -20}, {1, 0, 4}, {{0, 4}}},
        {"both sides empty", {0, 1, -20}, {0, 1, -30}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw field carries the plain bound handed to clockTerm, not an encoded DBM bound. In
        // the first case x <= 4 gives [0, 4] and x >= 2 gives [2, 10]; neither contains the other,
        // so both pieces stay, left first.
        TCTLExpressionHandle disjunction = new OrExpr(clockTerm(c.left.i, c.left.j, c.left.raw, false),
                                                      clockTerm(c.right.i, c.right.j, c.right.raw, false));
        StateList states = {state(0, 10, 5)};
        disjunction->restrict(states);
        ASSERT_EQ(states.size(), c.pieces.size());
        size_t k = 0;
        for (GlobalState* piece : states) {
            EXPECT_EQ(bound(piece, 1, 0), dbm_bound_weak(c.pieces[k].second));
            EXPECT_EQ(bound(piece, 0, 1), dbm_bound_weak(-c.pieces[k].first));
            // Every piece keeps the trace id 5 of the state it was cut from.
            EXPECT_EQ(piece->getTraceId(), 5);
            ++k;
        }
    }

    // Parts of states with different trace ids are never compared.
    TCTLExpressionHandle nested = new OrExpr(clockTerm(1, 0, 4, false), clockTerm(1, 0, 8, false));
    StateList states = {state(0, 10, 1), state(0, 10, 2)};
    // Within each state the x <= 4 piece lies inside x <= 8 and is dropped. The two x <= 8 pieces
    // are equal but come from traces 1 and 2, so both stay.
    nested->restrict(states);
    std::vector<std::pair<int, dbm_bound_t>> seen;
    for (GlobalState* piece : states)
        seen.emplace_back(piece->getTraceId(), bound(piece, 1, 0));
    std::vector<std::pair<int, dbm_bound_t>> expected = {{1, dbm_bound_weak(8)}, {2, dbm_bound_weak(8)}};
    EXPECT_EQ(seen, expected);
}

TEST_F(TCTLExpressionTest, RestrictReturnsTheClonesWhenASideFails)
{
    // The right side cannot be evaluated: the failure propagates and the
    // clones made for it go back to the pool.
    TCTLExpressionHandle failing = new OrExpr(clockTerm(1, 0, 4, false), predicate(new Failing()));
    StateList states = {state(0, 10)};
    // The failing predicate makes restrict throw CannotEvaluateExpression, and the list still
    // holds one state afterwards.
    EXPECT_THROW(failing->restrict(states), CannotEvaluateExpression);
    ASSERT_EQ(states.size(), 1u);
    // A state taken from the pool now differs from the one left in the list.
    GlobalState* clone = model->system->newState();
    EXPECT_NE(clone, states.front());
    // The released clone is the next state the pool hands out again.
    clone->release();
    EXPECT_EQ(model->system->newState(), clone);
}

class KindLog : public TCTLVisitor {
public:
    std::string log;
    void visitClockExpr(ClockExpr*) override { log += "C"; }
    void visitAndExpr(AndExpr*) override { log += "&"; }
    void visitOrExpr(OrExpr*) override { log += "|"; }
    void visitTCTLExpressionAdaptor(TCTLExpressionAdaptor*) override { log += "P"; }
};

TEST_F(TCTLExpressionTest, VisitorsSeeOperandsFirst)
{
    TCTLExpressionHandle tree = new AndExpr(new OrExpr(clockTerm(1, 0, 3, true), predicate(new Constant(1))),
                                            clockTerm(2, 0, 1, true));
    KindLog visitor;
    // Operands are visited before their node, left before right: the C and P under the Or, then
    // the Or, then the second C, then the And.
    tree->accept(visitor);
    EXPECT_EQ(visitor.log, "CP|C&");
}

} // namespace
