/*
 * Computes an interval for integer expressions by recursion over their kinds. getRange guards the
 * depth and hands each node to rangeOf, which evaluates constant parts through the inherited
 * Interpreter, takes variables' declared ranges through getLvalueRange, getSymbolRange and
 * getTypeRange, and combines operand intervals in getBinaryRange with the helpers of the anonymous
 * namespace. Bounds are widened to 64 bits so that sums, products and shifts of 32-bit bounds are
 * exact, and fit turns a result that leaves the int range into the whole range. Only constant and
 * reference bindings reach the interpreter, so reading a value parameter falls back to its
 * declared type.
 */
#include "parser/checking/RangeAnalyser.h"

#include "parser/parsed/TimedAutomataSystem.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>
#include <vector>

namespace VEKT {

namespace {

const range_t wholeInt(INT32_MIN, INT32_MAX);

// [lower, upper], or the whole int range when a bound left it: the value
// then wraps to anything.
range_t fit(int64_t lower, int64_t upper)
{
    // Bounds arrive as 64-bit values, so an overflow shows as a bound past the int limits; e.g.
    // [INT32_MAX - 1, INT32_MAX] + [2, 2] has upper INT32_MAX + 1 and gives the whole range.
    if (lower < INT32_MIN || upper > INT32_MAX)
        return wholeInt;
    return range_t(static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

// The smallest and largest of the values.
range_t hull(std::initializer_list<int64_t> values)
{
    return fit(std::min(values), std::max(values));
}

// The shift counts that counts in `r` become when taken & 31.
std::pair<int64_t, int64_t> shiftCounts(const range_t& r)
{
    // Counts spanning 32 or more values, or crossing a multiple of 32, wrap through every masked
    // count: [30, 33] gives {0, 31}. Within one block of 32 the mask keeps the order: [33, 35]
    // gives {1, 3}, [-3, -1] gives {29, 31}.
    if (static_cast<int64_t>(r.upper) - r.lower >= 32 || (r.lower >> 5) != (r.upper >> 5))
        return {0, 31};
    return {r.lower & 31, r.upper & 31};
}

range_t bitwiseRange(int32_t op, const range_t& l, const range_t& r)
{
    // Every operand lies in [-(mask + 1), mask], mask = 2^k - 1: the bits
    // from k up are copies of the sign, so a result that is not negative
    // is at most mask and a negative one at least -(mask + 1).
    int64_t largest = 0;
    // mask is the smallest 2^k - 1 not below the largest bound magnitude; for bounds up to 6 it
    // grows 0, 1, 3, 7.
    for (int64_t bound : {l.lower, l.upper, r.lower, r.upper})
        largest = std::max(largest, bound < 0 ? -bound : bound);
    int64_t mask = 0;
    while (mask < largest)
        mask = mask * 2 + 1;
    // A bound of INT32_MIN gives magnitude 2^31 and mask 2^32 - 1, which is clamped back to the
    // int limits here.
    const int32_t top = static_cast<int32_t>(std::min<int64_t>(mask, INT32_MAX));
    const int32_t bottom = static_cast<int32_t>(std::max<int64_t>(-(mask + 1), INT32_MIN));

    // The result's sign bit is the operator applied to the operands' sign bits, so only whether
    // each operand can be negative or non-negative matters.
    const bool leftNegative = l.lower < 0, rightNegative = r.lower < 0;
    const bool leftNonNegative = l.upper >= 0, rightNonNegative = r.upper >= 0;
    bool negative = false, nonNegative = false;
    switch (op) {
    case kind::BIT_AND:
        negative = leftNegative && rightNegative;
        nonNegative = leftNonNegative || rightNonNegative;
        break;
    case kind::BIT_OR:
        negative = leftNegative || rightNegative;
        nonNegative = leftNonNegative && rightNonNegative;
        break;
    default: // exclusive or
        negative = (leftNegative && rightNonNegative) || (rightNegative && leftNonNegative);
        nonNegative = (leftNonNegative && rightNonNegative) || (leftNegative && rightNegative);
        break;
    }
    // E.g. [1, 5] & [-3, 6]: mask 7; the left never is negative, so no result is, giving [0, 7].
    return range_t(negative ? bottom : 0, nonNegative ? top : -1);
}

range_t quotientRange(const range_t& l, const range_t& r)
{
    // The extremes lie at the corners of the positive and of the negative
    // part of the divisor range; 0 is never a divisor.
    std::vector<int64_t> divisors;
    // On each sign of the divisor the quotient is monotone in both operands, so the ends of each
    // part suffice.
    if (r.upper >= 1) {
        divisors.push_back(std::max<int64_t>(1, r.lower));
        divisors.push_back(r.upper);
    }
    if (r.lower <= -1) {
        divisors.push_back(r.lower);
        divisors.push_back(std::min<int64_t>(-1, r.upper));
    }
    if (divisors.empty()) // Only 0: the division never yields a value.
        divisors = {1, -1};
    int64_t lowest = INT64_MAX, highest = INT64_MIN;
    for (int64_t dividend : {static_cast<int64_t>(l.lower), static_cast<int64_t>(l.upper)}) {
        for (int64_t divisor : divisors) {
            lowest = std::min(lowest, dividend / divisor);
            highest = std::max(highest, dividend / divisor);
        }
    }
    // E.g. [-7, 9] / [-2, 3]: divisors {1, 3, -2, -1} give quotients from -9 to 9. INT32_MIN / -1
    // gives 2^31 and so the whole range.
    return fit(lowest, highest);
}

// rangeOf passes only the ten compound kinds; any other kind would fall to SHIFT_RIGHT.
int32_t compoundOperator(int32_t assignment)
{
    switch (assignment) {
    case kind::ADD_ASSIGN: return kind::ADD;
    case kind::SUBTRACT_ASSIGN: return kind::SUBTRACT;
    case kind::DIVIDE_ASSIGN: return kind::DIVIDE;
    case kind::REMAINDER_ASSIGN: return kind::REMAINDER;
    case kind::MULTIPLY_ASSIGN: return kind::MULTIPLY;
    case kind::BIT_AND_ASSIGN: return kind::BIT_AND;
    case kind::BIT_OR_ASSIGN: return kind::BIT_OR;
    case kind::BIT_XOR_ASSIGN: return kind::BIT_XOR;
    case kind::SHIFT_LEFT_ASSIGN: return kind::SHIFT_LEFT;
    default: return kind::SHIFT_RIGHT;
    }
}

} // namespace

RangeAnalyser::RangeAnalyser(const valuation_t& valuation) : Interpreter(fixedPart(valuation))
{
}

RangeAnalyser::RangeAnalyser(const TimedAutomataSystem& system)
    : Interpreter(fixedPart(system.getConstantValuation()))
{
}

RangeAnalyser::RangeAnalyser(const TimedAutomataSystem& system, const process_t& process)
    : Interpreter(fixedPart(system.getConstantValuation()))
{
    // addValuation keeps existing bindings, so a symbol bound among the system constants keeps
    // that binding over a process argument.
    addValuation(fixedPart(process.arguments));
}

valuation_t RangeAnalyser::fixedPart(const valuation_t& valuation)
{
    // A value parameter starts with its argument but is a variable of the
    // process: its argument says nothing about its later values.
    valuation_t fixed;
    for (const auto& [symbol, expression] : valuation) {
        const type_t type = symbol.getType();
        // Symbols with an empty type are dropped and later read as unbound. The input is iterated
        // in key order, so the end hint is always the right place.
        if (!type.empty() && type.hasPrefix(type_t::CONSTANT | type_t::REFERENCE))
            fixed.emplace_hint(fixed.end(), symbol, expression);
    }
    return fixed;
}

bool RangeAnalyser::isInteger(const expression_t& expression)
{
    // A missing expression or type counts as not integer rather than failing.
    if (expression.empty() || expression.getType().empty())
        return false;
    const type_t base = expression.getType().getBase();
    return base == type_t::intType() || base == type_t::boolType();
}

bool RangeAnalyser::isBool(const expression_t& expression)
{
    return !expression.empty() && !expression.getType().empty()
        && expression.getType().getBase() == type_t::boolType();
}

range_t RangeAnalyser::valueRange(const expression_t& expression)
{
    std::vector<int32_t> cells;
    // All cells are appended, so a constant array gives the hull of its elements: cells {3, -1, 7}
    // give [-1, 7].
    evaluate(expression, cells);
    // A value of no cells counts as not constant, so callers fall back to a wider range instead of
    // getting an empty one.
    if (cells.empty())
        throw InterpreterException();
    range_t result;
    for (int32_t cell : cells)
        result = result.join(range_t(cell));
    return result;
}

range_t RangeAnalyser::getRange(const expression_t& e)
{
    // This counter is RangeAnalyser's own, apart from the interpreter's. It is restored on every
    // exit, thrown or not, so a caught failure leaves later calls with the right depth.
    if (depth_ >= maxDepth)
        throw UndefinedRangeException();
    ++depth_;
    try {
        const range_t result = rangeOf(e);
        --depth_;
        return result;
    } catch (...) {
        --depth_;
        throw;
    }
}

range_t RangeAnalyser::rangeOf(const expression_t& e)
{
    if (e.empty())
        throw UndefinedRangeException();
    const int32_t k = e.getKind();
    switch (k) {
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
    case kind::MINIMUM:
    case kind::MAXIMUM:
        return getBinaryRange(e[0], k, e[1]);
    case kind::AND:
    case kind::OR:
    case kind::LESS:
    case kind::LESS_EQUAL:
    case kind::EQUAL:
    case kind::NOT_EQUAL:
    case kind::GREATER_EQUAL:
    case kind::GREATER:
    case kind::NOT:
        // A constant comparison or logical expression gives its single value; otherwise only the
        // truth values 0 and 1.
        try {
            return range_t(evaluate(e));
        } catch (const InterpreterException&) {
            return range_t(0, 1);
        }
    case kind::ASSIGN:
        return getLvalueRange(e[0]).intersect(getRange(e[0]));
    case kind::ADD_ASSIGN:
    case kind::SUBTRACT_ASSIGN:
    case kind::DIVIDE_ASSIGN:
    case kind::REMAINDER_ASSIGN:
    case kind::MULTIPLY_ASSIGN:
    case kind::BIT_AND_ASSIGN:
    case kind::BIT_OR_ASSIGN:
    case kind::BIT_XOR_ASSIGN:
    case kind::SHIFT_LEFT_ASSIGN:
    case kind::SHIFT_RIGHT_ASSIGN: {
        const range_t computed = getBinaryRange(e[0], compoundOperator(k), e[1]);
        if (!isBool(e[0]))
            return getLvalueRange(e[0]).intersect(computed);
        // A bool stores the truth of the computed value.
        if (computed.isEmpty())
            return computed;
        const bool zero = computed.contains(0);
        const bool nonZero = computed.lower != 0 || computed.upper != 0;
        // Computed [0, 0] gives [0, 0], [2, 5] gives [1, 1], [-1, 3] gives [0, 1].
        return range_t(zero ? 0 : 1, nonZero ? 1 : 0);
    }
    case kind::IDENTIFIER:
    case kind::FIELD_ACCESS:
        // A bound constant or reference gives the hull of its cells; a variable or value parameter
        // is unbound in the interpreter and falls back to its declared range.
        try {
            return valueRange(e);
        } catch (const InterpreterException&) {
            return getLvalueRange(e);
        }
    case kind::CONSTANT:
        return range_t(e.getValue());
    case kind::POST_INCREMENT:
    case kind::POST_DECREMENT:
        // The expression's value is the operand's old value.
        return getRange(e[0]);
    case kind::PRE_INCREMENT: {
        // The new value still lies in the variable's range.
        const range_t old = getRange(e[0]);
        if (old.isEmpty())
            return old;
        // [2, 5] gives [3, 5]; [5, 5] stays [5, 5].
        return range_t(old.lower == old.upper ? old.upper : old.lower + 1, old.upper);
    }
    case kind::PRE_DECREMENT: {
        const range_t old = getRange(e[0]);
        if (old.isEmpty())
            return old;
        // [2, 5] gives [2, 4]; [5, 5] stays [5, 5].
        return range_t(old.lower, old.lower == old.upper ? old.lower : old.upper - 1);
    }
    case kind::ARRAY_ELEMENT: {
        const symbol_t symbol = e.getSymbol();
        if (!symbol.empty() && !symbol.getType().empty()
            && symbol.getType().hasPrefix(type_t::CONSTANT)) {
            try {
                // With a computable index, exactly that element.
                return valueRange(e);
            } catch (const InterpreterException&) {
            }
            // Any element of the whole constant array.
            try {
                return valueRange(expression_t::makeIdentifier(e.getPosition(), symbol));
            } catch (const InterpreterException&) {
            }
        }
        // An array that is not constant, or whose elements cannot be computed, gives the declared
        // element range.
        return getLvalueRange(e);
    }
    case kind::UNARY_MINUS: {
        const range_t r = getRange(e[0]);
        if (r.isEmpty())
            return r;
        // [-3, 7] gives [-7, 3]; [INT32_MIN, 0] gives upper 2^31 and so the whole range.
        return fit(-static_cast<int64_t>(r.upper), -static_cast<int64_t>(r.lower));
    }
    case kind::INLINE_IF:
        try {
            // The condition is used only when the whole expression is constant; otherwise both
            // branches are joined.
            return valueRange(e);
        } catch (const InterpreterException&) {
            return getRange(e[1]).join(getRange(e[2]));
        }
    case kind::COMMA:
        // The left operand is not ranged, so one without a range does not fail the expression.
        return getRange(e[1]);
    case kind::CALL:
        // The call's value is ranged by the call expression's declared type.
        return getTypeRange(e.getType());
    default:
        throw UndefinedRangeException();
    }
}

range_t RangeAnalyser::getBinaryRange(const expression_t& left, int32_t op, const expression_t& right)
{
    // Both operands are ranged before the operator is checked, so their exceptions come first.
    const range_t l = getRange(left);
    const range_t r = getRange(right);
    switch (op) {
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
    case kind::MINIMUM:
    case kind::MAXIMUM:
        break;
    default:
        throw UndefinedRangeException();
    }
    // An operand without values gives none.
    if (l.isEmpty() || r.isEmpty())
        return range_t();

    // In 64 bits, sums, differences and corner products of 32-bit bounds cannot overflow.
    const int64_t ll = l.lower, lu = l.upper, rl = r.lower, ru = r.upper;
    switch (op) {
    case kind::ADD:
        return fit(ll + rl, lu + ru);
    case kind::SUBTRACT:
        // [1, 3] - [0, 10] gives [-9, 3].
        return fit(ll - ru, lu - rl);
    case kind::MULTIPLY:
        // A product is linear in each operand, so its extremes lie at the corners.
        return hull({ll * rl, ll * ru, lu * rl, lu * ru});
    case kind::DIVIDE:
        return quotientRange(l, r);
    case kind::REMAINDER: {
        // The remainder takes the dividend's sign and its magnitude is below the divisor's and at
        // most the dividend's. E.g. [-20, 5] % [3, 7]: m = 7, giving [-7, 5].
        const int64_t m = std::max(rl < 0 ? -rl : rl, ru < 0 ? -ru : ru);
        return fit(std::min<int64_t>(0, std::max(ll, -m)), std::max<int64_t>(0, std::min(lu, m)));
    }
    case kind::BIT_AND:
    case kind::BIT_OR:
    case kind::BIT_XOR:
        return bitwiseRange(op, l, r);
    case kind::SHIFT_LEFT: {
        const auto [sl, su] = shiftCounts(r);
        // Each corner is a bound times 2^count; [1, 3] << [2, 2] gives [4, 12], and a result past
        // the int limits gives the whole range.
        return hull({ll * (int64_t{1} << sl), ll * (int64_t{1} << su), lu * (int64_t{1} << sl),
                     lu * (int64_t{1} << su)});
    }
    case kind::SHIFT_RIGHT: {
        const auto [sl, su] = shiftCounts(r);
        // [-8, 8] >> [1, 2] gives corners -4, -2, 4, 2, so [-4, 4].
        return hull({ll >> sl, ll >> su, lu >> sl, lu >> su});
    }
    case kind::MINIMUM:
        // [0, 10] and [3, 5] give [0, 5]; maximum likewise gives [3, 10].
        return range_t(std::min(l.lower, r.lower), std::min(l.upper, r.upper));
    default: // maximum
        return range_t(std::max(l.lower, r.lower), std::max(l.upper, r.upper));
    }
}

range_t RangeAnalyser::getLvalueRange(const expression_t& expression)
{
    const symbol_t symbol = expression.getSymbol();
    // An expression that names no symbol has no variable range.
    if (symbol.empty())
        throw UndefinedRangeException();
    return getSymbolRange(symbol);
}

range_t RangeAnalyser::getSymbolRange(const symbol_t& symbol)
{
    const type_t type = symbol.getType();
    const valuation_t& valuation = std::as_const(*this).getValuation();
    const auto binding = valuation.find(symbol);
    // Unbound symbols, and bound ones neither constant nor reference, take their declared type's
    // range.
    if (binding == valuation.end() || type.empty())
        return getTypeRange(type);
    const bool reference = type.hasPrefix(type_t::REFERENCE);
    const bool constant = type.hasPrefix(type_t::CONSTANT);
    if (!reference && !constant)
        return getTypeRange(type);

    // A binding that leads back to the symbol has no range.
    if (!resolving_.insert(symbol).second)
        throw UndefinedRangeException();
    // Erases the symbol on every exit, a throw from getRange included, so resolving_ returns to
    // its earlier contents.
    struct Release {
        std::set<symbol_t>& set;
        const symbol_t& symbol;
        ~Release() { set.erase(symbol); }
    } release{resolving_, symbol};

    const expression_t bound = binding->second;
    // A reference bound to a variable that is not constant takes that variable's range,
    // recursively; otherwise the bound expression is ranged only when the reference type is
    // constant too.
    if (reference) {
        // A reference to a constant (an element of a constant array, say)
        // has the range of the referenced value, not of the whole constant.
        const symbol_t variable = bound.getSymbol();
        const bool toConstant = !variable.empty() && !variable.getType().empty()
            && variable.getType().hasPrefix(type_t::CONSTANT);
        if (!variable.empty() && !toConstant)
            return getSymbolRange(variable);
        if (!constant)
            throw UndefinedRangeException();
    }
    return getRange(bound);
}

range_t RangeAnalyser::getTypeRange(const type_t& type)
{
    type_t element = type;
    // Array layers are stripped: an array of int[0,9] ranges as [0, 9].
    while (!element.empty() && element.getBase() == type_t::arrayType())
        element = element.getSub();
    if (element.empty())
        throw UndefinedRangeException();
    const type_t base = element.getBase();
    if (base == type_t::locationType() || base == type_t::boolType())
        return range_t(0, 1);
    if (base != type_t::intType())
        throw UndefinedRangeException();
    // Declared bounds that cannot be computed become UndefinedRangeException, so getRange throws
    // only that.
    try {
        return evaluateRange(element.getRange());
    } catch (const InterpreterException&) {
        throw UndefinedRangeException();
    }
}

} // namespace VEKT
