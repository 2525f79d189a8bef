/*
 * Classifies and types expressions and checks the constant parts of clock bounds. checkExpression
 * walks an expression bottom up and passes each node to checkOperation, which sets the node's type
 * from its operands' types. For operands that are not both integers, typeOfBinaryOperation picks a
 * class of clock expression: clock, difference, invariant, guard or constraint. Each clock
 * comparison then goes through checkClockBound. The anonymous helpers split a comparison into its
 * integer terms and sum their values. clockBoundOutOfRange takes its interpreter as an argument,
 * so the same test runs with global constants here and with an instance's arguments in the
 * template checks.
 */
#include "parser/checking/TypeChecker.h"

#include "parser/checking/RangeAnalyser.h"
#include "parser/checking/TypeCheckerQueries.h"

#include <optional>
#include <vector>

// The type checker on expressions: their classes, typing rules and clock
// bounds.

namespace VEKT {

using namespace type_checking;

namespace {

// Bool counts as integer, so booleans take part in arithmetic and conditions wherever integers do;
// the empty type matches neither and gives false.
bool isIntegerType(const type_t& type)
{
    const type_t base = baseOf(type);
    return base == type_t::intType() || base == type_t::boolType();
}

// The data terms of a clock comparison, split as compilation splits it:
// the integer terms of sums and differences of clocks.
void collectBoundTerms(const expression_t& term, std::vector<expression_t>& terms)
{
    if (term.empty())
        return;
    // An integer subexpression is kept whole and not split further: in `x - y <= N + 2` with
    // clocks x and y, the clocks add nothing and the one term is `N + 2`.
    if (isInteger(term)) {
        terms.push_back(term);
    } else if (term.getKind() == kind::ADD || term.getKind() == kind::SUBTRACT) {
        collectBoundTerms(term[0], terms);
        collectBoundTerms(term[1], terms);
    }
}

// The value of a bound term as compiled code computes it; none where that
// faults (the edge or state then fails at run time, as for a bound that
// reads variables) or the term is no constant.
std::optional<int32_t> evaluateBoundTerm(Interpreter& interpreter, const expression_t& term)
{
    try {
        // Any InterpreterException becomes an empty result, so callers test has_value instead of
        // catching.
        return interpreter.evaluateCompiled(term);
    } catch (const InterpreterException&) {
        return std::nullopt;
    }
}

// Adds the constant terms of one side of a clock comparison to `bound`,
// each with `sign` (flipped for the second operand of a difference).
// Precondition: every integer term evaluates.
void addBoundTerms(Interpreter& interpreter, const expression_t& term, int64_t sign, int64_t& bound)
{
    if (term.empty())
        return;
    if (isInteger(term)) {
        // A term that does not evaluate would count as 0 here; clockBoundOutOfRange makes sure
        // every term evaluates before summing.
        bound += sign * evaluateBoundTerm(interpreter, term).value_or(0);
    } else if (term.getKind() == kind::ADD || term.getKind() == kind::SUBTRACT) {
        addBoundTerms(interpreter, term[0], sign, bound);
        // Example: for `x + 3 <= 10` the left side gives -3 (sign -1, kept by the sum) and the
        // right side gives +10, so the bound is 7. For `x - 2 < 5` the subtracted 2 gets -(-1) =
        // +1, so the bound is 2 + 5 = 7.
        addBoundTerms(interpreter, term[1], term.getKind() == kind::ADD ? sign : -sign, bound);
    }
}

} // namespace

bool isInteger(const expression_t& expression)
{
    // An empty expression gets the empty type, which isIntegerType rejects.
    return isIntegerType(expression.empty() ? type_t() : expression.getType());
}

bool isClock(const expression_t& expression)
{
    return baseOf(expression) == type_t::clockType();
}

bool isDiff(const expression_t& expression)
{
    return baseOf(expression) == type_t::diffType();
}

bool isRecord(const expression_t& expression)
{
    return baseOf(expression) == type_t::recordType();
}

bool isVoid(const expression_t& expression)
{
    return baseOf(expression) == type_t::voidType();
}

// The classes nest: isGuard includes invariants and isConstraint includes guards. An integer
// expression, or an absent one, counts as an invariant, so an edge with no guard passes isGuard.
bool isInvariant(const expression_t& expression)
{
    return expression.empty() || isInteger(expression)
        || baseOf(expression) == type_t::invariantType();
}

bool isGuard(const expression_t& expression)
{
    return baseOf(expression) == type_t::guardType() || isInvariant(expression);
}

bool isConstraint(const expression_t& expression)
{
    return baseOf(expression) == type_t::constraintType() || isGuard(expression);
}

// Expressions.

bool TypeChecker::isSideEffectFree(const expression_t& expression) const
{
    // An absent expression counts as free of side effects; only writes to symbols in persistent_
    // count.
    return expression.empty() || !expression.writesAnyOf(persistent_.get());
}

bool TypeChecker::isLeftValue(const expression_t& e) const
{
    if (e.empty())
        return false;
    const int32_t k = e.getKind();
    // Only non-constant identifiers are roots; assignments, pre-increments, element and field
    // accesses are left values when their first operand is one.
    if (k == kind::IDENTIFIER)
        return !e.getType().empty() && !e.getType().hasPrefix(type_t::CONSTANT);
    if (kind::isAssignment(k) || k == kind::ARRAY_ELEMENT || k == kind::PRE_INCREMENT
        || k == kind::PRE_DECREMENT || k == kind::FIELD_ACCESS)
        return isLeftValue(e[0]);
    // `c ? a : b` is a left value only if both branches are left values with symbols. For integer
    // element types their range expressions must also match: int[0,5] with int[0,5] passes,
    // int[0,5] with int[0,9] fails.
    if (k == kind::INLINE_IF) {
        if (!isLeftValue(e[1]) || !isLeftValue(e[2]))
            return false;
        const symbol_t first = e[1].getSymbol(), second = e[2].getSymbol();
        if (first.empty() || second.empty())
            return false;
        const type_t t1 = stripArrays(first.getType()), t2 = stripArrays(second.getType());
        if (t1.empty() || t2.empty())
            return false;
        return t1.getBase() != type_t::intType() || sameRangeExpressions(t1, t2);
    }
    // A comma expression denotes its second operand.
    if (k == kind::COMMA)
        return isLeftValue(e[1]);
    return false;
}

// Like isLeftValue but without inline if, and an array index must read no persistent variable, so
// the reference names the same cell in every state. `a[2]` passes, `a[i]` with a state variable i
// fails.
bool TypeChecker::isFixedReference(const expression_t& e) const
{
    if (e.empty())
        return false;
    const int32_t k = e.getKind();
    if (k == kind::IDENTIFIER)
        return !e.getType().empty() && !e.getType().hasPrefix(type_t::CONSTANT);
    if (kind::isAssignment(k) || k == kind::PRE_INCREMENT || k == kind::PRE_DECREMENT
        || k == kind::FIELD_ACCESS)
        return isFixedReference(e[0]);
    if (k == kind::ARRAY_ELEMENT)
        return isFixedReference(e[0]) && !e[1].readsAnyOf(persistent_.get());
    if (k == kind::COMMA)
        return isFixedReference(e[1]);
    return false;
}

// Int and bool are interchangeable. Channels also need the same urgent and broadcast prefixes.
// Arrays need length expressions that compare through equal, not by value, plus equivalent
// elements. Records need the same field frame.
bool TypeChecker::areEquivalent(const type_t& first, const type_t& second)
{
    if (first.empty() || second.empty())
        return false;
    const type_t base = first.getBase(), other = second.getBase();
    if (base == type_t::intType() || base == type_t::boolType())
        return other == type_t::intType() || other == type_t::boolType();
    if (base == type_t::clockType())
        return other == type_t::clockType();
    if (base == type_t::channelType())
        return other == type_t::channelType()
            && first.hasPrefix(type_t::URGENT) == second.hasPrefix(type_t::URGENT)
            && first.hasPrefix(type_t::BROADCAST) == second.hasPrefix(type_t::BROADCAST);
    if (base == type_t::arrayType())
        return other == type_t::arrayType() && first.getArrayLength().equal(second.getArrayLength())
            && areEquivalent(first.getSub(), second.getSub());
    if (base == type_t::recordType())
        return other == type_t::recordType() && first.getFields() == second.getFields();
    return false;
}

// Clock, int and bool targets accept any integer or bool value, and records need identical field
// frames; arrays, channels and every other type are refused as targets, so `a = b` on arrays
// fails.
bool TypeChecker::areAssignmentCompatible(const type_t& target, const type_t& value)
{
    if (target.empty() || value.empty())
        return false;
    const type_t base = target.getBase();
    if (base == type_t::clockType() || base == type_t::intType() || base == type_t::boolType())
        return isIntegerType(value);
    if (base == type_t::recordType())
        return value.getBase() == type_t::recordType() && value.getFields() == target.getFields();
    return false;
}

// The result is the class of the clock expression, or the empty type when the operands form none.
// `x <= 5` is an invariant (upper bound), `5 <= x` only a guard (lower bound), `x == 5` a guard
// and `x != 5` a constraint.
type_t TypeChecker::typeOfBinaryOperation(const expression_t& l, int32_t op, const expression_t& r) const
{
    const bool li = isInteger(l), ri = isInteger(r);
    const bool lc = isClock(l), rc = isClock(r);
    const bool ld = isDiff(l), rd = isDiff(r);
    switch (op) {
    case kind::ADD:
        if ((li && rc) || (lc && ri))
            return type_t::clockType();
        if ((ld && ri) || (li && rd))
            return type_t::diffType();
        break;
    case kind::SUBTRACT:
        if (lc && ri)
            return type_t::clockType();
        if ((ld && ri) || (li && rd) || (lc && rc))
            return type_t::diffType();
        break;
    // A conjunction gets the narrowest class both sides share: an invariant with a guard gives a
    // guard.
    case kind::AND:
        if (isInvariant(l) && isInvariant(r))
            return type_t::invariantType();
        if (isGuard(l) && isGuard(r))
            return type_t::guardType();
        if (isConstraint(l) && isConstraint(r))
            return type_t::constraintType();
        break;
    // A disjunction is at most a constraint, even of two invariants.
    case kind::OR:
        if (isConstraint(l) && isConstraint(r))
            return type_t::constraintType();
        break;
    case kind::LESS:
    case kind::LESS_EQUAL:
        if ((lc && rc) || (lc && ri) || (ld && ri) || (li && rd))
            return type_t::invariantType();
        if (li && rc)
            return type_t::guardType();
        break;
    case kind::EQUAL:
    case kind::NOT_EQUAL:
        if ((lc && rc) || (lc && ri) || (li && rc) || (ld && ri) || (li && rd))
            return op == kind::EQUAL ? type_t::guardType() : type_t::constraintType();
        break;
    case kind::GREATER_EQUAL:
    case kind::GREATER:
        if ((lc && rc) || (li && rc) || (ld && ri) || (li && rd))
            return type_t::invariantType();
        // Only an integer lower bound: a clock constraint on the right is
        // not a bound.
        if (lc && ri)
            return type_t::guardType();
        break;
    default:
        break;
    }
    return type_t();
}

void TypeChecker::checkClockBound(const expression_t& comparison)
{
    // Compilation needs the range of the integer part of a clock
    // constraint (for the extrapolation constants). A part that depends on
    // a template parameter is checked with each instance's arguments.
    std::vector<expression_t> terms;
    collectBoundTerms(comparison[0], terms);
    collectBoundTerms(comparison[1], terms);
    // With no integer terms, as in `x <= y`, there is no bound to check.
    bool constant = !terms.empty();
    for (const expression_t& term : terms) {
        // A parameter-dependent term also makes the whole comparison non-constant, so no partial
        // sum is tested here.
        if (dependsOnTemplateParameter(term)) {
            constant = false;
            continue;
        }
        try {
            // ranges_ throws UndefinedRangeException for a term whose range it cannot work out;
            // that term is reported and skipped.
            ranges_.getRange(term);
        } catch (const UndefinedRangeException&) {
            addError(term, "Clock bound must have a known range");
            constant = false;
            continue;
        }
        // A term that has a range but no constant value also stops the sum test.
        constant = constant && evaluateBoundTerm(constants_, term).has_value();
    }
    if (!constant)
        return;
    const expression_t outOfRange = clockBoundOutOfRange(constants_, comparison);
    if (!outOfRange.empty())
        addError(outOfRange, clockBoundOutOfRangeMessage);
}

// Returns the empty expression when the bound is in range or cannot be computed. Otherwise it
// returns where to report: the one term, or the whole comparison when there are several terms or
// none.
expression_t TypeChecker::clockBoundOutOfRange(Interpreter& interpreter, const expression_t& comparison)
{
    std::vector<expression_t> terms;
    collectBoundTerms(comparison[0], terms);
    collectBoundTerms(comparison[1], terms);
    for (const expression_t& term : terms)
        if (!evaluateBoundTerm(interpreter, term))
            return expression_t();
    // The bound as the zone holds it: terms on the left move to the right.
    int64_t bound = 0;
    addBoundTerms(interpreter, comparison[0], -1, bound);
    addBoundTerms(interpreter, comparison[1], 1, bound);
    // Both limits are exclusive, so a bound equal to plus or minus maxClockBound is out of range.
    if (bound > -maxClockBound && bound < maxClockBound)
        return expression_t();
    return terms.size() == 1 ? terms[0] : comparison;
}

// Collects each non-integer comparison that has a parameter-dependent term, searching only through
// and, or and not. A comparison is added once, however many such terms it has.
void TypeChecker::collectParameterisedBounds(const expression_t& expression,
                                             std::vector<expression_t>& comparisons)
{
    if (expression.empty())
        return;
    const int32_t k = expression.getKind();
    // Integer comparisons are no clock bounds and are passed over.
    if (k >= kind::LESS && k <= kind::GREATER && !isInteger(expression)) {
        std::vector<expression_t> terms;
        collectBoundTerms(expression[0], terms);
        collectBoundTerms(expression[1], terms);
        for (const expression_t& term : terms) {
            if (dependsOnTemplateParameter(term)) {
                comparisons.push_back(expression);
                return;
            }
        }
        return;
    }
    if (k == kind::AND || k == kind::OR || k == kind::NOT)
        for (int32_t i = 0; i < expression.getSize(); ++i)
            collectParameterisedBounds(expression[i], comparisons);
}

// Appends the parameter-dependent integer terms of one comparison, without removing duplicates.
void TypeChecker::collectParameterisedTerms(const expression_t& comparison, std::vector<expression_t>& terms)
{
    std::vector<expression_t> all;
    collectBoundTerms(comparison[0], all);
    collectBoundTerms(comparison[1], all);
    for (const expression_t& term : all)
        if (dependsOnTemplateParameter(term))
            terms.push_back(term);
}

bool TypeChecker::checkElement(const expression_t& e)
{
    const expression_t array = e[0], index = e[1];
    bool ok = true;
    // Both operand errors can be reported before giving up: a non-integer index and a non-array
    // give two messages.
    if (!isInteger(index)) {
        addError(index, "Integer expected here");
        ok = false;
    }
    if (baseOf(array) != type_t::arrayType()) {
        addError(array, "Array expected here");
        return false;
    }
    if (!ok)
        return false;
    const type_t arrayType = array.getType();
    // The index is tested only when it evaluates with constants_. A negative index always fails.
    // The upper test also needs a length that evaluates to at least 1: on length 4, a[4] fails and
    // a[3] passes.
    const std::optional<int32_t> i = tryEvaluate(constants_, index);
    if (i) {
        if (*i < 0) {
            addError(index, "Array index out of range");
            return false;
        }
        const std::optional<int32_t> n = tryEvaluate(constants_, arrayType.getArrayLength());
        if (n && *i >= *n && *n >= 1) {
            addError(index, "Array index out of range");
            return false;
        }
    }
    // The element takes the array's sub type.
    expression_t node = e;
    node.setType(arrayType.getSub());
    return true;
}

// Operands are already checked and typed by checkExpression. Each branch either reports and
// returns false or sets the node's type and returns true; kinds not listed pass unchanged.
bool TypeChecker::checkOperation(const expression_t& e)
{
    expression_t node = e;
    const int32_t k = e.getKind();
    auto reject = [this](const expression_t& at, const char* message) {
        addError(at, message);
        return false;
    };
    auto typeAs = [&node](const type_t& type) {
        node.setType(type);
        return true;
    };

    switch (k) {
    case kind::RATE:
        return reject(e, "Rate expressions are not supported");
    case kind::ADD:
    case kind::SUBTRACT:
    case kind::MULTIPLY:
    case kind::DIVIDE:
    case kind::REMAINDER:
    case kind::BIT_AND:
    case kind::BIT_OR:
    case kind::BIT_XOR:
    case kind::SHIFT_LEFT:
    case kind::SHIFT_RIGHT:
    case kind::AND:
    case kind::OR:
    case kind::MINIMUM:
    case kind::MAXIMUM:
    case kind::LESS:
    case kind::LESS_EQUAL:
    case kind::EQUAL:
    case kind::NOT_EQUAL:
    case kind::GREATER_EQUAL:
    case kind::GREATER: {
        // Integer operands give int for all these operators, comparisons included, so integer
        // comparisons never reach checkClockBound.
        if (isInteger(e[0]) && isInteger(e[1]))
            return typeAs(type_t::intType());
        if ((k == kind::EQUAL || k == kind::NOT_EQUAL) && isRecord(e[0]) && isRecord(e[1])
            && e[0].getType().getFields() == e[1].getType().getFields())
            return typeAs(type_t::intType());
        const type_t type = typeOfBinaryOperation(e[0], k, e[1]);
        if (type.empty())
            return reject(e, "Invalid operands to binary operator");
        // Only clock comparisons get here, and their integer parts are range-checked.
        if (k >= kind::LESS && k <= kind::GREATER)
            checkClockBound(e);
        return typeAs(type);
    }
    case kind::NOT:
        if (isInteger(e[0]))
            return typeAs(type_t::intType());
        // Negating a clock expression, such as `!(x < 5)`, gives only a constraint.
        if (!e[0].empty() && isConstraint(e[0]))
            return typeAs(type_t::constraintType());
        return reject(e, "Invalid operation for type");
    case kind::UNARY_MINUS:
        if (isInteger(e[0]))
            return typeAs(type_t::intType());
        return reject(e, "Invalid operation for type");
    case kind::ASSIGN:
        // Incompatible types are reported before a missing left value.
        if (e[0].empty() || e[1].empty() || !areAssignmentCompatible(e[0].getType(), e[1].getType()))
            return reject(e, "Incompatible types");
        if (!isLeftValue(e[0]))
            return reject(e[0], "Left hand side value expected");
        return typeAs(e[0].getType());
    case kind::ADD_ASSIGN:
    case kind::SUBTRACT_ASSIGN:
    case kind::DIVIDE_ASSIGN:
    case kind::REMAINDER_ASSIGN:
    case kind::MULTIPLY_ASSIGN:
    case kind::BIT_AND_ASSIGN:
    case kind::BIT_OR_ASSIGN:
    case kind::BIT_XOR_ASSIGN:
    case kind::SHIFT_LEFT_ASSIGN:
    case kind::SHIFT_RIGHT_ASSIGN:
        if (!isInteger(e[0]) || !isInteger(e[1]))
            return reject(e, "Non-integer types must use regular assignment operator.");
        if (!isLeftValue(e[0]))
            return reject(e[0], "Left hand side value expected");
        return typeAs(e[0].getType());
    case kind::POST_INCREMENT:
    case kind::PRE_INCREMENT:
    case kind::POST_DECREMENT:
    case kind::PRE_DECREMENT:
        // Bool operands fail here: the base must be int itself, not merely integer-like.
        if (baseOf(e[0]) != type_t::intType())
            return reject(e, "Argument must be an integer value");
        if (!isLeftValue(e[0]))
            return reject(e[0], "Left hand side value expected");
        return typeAs(type_t::intType());
    case kind::ARRAY_ELEMENT:
        return checkElement(e);
    case kind::INLINE_IF:
        if (!isInteger(e[0]))
            return reject(e, "First argument of inline if must be an integer");
        // The branches must be equivalent, so int and bool branches agree but two differently
        // prefixed channels do not; the result takes the first branch's type.
        if (e[1].empty() || e[2].empty() || !areEquivalent(e[1].getType(), e[2].getType()))
            return reject(e, "Incompatible arguments to inline if");
        return typeAs(e[1].getType());
    case kind::COMMA:
        // Both operands are tested, and the comma takes its second operand's type.
        for (int32_t i = 0; i < 2; ++i)
            if (!isInteger(e[i]) && !isClock(e[i]) && !isRecord(e[i]) && !isVoid(e[i]))
                return reject(e, "Arguments must be of integer, clock or record type");
        return typeAs(e[1].getType());
    case kind::CALL:
        // The error goes to the callee, or to the call itself when it has no operands; the call's
        // type is not set here.
        if (e.getSize() < 1 || baseOf(e[0]) != type_t::functionType())
            return reject(e.getSize() < 1 ? e : e[0], "A function name was expected here");
        checkFunctionCallArguments(e);
        return true;
    default:
        return true;
    }
}

// Children are checked first, so checkOperation sees typed operands. `&=` does not short-circuit,
// so every child is checked and all their errors reported; the node itself is skipped if any child
// fails, to avoid follow-on errors. An absent expression counts as success.
bool TypeChecker::checkExpression(const expression_t& expression)
{
    if (expression.empty())
        return true;
    bool ok = true;
    for (int32_t i = 0; i < expression.getSize(); ++i)
        ok &= checkExpression(expression[i]);
    if (!ok)
        return false;
    return checkOperation(expression);
}

void TypeChecker::checkSingleExpression(const expression_t& expression)
{
    // The result is dropped; only the reported errors count.
    checkExpression(expression);
}

} // namespace VEKT
