/*
 * Compiles properties, guards and invariants of a small model through CommonBuilder and inspects
 * what comes out. Clock comparisons become ClockExpr terms, data predicates and location tests
 * become predicates, and mixtures become and/or expressions. Term flattens each ClockConstraint
 * into comparable fields, evaluating the bound on the model's initial state, so expected terms are
 * written as plain braces. The deadlock factory is set statically on CommonBuilder, so its test
 * sets it and then resets it to null.
 */
#include "model/compile/CommonBuilder.h"

#include "tests/model/CompiledModel.h"
#include "base/Exceptions.h"
#include "model/property/ClockExpr.h"
#include "model/compile/ConstantCache.h"
#include "model/system/ControlState.h"
#include "model/code/Expressions.h"
#include "model/system/Process.h"
#include "model/state/Region.h"
#include "model/property/TCTLExpressions.h"
#include "model/system/Transition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// x and y appear as clocks 1 and 2 in the terms below. A's invariant and the A -> B guard mix
// clock and data constraints; the B -> A guard is data only.
const char model[] = "clock x, y;\n"
                     "int[0, 9] i;\n"
                     "process P() { state A { x <= 4 && i < 5 }, B; init A;\n"
                     "  trans A -> B { guard x > 1 && i == 1 && y < 3; }, B -> A { guard i > 2; }; }\n"
                     "system P;\n";

// The term's parts: whether i and j are the reference clock (Constant 0),
// the bound's value on `state`, strictness, the clocks and range.
struct Term {
    bool iReference;
    bool jReference;
    int bound;
    bool strict;
    std::set<int> iClocks;
    std::set<int> jClocks;
    // The range the bound can take: both equal to it for a constant, [0, 9] for x <= i from the
    // range of i.
    int lower;
    int upper;

    // Needed by EXPECT_EQ on vectors of Terms.
    bool operator==(const Term& other) const
    {
        return iReference == other.iReference && jReference == other.jReference && bound == other.bound
            && strict == other.strict && iClocks == other.iClocks && jClocks == other.jClocks
            && lower == other.lower && upper == other.upper;
    }
};

// gtest prints Terms through this when a comparison fails; the clock sets are not printed.
std::ostream& operator<<(std::ostream& out, const Term& t)
{
    return out << "{" << t.iReference << " " << t.jReference << " " << t.bound << " " << t.strict << " ["
               << t.lower << ", " << t.upper << "]}";
}

// Only a Constant of value 0 counts; any other expression, other constants included, does not.
bool isReference(Expression* expression)
{
    auto* constant = dynamic_cast<Constant*>(expression);
    return constant && constant->getValue() == 0;
}

// Flattens each constraint of a ClockExpr, evaluating its bound on state; any other expression is
// a failure and yields no terms.
std::vector<Term> termsOf(TCTLExpression& expression, PublicState& state)
{
    std::vector<Term> terms;
    auto* clocks = dynamic_cast<ClockExpr*>(&expression);
    if (!clocks) {
        ADD_FAILURE() << "not a ClockExpr";
        return terms;
    }
    for (const ClockConstraint& term : clocks->getTerms())
        terms.push_back({isReference(term.getI()), isReference(term.getJ()), term.getBound()->evaluate(state),
                         term.isStrict(), term.getIClocks(), term.getJClocks(), term.getLower(), term.getUpper()});
    return terms;
}

TEST(PropertyCompilation, ClockComparisons)
{
    CompiledModel compiled(model);
    ASSERT_TRUE(compiled.system);
    GlobalState& state = compiled.initial();
    struct Case {
        const char* property;
        std::vector<Term> terms;
    };
    // Each constraint reads as I - J compared with the bound. x >= 3 becomes 0 - x <= -3, and x >
    // 3 the same but strict. x == y + 2 gives x - y <= 2 and y - x <= -2. x <= i evaluates its
    // bound to 0 because i starts at 0, while its range stays [0, 9]. Two clock conjuncts become
    // two terms of one ClockExpr.
    const std::vector<Case> cases = {
        {"x >= 3", {{true, false, -3, false, {}, {1}, -3, -3}}},
        {"x > 3", {{true, false, -3, true, {}, {1}, -3, -3}}},
        {"x - y < 2", {{false, false, 2, true, {1}, {2}, 2, 2}}},
        {"x == y + 2", {{false, false, 2, false, {1}, {2}, 2, 2}, {false, false, -2, false, {2}, {1}, -2, -2}}},
        {"x <= i", {{false, true, 0, false, {1}, {}, 0, 9}}},
        {"x < 3 && y <= 4", {{false, true, 3, true, {1}, {}, 3, 3}, {false, true, 4, false, {2}, {}, 4, 4}}},
    };
    for (const Case& test : cases) {
        TCTLExpressionHandle property = compiled.builder->compileProperty(compiled.parse(test.property));
        ASSERT_TRUE(property) << test.property;
        EXPECT_EQ(termsOf(*property, state), test.terms) << test.property;
    }

    TCTLExpressionHandle unequal = compiled.builder->compileProperty(compiled.parse("x != 2"));
    // x != 2 is no single conjunction, so it compiles to an OrExpr of x - 0 < 2 and 0 - x < -2.
    auto* either = dynamic_cast<OrExpr*>(unequal.get());
    ASSERT_TRUE(either);
    EXPECT_EQ(termsOf(*either->getLeft(), state), (std::vector<Term>{{false, true, 2, true, {1}, {}, 2, 2}}));
    EXPECT_EQ(termsOf(*either->getRight(), state), (std::vector<Term>{{true, false, -2, true, {}, {1}, -2, -2}}));
}

TEST(PropertyCompilation, DataPredicatesAndCombinations)
{
    CompiledModel compiled(model);
    ASSERT_TRUE(compiled.system);
    GlobalState& state = compiled.initial();
    // Variable 0 is i, set to 4 for the predicates below.
    state.getVariables()[0] = 4;
    struct Case {
        const char* property;
        int kind;
        bool holds;
    };
    // P.A and P.B test P's location, which starts at A. Negating a clock comparison yields a clock
    // expression, not a predicate.
    const std::vector<Case> cases = {
        {"not (i > 3)", TCTLExpression::predicateKind, false},
        {"i > 3", TCTLExpression::predicateKind, true},
        {"P.A", TCTLExpression::predicateKind, true},
        {"P.B", TCTLExpression::predicateKind, false},
        {"i > 3 && x < 2", TCTLExpression::andKind, true},
        {"i > 3 || x < 2", TCTLExpression::orKind, true},
        {"not (x < 2)", TCTLExpression::clockKind, false}, // the zero zone has no x >= 2
        {"1", TCTLExpression::predicateKind, true},
    };
    for (const Case& test : cases) {
        TCTLExpressionHandle property = compiled.builder->compileProperty(compiled.parse(test.property));
        EXPECT_EQ(property->getKind(), test.kind) << test.property;
        // An OrExpr is only checked for its kind. Every other row evaluates a clone and releases
        // it, so whatever evaluation does to a state does not reach the next row.
        if (test.kind != TCTLExpression::orKind) {
            GlobalState* copy = state.clone();
            EXPECT_EQ(property->evaluate(*copy), test.holds) << test.property;
            copy->release();
        }
    }
    // A constant literal shares the cached Constant.
    TCTLExpressionHandle one = compiled.builder->compileProperty(compiled.parse("1"));
    auto* literal = dynamic_cast<TCTLExpressionAdaptor*>(one.get());
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->getExpression(), getConstant(1).get());
}

TEST(PropertyCompilation, DeadlockGoesToTheRegisteredFactory)
{
    CompiledModel compiled(model);
    ASSERT_TRUE(compiled.system);
    const VEKT::expression_t deadlock = VEKT::expression_t::makeDeadlock({});
    // With no factory registered, compileProperty throws Bug for the deadlock expression.
    try {
        compiled.builder->compileProperty(deadlock);
        ADD_FAILURE() << "deadlock compiled without a factory";
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Operation 526 not supported.");
    }
    // seen is static so the captureless lambda can record the System it is handed.
    static System* seen = nullptr;
    CommonBuilder::setDeadlockFactory([](System& system) -> TCTLExpressionHandle {
        seen = &system;
        return new TCTLExpressionAdaptor(getConstant(1));
    });
    TCTLExpressionHandle property = compiled.builder->compileProperty(deadlock);
    // Reset right after use so later tests compile deadlock with no factory.
    CommonBuilder::setDeadlockFactory(nullptr);
    // The builder hands its own System to the factory and returns what the factory built.
    EXPECT_EQ(seen, compiled.system.get());
    EXPECT_EQ(property->getKind(), TCTLExpression::predicateKind);
}

TEST(PropertyCompilation, GuardsAndInvariantsOfTheModel)
{
    CompiledModel compiled(model);
    ASSERT_TRUE(compiled.system);
    // The clock part of a guard is its clock constraints; the data guard is
    // the whole guard, its clock constraints true.
    const VEKT::template_t& templ = compiled.parsed.getTemplates().front();
    const VEKT::expression_t guard = templ.transitions.front().guard;
    const VEKT::expression_t part = CommonBuilder::getClockPart(guard);
    EXPECT_EQ(part.toString(), "x > 1 && y < 3");
    EXPECT_EQ(part.getType().getBase(), VEKT::type_t::guardType());
    EXPECT_TRUE(CommonBuilder::getClockPart(templ.transitions.back().guard).empty());

    GlobalState& state = compiled.initial();
    Transition& edge = compiled.edge(0, 0);
    // With i at 0 the data guard fails on i == 1, its clock constraints counting as true; i = 1
    // makes it hold. The clock guard keeps x > 1 as 0 - x < -1 and y < 3 as y - 0 < 3.
    EXPECT_FALSE(edge.evaluateDataGuard(state));
    state.getVariables()[0] = 1;
    EXPECT_TRUE(edge.evaluateDataGuard(state));
    EXPECT_EQ(termsOf(*edge.getClockGuard(), state), (std::vector<Term>{{true, false, -1, true, {}, {1}, -1, -1},
                                                                        {false, true, 3, true, {2}, {}, 3, 3}}));
    EXPECT_TRUE(compiled.edge(0, 1).hasTrivialClockGuard());

    // The invariant mixes a clock part and data.
    ControlState* a = compiled.process(0).getLocation(0);
    // The invariant x <= 4 && i < 5 compiles with the and kind, joining its clock and data parts.
    EXPECT_EQ(a->getInvariant()->getKind(), TCTLExpression::andKind);
    // The zero zone meets x <= 4, so the result turns on i: 1 passes, 7 fails i < 5.
    EXPECT_TRUE(compiled.system->applyInvariants(&state));
    state.getVariables()[0] = 7;
    EXPECT_FALSE(compiled.system->applyInvariants(&state));
}

} // namespace

namespace {

// A reference parameter of a process, named in a property through the
// process, stands for the variable it is bound to.
TEST(PropertyCompilation, ReferenceParametersThroughTheirProcess)
{
    // T(g, y) binds r to g and c to y, so P.r reads g and P.c is clock 2.
    CompiledModel compiled("clock x, y; int[0, 9] g;\n"
                           "process T(int &r, clock &c) { state A; init A; }\n"
                           "P := T(g, y);\nsystem P;\n");
    ASSERT_TRUE(compiled.system);
    GlobalState& state = compiled.initial();
    state.getVariables()[0] = 4;
    TCTLExpressionHandle data = compiled.builder->compileProperty(compiled.parse("P.r == 4"));
    EXPECT_TRUE(data->evaluate(state));
    TCTLExpressionHandle clock = compiled.builder->compileProperty(compiled.parse("P.c < 3"));
    EXPECT_EQ(termsOf(*clock, state), (std::vector<Term>{{false, true, 3, true, {2}, {}, 3, 3}}));
    auto* term = dynamic_cast<ClockExpr*>(clock.get());
    ASSERT_TRUE(term);
    EXPECT_EQ(term->getTerms()[0].getI()->evaluate(state), 2);
}

} // namespace
