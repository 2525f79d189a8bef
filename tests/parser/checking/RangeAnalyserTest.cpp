/*
 * Checks the integer range analysis against hand-worked expressions, against expressions that have
 * no range, and against the interpreter. Each test declares typed symbols in a frame and binds
 * constants and parameters in a valuation_t. It then builds a RangeAnalyser over that valuation
 * and compares the intervals from getRange, getSymbolRange, getLvalueRange or getBinaryRange with
 * expected ones. The randomised tests treat Interpreter::evaluateBinary as ground truth. For every
 * concrete operand pair in the drawn ranges that evaluates without an exception, the result must
 * lie in the analysed interval.
 */
#include "parser/checking/RangeAnalyser.h"

#include "tests/parser/checking/ExpressionFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace VEKT {
// For messages of failed expectations.
std::ostream& operator<<(std::ostream& out, const range_t& r)
{
    return out << "[" << r.lower << ", " << r.upper << "]";
}
} // namespace VEKT

using namespace VEKT;

namespace {

using expression_fixtures::at;
using expression_fixtures::binary;
using expression_fixtures::id;
using expression_fixtures::num;

// Builds a unary expression of kind k, typed as plain int, to go with the fixture's binary helper.
expression_t unary(int32_t k, const expression_t& operand)
{
    return expression_t::makeUnary(at, k, operand, type_t::intType());
}

// Builds an int[lower, upper] type whose bounds are constant expressions; the analyser reads a
// declared symbol's range from them.
type_t ranged(int32_t lower, int32_t upper)
{
    return type_t::makeInteger(num(lower), num(upper));
}

// Each TEST_F gets a new fixture object, so every test starts with an empty frame, and all its
// declarations share that frame.
class RangeAnalyserTest : public ::testing::Test {
protected:
    symbol_t declare(const std::string& name, const type_t& type)
    {
        return frame.appendSymbol(name, type);
    }

    frame_t frame = frame_t::makeFrame();
};

TEST_F(RangeAnalyserTest, WorkedCases)
{
    const symbol_t x = declare("x", ranged(0, 10));
    const symbol_t w = declare("w", ranged(-4, 10));
    const symbol_t y = declare("y", ranged(0, 5));
    const symbol_t v = declare("v", ranged(-5, 5));
    // c is a constant declared in [-100, 100] and bound to 4 below; the expectations for id(c) and
    // c * x use the bound value, not the declared range.
    const symbol_t c = declare("c", ranged(-100, 100).setPrefix(true, type_t::CONSTANT));
    const symbol_t b = declare("b", type_t::boolType());
    // 46341 squared is 2147488281, just past INT32_MAX = 2147483647, so big * big can overflow and
    // is expected to widen to the full int range.
    const symbol_t big = declare("big", ranged(0, 46341));
    // f takes no parameters and returns int[0, 3]; a call to it is expected to get exactly that
    // return range.
    const symbol_t f = declare("f", type_t::makeFunction(frame_t::makeFrame(), ranged(0, 3)));
    valuation_t valuation;
    valuation[c] = num(4);
    // x, w, y, v, b and big have no entry in the valuation, and the cases expect their declared
    // ranges.
    RangeAnalyser analyser(valuation);

    // Assignments and increments are expected to yield the target's declared range, not the
    // assigned value. For example, x = 7 gives [0, 10], ++x gives 1 to 11 cut to [1, 10], and x++
    // keeps the old value's [0, 10].
    struct Case {
        expression_t expression;
        // An inline if with the constant condition 0 yields only its false branch, -3. A comma
        // yields its right operand's range. -x >> 1 halves [-10, 0] to [-5, 0].
        range_t range;
    };
    // Worked cases: 10 / y with y in [0, 5] skips the divisor 0, so it runs from 10/5 = 2 to 10/1
    // = 10. 10 / (y - 5) divides by -5 to -1, giving -2 down to -10. x & x with x up to 10, which
    // needs four bits, is bounded by 15. x += 7 spans 7 to 17, cut back to x's declared [0, 10].
    // For the bool, b -= 1 gives -1 or 0, whose truths are 1 and 0.
    const Case cases[] = {
        {id(x), range_t(0, 10)},
        {binary(kind::ADD, id(x), num(1)), range_t(1, 11)},
        {binary(kind::SUBTRACT, id(x), num(5)), range_t(-5, 5)},
        {binary(kind::MULTIPLY, id(x), num(-2)), range_t(-20, 0)},
        {binary(kind::REMAINDER, id(x), num(3)), range_t(0, 3)},
        {binary(kind::REMAINDER, id(w), num(3)), range_t(-3, 3)},
        {unary(kind::UNARY_MINUS, id(x)), range_t(-10, 0)},
        {binary(kind::DIVIDE, num(10), id(y)), range_t(2, 10)},
        {binary(kind::DIVIDE, num(10), binary(kind::SUBTRACT, id(y), num(5))), range_t(-10, -2)},
        // 0 among the divisors: 1 and -1 are too.
        {binary(kind::DIVIDE, num(10), id(v)), range_t(-10, 10)},
        {binary(kind::LESS, id(x), num(3)), range_t(0, 1)},
        {binary(kind::LESS, num(2), num(3)), range_t(1, 1)},
        {binary(kind::MULTIPLY, id(c), id(x)), range_t(0, 40)},
        {id(c), range_t(4, 4)},
        {unary(kind::PRE_INCREMENT, id(x)), range_t(1, 10)},
        {unary(kind::POST_INCREMENT, id(x)), range_t(0, 10)},
        {unary(kind::PRE_DECREMENT, id(x)), range_t(0, 9)},
        {binary(kind::ASSIGN, id(x), num(7)), range_t(0, 10)},
        {binary(kind::ADD_ASSIGN, id(x), num(7)), range_t(7, 10)},
        // A bool stores the truth of the computed value.
        {binary(kind::ADD_ASSIGN, id(b), num(4)), range_t(1, 1)},
        {binary(kind::SUBTRACT_ASSIGN, id(b), num(1)), range_t(0, 1)},
        {binary(kind::MULTIPLY_ASSIGN, id(b), num(0)), range_t(0, 0)},
        {binary(kind::SHIFT_LEFT_ASSIGN, id(b), num(3)), range_t(0, 1)},
        {id(b), range_t(0, 1)},
        {binary(kind::BIT_AND, id(b), id(b)), range_t(0, 1)},
        {binary(kind::BIT_AND, id(x), id(x)), range_t(0, 15)},
        {binary(kind::MULTIPLY, id(big), id(big)), range_t(INT32_MIN, INT32_MAX)},
        {expression_t::makeTernary(at, kind::INLINE_IF, id(b), id(y), num(-3), type_t::intType()),
         range_t(-3, 5)},
        {expression_t::makeTernary(at, kind::INLINE_IF, num(0), id(y), num(-3), type_t::intType()),
         range_t(-3, -3)},
        {binary(kind::COMMA, id(x), id(y)), range_t(0, 5)},
        {expression_t::makeList(at, kind::CALL, {id(f)}, ranged(0, 3)), range_t(0, 3)},
        {binary(kind::SHIFT_RIGHT, unary(kind::UNARY_MINUS, id(x)), num(1)), range_t(-5, 0)},
    };
    // All cases share one test, so the printed expression identifies which one failed.
    for (const Case& test : cases)
        EXPECT_EQ(analyser.getRange(test.expression), test.range) << test.expression.toString();
}

TEST_F(RangeAnalyserTest, UndefinedRanges)
{
    const symbol_t x = declare("x", type_t::clockType());
    const symbol_t plain = declare("i", type_t::intType());
    const symbol_t k = declare("k", type_t::channelType());
    const symbol_t broken = declare("z", type_t::makeInteger(num(0), binary(kind::DIVIDE, num(1), num(0))));
    const symbol_t f = declare("f", type_t::makeFunction(frame_t::makeFrame(), type_t::intType()));
    RangeAnalyser analyser{valuation_t()};

    // None of these has an integer range: a clock, an int without declared bounds, a bound that
    // divides by zero, a synchronisation, a call whose return type has no bounds, a list, clock
    // arithmetic and an empty expression. getRange must throw UndefinedRangeException for each
    // instead of returning an interval.
    const expression_t cases[] = {
        id(x),
        id(plain),
        id(broken),
        expression_t::makeSync(at, id(k), SYNC_SEND),
        expression_t::makeList(at, kind::CALL, {id(f)}, type_t::intType()),
        expression_t::makeList(at, kind::LIST, {num(1)}, type_t()),
        binary(kind::ADD, id(x), num(1)),
        expression_t(),
    };
    for (const expression_t& e : cases)
        EXPECT_THROW(analyser.getRange(e), UndefinedRangeException) << e.toString();
    // getBinaryRange must throw for AND even on the constant operands 1 and 1. The random test
    // below, by contrast, expects getRange over a binary AND of two ranged symbols to succeed.
    EXPECT_THROW(analyser.getBinaryRange(num(1), kind::AND, num(1)), UndefinedRangeException);
}

TEST_F(RangeAnalyserTest, ParametersAndConstantArrays)
{
    const symbol_t g = declare("g", ranged(2, 6));
    const type_t array3 = type_t::makeArray(num(3), ranged(-50, 50));
    const symbol_t a = declare("a", array3.setPrefix(true, type_t::CONSTANT));
    const symbol_t i = declare("i", ranged(0, 2));
    const symbol_t ref = declare("r", ranged(0, 100).setPrefix(true, type_t::REFERENCE));
    const symbol_t constRef = declare("cr", ranged(0, 100).setPrefix(true, type_t::REFERENCE | type_t::CONSTANT));
    const symbol_t value = declare("v", ranged(0, 100));
    // u has the same constant array type as a but no entry in the valuation, so its elements fall
    // back to the element type's [-50, 50].
    const symbol_t unboundArray = declare("u", array3.setPrefix(true, type_t::CONSTANT));
    const symbol_t toElement = declare("e", ranged(0, 100).setPrefix(true, type_t::REFERENCE | type_t::CONSTANT));
    valuation_t valuation;
    // a is bound to the list {7, -2, 30}. A constant index picks one element, and the index range
    // [0, 2] spans the minimum -2 to the maximum 30 of the listed elements.
    valuation[a] = expression_t::makeList(at, kind::LIST, {num(7), num(-2), num(30)}, array3);
    // The reference r is bound to g, so its expected range is g's [2, 6] rather than its own
    // declared [0, 100].
    valuation[ref] = id(g);
    // A constant reference bound to 1 + 2 is expected to take the exact value 3.
    valuation[constRef] = binary(kind::ADD, num(1), num(2));
    // A value parameter only starts with its argument.
    valuation[value] = num(5);
    auto element = [](const symbol_t& array, const expression_t& index) {
        return expression_t::makeBinary(at, kind::ARRAY_ELEMENT, id(array), index, ranged(-50, 50));
    };
    // e refers to a[1], whose listed value is -2; both the symbol and the lvalue query must
    // resolve to that element.
    valuation[toElement] = element(a, num(1));
    RangeAnalyser analyser(valuation);

    EXPECT_EQ(analyser.getRange(element(a, num(2))), range_t(30, 30));
    EXPECT_EQ(analyser.getRange(element(a, id(i))), range_t(-2, 30));
    EXPECT_EQ(analyser.getRange(element(unboundArray, id(i))), range_t(-50, 50));
    EXPECT_EQ(analyser.getRange(id(ref)), range_t(2, 6));
    EXPECT_EQ(analyser.getRange(id(constRef)), range_t(3, 3));
    // The referenced element, not the whole constant array (a list).
    EXPECT_EQ(analyser.getSymbolRange(toElement), range_t(-2, -2));
    EXPECT_EQ(analyser.getLvalueRange(id(toElement)), range_t(-2, -2));
    EXPECT_EQ(analyser.getRange(id(value)), range_t(0, 100));
    // v < 6 cannot be decided over v's declared [0, 100], so the comparison spans both truth
    // values.
    EXPECT_EQ(analyser.getRange(binary(kind::LESS, id(value), num(6))), range_t(0, 1));
}

// The ground truth: the value the operator yields at run time, or nothing
// when evaluation fails (division by zero).
bool apply(int32_t op, int32_t left, int32_t right, int32_t& result)
{
    // Any InterpreterException counts as having no value, for example from dividing by zero, and
    // callers then skip that operand pair.
    try {
        result = Interpreter().evaluateBinary(left, op, right);
        return true;
    } catch (const InterpreterException&) {
        return false;
    }
}

// Small operand ranges near 0, near the int limits and near the points
// where products overflow.
range_t randomRange(std::mt19937& random)
{
    // Zero is listed three times, so ranges around it are drawn three times as often as those
    // around any other anchor.
    static const int32_t anchors[] = {0, 0, 0, -3, 5, 46339, -46341, 1 << 15, INT32_MAX - 6, INT32_MIN, 30, -33};
    std::uniform_int_distribution<size_t> pick(0, std::size(anchors) - 1);
    std::uniform_int_distribution<int32_t> offset(-6, 6);
    std::uniform_int_distribution<int32_t> width(0, 7);
    // The int64 arithmetic keeps anchor plus offset plus width from overflowing int32. INT32_MIN -
    // 6 is clamped up to INT32_MIN, and INT32_MAX - 6 + 6 + 7 is clamped down to INT32_MAX. The
    // upper bound is never below the lower, and a range holds at most eight values.
    const int64_t lower = static_cast<int64_t>(anchors[pick(random)]) + offset(random);
    const int64_t upper = lower + width(random);
    const int64_t clampedLower = std::max<int64_t>(INT32_MIN, std::min<int64_t>(lower, INT32_MAX));
    const int64_t clampedUpper = std::max<int64_t>(clampedLower, std::min<int64_t>(upper, INT32_MAX));
    return range_t(static_cast<int32_t>(clampedLower), static_cast<int32_t>(clampedUpper));
}

TEST_F(RangeAnalyserTest, EveryValueOfRandomOperandsLiesInTheRange)
{
    const int32_t operators[] = {kind::ADD, kind::SUBTRACT, kind::MULTIPLY, kind::DIVIDE,
                                 kind::REMAINDER, kind::BIT_AND, kind::BIT_OR, kind::BIT_XOR,
                                 kind::SHIFT_LEFT, kind::SHIFT_RIGHT, kind::MINIMUM, kind::MAXIMUM,
                                 kind::AND, kind::OR, kind::LESS, kind::EQUAL};
    // A fixed seed draws the same 3000 operand pairs on every run, so any failure reproduces.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        const range_t lr = randomRange(random);
        const range_t rr = randomRange(random);
        // Cycling through the 16 operators gives each one 187 or 188 rounds.
        const int32_t op = operators[round % std::size(operators)];
        // Each round declares x and y with the drawn ranges in a new frame, so no symbol carries
        // over between rounds.
        frame_t scope = frame_t::makeFrame();
        const symbol_t x = scope.appendSymbol("x", ranged(lr.lower, lr.upper));
        const symbol_t y = scope.appendSymbol("y", ranged(rr.lower, rr.upper));
        RangeAnalyser analyser{valuation_t()};
        const range_t computed = analyser.getRange(binary(op, id(x), id(y)));
        const range_t negated = analyser.getRange(unary(kind::UNARY_MINUS, id(x)));
        // The loop counters are int64 so that a range ending at INT32_MAX still terminates; an
        // int32 counter would overflow on its last increment.
        for (int64_t l = lr.lower; l <= lr.upper; ++l) {
            const int32_t left = static_cast<int32_t>(l);
            // Negation is computed in unsigned arithmetic, so -INT32_MIN wraps to INT32_MIN
            // instead of overflowing. The analysed range of -x must cover that wrapped value too.
            EXPECT_TRUE(negated.contains(static_cast<int32_t>(0u - static_cast<uint32_t>(left))))
                << "-" << left << " outside " << negated;
            for (int64_t r = rr.lower; r <= rr.upper; ++r) {
                int32_t result;
                if (apply(op, left, static_cast<int32_t>(r), result)) {
                    // ASSERT ends the test at the first value outside the range, rather than
                    // reporting every later failure of the same round.
                    ASSERT_TRUE(computed.contains(result))
                        << left << " op " << op << " " << r << " = " << result << " outside " << computed;
                }
            }
        }
    }
}

TEST_F(RangeAnalyserTest, NestedAndConditionalExpressionsStaySound)
{
    // (x op1 y) op2 z and c ? x op1 y : z over small random ranges.
    const int32_t operators[] = {kind::ADD, kind::SUBTRACT, kind::MULTIPLY, kind::DIVIDE,
                                 kind::REMAINDER, kind::BIT_AND, kind::BIT_OR, kind::BIT_XOR,
                                 kind::SHIFT_LEFT, kind::SHIFT_RIGHT, kind::MINIMUM, kind::MAXIMUM};
    std::mt19937 random(4711);
    std::uniform_int_distribution<size_t> pick(0, std::size(operators) - 1);
    // Bounds lie in [-9, 9] and widths in [0, 4], so every operand range has at most five values
    // and lies within [-9, 13].
    std::uniform_int_distribution<int32_t> bound(-9, 9);
    std::uniform_int_distribution<int32_t> width(0, 4);
    for (int round = 0; round < 1500; ++round) {
        range_t ranges[3];
        for (range_t& r : ranges) {
            r.lower = bound(random);
            r.upper = r.lower + width(random);
        }
        const int32_t op1 = operators[pick(random)], op2 = operators[pick(random)];
        frame_t scope = frame_t::makeFrame();
        const symbol_t x = scope.appendSymbol("x", ranged(ranges[0].lower, ranges[0].upper));
        const symbol_t y = scope.appendSymbol("y", ranged(ranges[1].lower, ranges[1].upper));
        const symbol_t z = scope.appendSymbol("z", ranged(ranges[2].lower, ranges[2].upper));
        const symbol_t c = scope.appendSymbol("c", type_t::boolType());
        RangeAnalyser analyser{valuation_t()};
        // The same inner expression is analysed both as the left operand of op2 and as the true
        // branch of the inline if.
        const expression_t inner = binary(op1, id(x), id(y));
        const range_t nested = analyser.getRange(binary(op2, inner, id(z)));
        // c is a bool with no value, so the chosen range must cover every inner result and every
        // value of z.
        const range_t chosen = analyser.getRange(
            expression_t::makeTernary(at, kind::INLINE_IF, id(c), inner, id(z), type_t::intType()));
        for (int32_t a = ranges[0].lower; a <= ranges[0].upper; ++a)
            for (int32_t b = ranges[1].lower; b <= ranges[1].upper; ++b) {
                int32_t first;
                // When op1 fails, as x / y does with y = 0, the pair has no inner value and
                // neither expectation applies to it.
                if (!apply(op1, a, b, first))
                    continue;
                EXPECT_TRUE(chosen.contains(first)) << first << " outside " << chosen;
                for (int32_t d = ranges[2].lower; d <= ranges[2].upper; ++d) {
                    int32_t result;
                    EXPECT_TRUE(chosen.contains(d));
                    if (apply(op2, first, d, result)) {
                        ASSERT_TRUE(nested.contains(result))
                            << "(" << a << " " << op1 << " " << b << ") " << op2 << " " << d << " = "
                            << result << " outside " << nested;
                    }
                }
            }
    }
}

TEST_F(RangeAnalyserTest, ShiftCountsAreTakenModulo32)
{
    const symbol_t s = declare("s", ranged(30, 34));
    RangeAnalyser analyser{valuation_t()};
    // Counts 32 to 34 are at or past the 32-bit width. Whatever the interpreter yields for them,
    // as for 30 and 31, must lie in this one analysed interval.
    const range_t r = analyser.getRange(binary(kind::SHIFT_LEFT, num(1), id(s)));
    for (int32_t count : {30, 31, 32, 33, 34})
        EXPECT_TRUE(r.contains(Interpreter().evaluateBinary(1, kind::SHIFT_LEFT, count))) << count;
}

} // namespace
