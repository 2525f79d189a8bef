/*
 * Turns parsed property expressions into TCTL expression trees for the model that CommonBuilder
 * has built, and checks whether an edge may reset a clock to a value other than 0. compileProperty
 * needs the model's program first. It builds a Compiler over that program, so that integer and
 * boolean subterms become compiled expressions. Comparisons of any other type become ClockExpr
 * constraints, and AND, OR and NOT are rebuilt over the results. getClockPart keeps only the guard
 * and invariant conjuncts of a condition. hasNonZeroClockReset runs a NonZeroResetFinder for each
 * process, with ranges analysed for that process.
 */
#include "model/compile/CommonBuilder.h"

#include "base/Exceptions.h"
#include "model/compile/ClockComparison.h"
#include "model/property/ClockExpr.h"
#include "model/compile/ConstantCache.h"
#include "model/property/TCTLExpressions.h"
#include "model/compile/VariableAccessCollector.h"
#include "parser/checking/RangeAnalyser.h"
#include "parser/parsed/Statement.h"

#include <algorithm>
#include <climits>
#include <set>

using VEKT::expression_t;
using VEKT::type_t;
namespace kind = VEKT::kind;

namespace {

// Shared by every CommonBuilder and set only through setDeadlockFactory. While it is null, or
// while the builder has no system, a DEADLOCK property throws Bug.
CommonBuilder::DeadlockFactory deadlockFactory = nullptr;

// False for an empty type, so callers may pass the type of an untyped expression without checking
// it first.
bool hasBase(const type_t& type, const type_t& base)
{
    return !type.empty() && type.getBase() == base;
}

// -value, kept within the int range.
int negated(int value) { return value == INT_MIN ? INT_MAX : -value; }

// One side of a clock constraint: the clock's index expression and the
// clocks it may denote.
struct ClockSide {
    // Constant 0 when the side has no clock.
    ExpressionHandle index;
    // Every clock index the collector finds read by the side's expression; empty when the side has
    // no clock.
    std::set<int> clocks;
};

// Finds an assignment to a clock whose value may be other than 0, in
// expressions and, through calls, in the bodies of the functions called
// (each body examined once).
class NonZeroResetFinder : public VEKT::StatementVisitor {
public:
    // Holds the analyser by reference, so the analyser must outlive the finder.
    explicit NonZeroResetFinder(VEKT::RangeAnalyser& ranges) : ranges_(ranges) {}

    // Recursive over all operands. An assignment counts when its target has clock base and the
    // range of the assigned value reaches 1 or more, or has no range at all. For example, x = 0
    // has range [0, 0] and does not count, while x = n with n in [0, 3] does. A call counts when
    // the called function's body holds such an assignment.
    bool inExpression(const expression_t& e)
    {
        if (e.empty())
            return false;
        if (e.getKind() == kind::ASSIGN && hasBase(e[0].getType(), type_t::clockType())) {
            try {
                if (ranges_.getRange(e[1]).upper >= 1)
                    return true;
            } catch (const VEKT::UndefinedRangeException&) {
                return true;
            }
        }
        // inFunction answers false for a function it has already examined, so recursion through
        // functions that call each other ends.
        if (e.getKind() == kind::CALL && inFunction(e[0].getSymbol()))
            return true;
        // Covers the right side of an assignment and the arguments of a call as well as other
        // operands.
        for (int32_t k = 0; k < e.getSize(); ++k)
            if (inExpression(e[k]))
                return true;
        return false;
    }

    int visitEmptyStatement(VEKT::EmptyStatement*) override { return 0; }
    // Visitor results are 0 or 1. The bool results of || convert to these.
    int visitExprStatement(VEKT::ExprStatement* s) override { return inExpression(s->expr); }
    int visitForStatement(VEKT::ForStatement* s) override
    {
        // Parts are searched in execution order, and the search stops at the first find.
        return inExpression(s->init) || inExpression(s->cond) || inExpression(s->step) || visit(s->stat);
    }
    int visitWhileStatement(VEKT::WhileStatement* s) override { return inExpression(s->cond) || visit(s->stat); }
    int visitDoWhileStatement(VEKT::DoWhileStatement* s) override { return visit(s->stat) || inExpression(s->cond); }
    int visitBlockStatement(VEKT::BlockStatement* s) override
    {
        // Local initialisers are searched too. Type-name entries are skipped before their user
        // data would be read as a variable.
        for (int32_t k = 0; !s->frame.empty() && k < s->frame.getSize(); ++k) {
            const auto* local = static_cast<const VEKT::variable_t*>(s->frame[k].getUserData());
            if (local && !hasBase(s->frame[k].getType(), type_t::typeNameType()) && inExpression(local->initialiser))
                return 1;
        }
        for (VEKT::Statement* inner : *s)
            if (visit(inner))
                return 1;
        return 0;
    }
    int visitSwitchStatement(VEKT::SwitchStatement* s) override
    {
        // A switch is searched as its selector and then as a block of cases.
        return inExpression(s->expr) || visitBlockStatement(s);
    }
    int visitCaseStatement(VEKT::CaseStatement* s) override { return visitBlockStatement(s); }
    int visitDefaultStatement(VEKT::DefaultStatement* s) override { return visitBlockStatement(s); }
    int visitIfStatement(VEKT::IfStatement* s) override
    {
        return inExpression(s->cond) || visit(s->trueCase) || visit(s->falseCase);
    }
    int visitBreakStatement(VEKT::BreakStatement*) override { return 0; }
    int visitContinueStatement(VEKT::ContinueStatement*) override { return 0; }
    int visitReturnStatement(VEKT::ReturnStatement* s) override { return inExpression(s->value); }

private:
    // A null statement, such as a missing else branch, counts as not found.
    int visit(VEKT::Statement* statement) { return statement ? statement->accept(this) : 0; }

    // Answers false for an empty symbol, a symbol without function data or body, or a function
    // already in examined_. The insertion happens before the body is visited, so a recursive call
    // stops here.
    bool inFunction(const VEKT::symbol_t& symbol)
    {
        const auto* function = symbol.empty() ? nullptr : static_cast<VEKT::function_t*>(symbol.getUserData());
        if (!function || !function->body || !examined_.insert(function).second)
            return false;
        return visit(function->body) != 0;
    }

    VEKT::RangeAnalyser& ranges_;
    // Grows over the finder's life, so within one process each function body is searched at most
    // once.
    std::set<const VEKT::function_t*> examined_;
};

} // namespace

// Affects all builders, since the factory is held at file scope.
void CommonBuilder::setDeadlockFactory(DeadlockFactory factory) { deadlockFactory = factory; }

// Throws Bug if the model's program has not been built. Constants are evaluated against the parsed
// model's constant valuation, and names are resolved from root_.
TCTLExpressionHandle CommonBuilder::compileProperty(const expression_t& expression)
{
    if (!program_)
        throw Bug("Property compiled before the model");
    VEKT::Interpreter interpreter(parsed_->getConstantValuation());
    Compiler compiler(program_, variables_, interpreter, root_);
    return buildTCTLExpression(root_, interpreter, compiler, expression);
}

// Integer and boolean terms, whatever their operator, become adaptors over compiled expressions.
// Only terms of other types are taken apart here, so a comparison reaching the switch is not of
// int or bool type.
TCTLExpressionHandle CommonBuilder::buildTCTLExpression(Variable* scope, VEKT::Interpreter& interpreter,
                                                        Compiler& compiler, const expression_t& e)
{
    const type_t type = e.getType();
    if (hasBase(type, type_t::intType()) || hasBase(type, type_t::boolType()))
        return new TCTLExpressionAdaptor(buildExpression(compiler, e));
    switch (e.getKind()) {
    case kind::LESS:
    case kind::LESS_EQUAL:
    case kind::EQUAL:
    case kind::NOT_EQUAL:
    case kind::GREATER_EQUAL:
    case kind::GREATER:
        return buildClockConstraint(scope, interpreter, compiler, e);
    case kind::AND:
        return makeConjunction(buildTCTLExpression(scope, interpreter, compiler, e[0]),
                               buildTCTLExpression(scope, interpreter, compiler, e[1]));
    case kind::OR:
        return new OrExpr(buildTCTLExpression(scope, interpreter, compiler, e[0]),
                          buildTCTLExpression(scope, interpreter, compiler, e[1]));
    case kind::NOT:
        // NOT is applied by the built subtree's own negate rather than wrapped around it.
        return buildTCTLExpression(scope, interpreter, compiler, e[0])->negate();
    case kind::DEADLOCK:
        if (deadlockFactory && system_)
            return deadlockFactory(*system_);
        [[fallthrough]];
    default:
        throw Bug("Operation %d not supported.", int(e.getKind()));
    }
}

// Splits the comparison into clock sides i and j and a bound, then expresses it through
// constraints on (a, b, value), where swapping a and b goes with the negated bound. < and <= give
// one constraint on (i, j, bound), and > and >= give one on (j, i, −bound). == is the conjunction
// of both non-strict constraints, and != is the disjunction of both strict ones.
TCTLExpressionHandle CommonBuilder::buildClockConstraint(Variable* scope, VEKT::Interpreter& interpreter,
                                                         Compiler& compiler, const expression_t& comparison)
{
    VariableAccessCollector collector(interpreter, scope);
    const ClockComparison parts = splitClockComparison(comparison);

    auto side = [&](const expression_t& clock) {
        ClockSide result;
        if (clock.empty()) {
            result.index = getConstant(0);
            return result;
        }
        VariableSet denoted;
        collector.collectReads(clock, denoted);
        result.clocks = VariableTable::getClockIndices(denoted);
        result.index = buildExpression(compiler, clock);
        return result;
    };
    const ClockSide i = side(parts.i);
    const ClockSide j = side(parts.j);

    // Without a bound, the value is 0 with range [0, 0]. A bound's range is analysed over the
    // constants' valuation and is stored with the constraint.
    ExpressionHandle bound = getConstant(0);
    VEKT::range_t range(0, 0);
    if (!parts.bound.empty()) {
        bound = buildExpression(compiler, parts.bound);
        VEKT::RangeAnalyser ranges(std::as_const(interpreter).getValuation());
        range = ranges.getRange(parts.bound);
    }
    // The negated bound serves the swapped direction, with range [negated(hi), negated(lo)]. A
    // bound in [2, 5] gives [−5, −2], and an end of INT_MIN becomes INT_MAX instead of
    // overflowing.
    ExpressionHandle minusBound = new Product(getConstant(-1), bound);

    auto term = [](const ClockSide& a, const ClockSide& b, const ExpressionHandle& value, bool strict, int lower,
                   int upper) -> TCTLExpressionHandle {
        return new ClockExpr(ClockConstraint(a.index, b.index, value, strict, a.clocks, b.clocks, lower, upper));
    };
    const int lo = range.lower, hi = range.upper;
    switch (comparison.getKind()) {
    case kind::LESS:
    case kind::LESS_EQUAL:
        return term(i, j, bound, comparison.getKind() == kind::LESS, lo, hi);
    case kind::EQUAL:
        return makeConjunction(term(i, j, bound, false, lo, hi), term(j, i, minusBound, false, negated(hi), negated(lo)));
    case kind::NOT_EQUAL:
        return new OrExpr(term(i, j, bound, true, lo, hi), term(j, i, minusBound, true, negated(hi), negated(lo)));
    case kind::GREATER_EQUAL:
    case kind::GREATER:
        return term(j, i, minusBound, comparison.getKind() == kind::GREATER, negated(hi), negated(lo));
    default:
        throw Bug("Cannot normalise constraint of this kind");
    }
}

// Keeps only the guard and invariant parts of a condition. A conjunction is rebuilt from the parts
// kept on both sides, and a side with nothing kept is dropped. Any other term yields an empty
// expression. For example, c && n == 2, where only c has guard type, gives c.
expression_t CommonBuilder::getClockPart(const expression_t& g)
{
    if (g.empty())
        return g;
    if (g.getKind() == kind::AND) {
        const expression_t left = getClockPart(g[0]);
        const expression_t right = getClockPart(g[1]);
        if (left.empty())
            return right;
        if (right.empty())
            return left;
        auto either = [&](const type_t& base) {
            return hasBase(left.getType(), base) || hasBase(right.getType(), base);
        };
        // The rebuilt conjunction takes constraint type if either side has it, else guard type if
        // either side has it, else invariant type.
        const type_t type = either(type_t::constraintType()) ? type_t::constraintType()
                            : either(type_t::guardType())    ? type_t::guardType()
                                                             : type_t::invariantType();
        return expression_t::makeBinary(g.getPosition(), kind::AND, left, right, type);
    }
    const type_t type = g.getType();
    if (hasBase(type, type_t::invariantType()) || hasBase(type, type_t::guardType()))
        return g;
    return expression_t();
}

// Answers whether some edge assignment of some process may give a clock a value other than 0, and
// stops at the first one found. A fresh finder for each process means a function body is searched
// again for every process that reaches it.
bool CommonBuilder::hasNonZeroClockReset() const
{
    for (const VEKT::process_t& process : parsed_->getProcesses()) {
        VEKT::RangeAnalyser ranges(*parsed_, process);
        NonZeroResetFinder finder(ranges);
        for (const VEKT::transition_t& edge : process.templ->transitions)
            if (finder.inExpression(edge.assignment))
                return true;
    }
    return false;
}
