/*
 * Tests Interpreter, which evaluates integer expressions against a valuation binding symbols to
 * expressions. Cases cover wrapping 32-bit arithmetic, truncating division and shift counts
 * wrapped into 0 to 31. A separate compiled mode faults on negative shifts but wraps INT32_MIN /
 * -1. Other cases cover flattening arrays and records into cells, with bool cells read as 0 or 1,
 * cell counting with overflow checks, and adding or replacing bindings. Cycles, unbound names,
 * side effects and over-deep nesting throw InterpreterException instead of yielding a value.
 */
#include "parser/checking/Interpreter.h"

#include "tests/parser/checking/ExpressionFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

using namespace VEKT;

namespace {

using expression_fixtures::at;
using expression_fixtures::binary;
using expression_fixtures::id;
using expression_fixtures::num;

// "A7" for ("A", 7).
std::string numbered(const char* prefix, int number)
{
    std::string name(prefix);
    name += std::to_string(number);
    return name;
}

// A LIST node with an empty type, used as the bound value of an array or record.
expression_t list(const std::vector<expression_t>& elements)
{
    return expression_t::makeList(at, kind::LIST, elements, type_t());
}

class InterpreterTest : public ::testing::Test {
protected:
    // Appends to the test's frame and returns the new symbol. Tests then bind it in valuation
    // before building an Interpreter.
    symbol_t declare(const std::string& name, const type_t& type)
    {
        return frame.appendSymbol(name, type);
    }

    frame_t frame = frame_t::makeFrame();
    valuation_t valuation;
};

struct BinaryCase {
    int32_t left;
    int32_t op;
    int32_t right;
    int32_t result;
};

// evaluateBinary works on plain int32 values. Sums and products wrap modulo 2^32: 65536 * 65536
// gives 0 and INT32_MAX * 2 gives -2. Division truncates toward zero, and the remainder takes the
// dividend's sign. Shift counts wrap, so 1 << 33 is 2, and right shifts keep the sign. Logical and
// comparison results are 0 or 1.
TEST(InterpreterBinary, OperatorsWrapAndTruncate)
{
    const BinaryCase cases[] = {
        {7, kind::ADD, 5, 12},
        {INT32_MAX, kind::ADD, 1, INT32_MIN},
        {INT32_MIN, kind::SUBTRACT, 1, INT32_MAX},
        {65536, kind::MULTIPLY, 65536, 0},
        {INT32_MAX, kind::MULTIPLY, 2, -2},
        {7, kind::DIVIDE, -2, -3},
        {-7, kind::DIVIDE, 2, -3},
        {7, kind::REMAINDER, -2, 1},
        {-7, kind::REMAINDER, 2, -1},
        {12, kind::BIT_AND, 10, 8},
        {12, kind::BIT_OR, 10, 14},
        {12, kind::BIT_XOR, 10, 6},
        {1, kind::SHIFT_LEFT, 33, 2},
        {1, kind::SHIFT_LEFT, 31, INT32_MIN},
        {-1, kind::SHIFT_LEFT, 4, -16},
        {-8, kind::SHIFT_RIGHT, 1, -4},
        {-8, kind::SHIFT_RIGHT, 33, -4},
        {INT32_MIN, kind::SHIFT_RIGHT, 31, -1},
        {8, kind::SHIFT_RIGHT, -1, 0},
        {2, kind::AND, 3, 1},
        {2, kind::AND, 0, 0},
        {0, kind::OR, 0, 0},
        {0, kind::OR, -5, 1},
        {3, kind::MINIMUM, 10, 3},
        {3, kind::MAXIMUM, 10, 10},
        {3, kind::LESS, 5, 1},
        {5, kind::LESS_EQUAL, 5, 1},
        {5, kind::EQUAL, 6, 0},
        {5, kind::NOT_EQUAL, 6, 1},
        {5, kind::GREATER_EQUAL, 6, 0},
        {6, kind::GREATER, 5, 1},
    };
    Interpreter interpreter;
    for (const BinaryCase& c : cases)
        EXPECT_EQ(interpreter.evaluateBinary(c.left, c.op, c.right), c.result)
            << c.left << " op " << c.op << " " << c.right;
}

// Zero divisors and INT32_MIN / -1 throw. So do RATE, ASSIGN and a bare code the evaluator
// rejects. The result column is unused here.
TEST(InterpreterBinary, DivisionFaultsAndUnknownOperatorsThrow)
{
    const BinaryCase cases[] = {
        {1, kind::DIVIDE, 0, 0},
        {1, kind::REMAINDER, 0, 0},
        {INT32_MIN, kind::DIVIDE, -1, 0},
        {INT32_MIN, kind::REMAINDER, -1, 0},
        {1, kind::RATE, 1, 0},
        {1, 17, 1, 0},
        {1, kind::ASSIGN, 1, 0},
    };
    Interpreter interpreter;
    for (const BinaryCase& c : cases)
        EXPECT_THROW(interpreter.evaluateBinary(c.left, c.op, c.right), InterpreterException)
            << c.left << " op " << c.op << " " << c.right;
}

// The operators of the expression itself follow compiled code; bindings
// and array lengths stay constants: k is 8 >> -1 = 0 and a has 2 << -31 = 4
// cells, though neither evaluates as compiled code.
TEST_F(InterpreterTest, CompiledArithmeticFaultsWhereCompiledCodeFaults)
{
    const symbol_t k = declare("k", type_t::intType());
    valuation[k] = binary(kind::SHIFT_RIGHT, num(8), num(-1));
    const symbol_t a = declare("a", type_t::makeArray(binary(kind::SHIFT_LEFT, num(2), num(-31)), type_t::intType()));
    valuation[a] = list({num(1), num(2), num(3), num(4)});
    Interpreter interpreter(valuation);
    const expression_t last = expression_t::makeBinary(at, kind::ARRAY_ELEMENT, id(a), num(3), type_t::intType());

    struct Case {
        const char* text;
        expression_t expression;
        std::optional<int32_t> constant;
        std::optional<int32_t> compiled;
    };
    const Case cases[] = {
        {"1 << -1", binary(kind::SHIFT_LEFT, num(1), num(-1)), INT32_MIN, std::nullopt},
        {"8 >> -1", binary(kind::SHIFT_RIGHT, num(8), num(-1)), 0, std::nullopt},
        {"(1 << -1) + 5", binary(kind::ADD, binary(kind::SHIFT_LEFT, num(1), num(-1)), num(5)), INT32_MIN + 5,
         std::nullopt},
        {"1 << 33", binary(kind::SHIFT_LEFT, num(1), num(33)), 2, 2},
        {"1 / 0", binary(kind::DIVIDE, num(1), num(0)), std::nullopt, std::nullopt},
        {"1 % 0", binary(kind::REMAINDER, num(1), num(0)), std::nullopt, std::nullopt},
        {"INT_MIN / -1", binary(kind::DIVIDE, num(INT32_MIN), num(-1)), std::nullopt, INT32_MIN},
        {"INT_MIN % -1", binary(kind::REMAINDER, num(INT32_MIN), num(-1)), std::nullopt, 0},
        {"7 / -1", binary(kind::DIVIDE, num(7), num(-1)), -7, -7},
        {"k + 1", binary(kind::ADD, id(k), num(1)), 1, 1},
        {"a[3]", last, 4, 4},
    };
    // Runs one mode and turns an InterpreterException into nullopt, so a fault compares like any
    // expected value.
    auto attempt = [&](bool compiled, const expression_t& expression) -> std::optional<int32_t> {
        try {
            return compiled ? interpreter.evaluateCompiled(expression) : interpreter.evaluate(expression);
        } catch (const InterpreterException&) {
            return std::nullopt;
        }
    };
    // Twice in each order: a failure leaves the arithmetic as it was, and
    // remembered values serve both.
    for (int round = 0; round < 2; ++round) {
        // Round 0 tries constant evaluation first and compiled second, and round 1 swaps them.
        // Each check reads the column of its own mode.
        for (const Case& c : cases) {
            EXPECT_EQ(attempt(round == 1, c.expression), round == 1 ? c.compiled : c.constant) << c.text;
            EXPECT_EQ(attempt(round == 0, c.expression), round == 0 ? c.compiled : c.constant) << c.text;
        }
    }
}

// With x = 3: 3 * 2 + 1 is 7, !3 is 0, and -INT32_MIN wraps to itself. x / (x - 3) divides by zero
// and throws.
TEST_F(InterpreterTest, ScalarExpressionsOverABoundConstant)
{
    const symbol_t x = declare("x", type_t::intType());
    valuation[x] = num(3);
    Interpreter interpreter(valuation);

    EXPECT_EQ(interpreter.evaluate(binary(kind::ADD, binary(kind::MULTIPLY, id(x), num(2)), num(1))), 7);
    EXPECT_EQ(interpreter.evaluate(binary(kind::LESS, id(x), num(5))), 1);
    EXPECT_EQ(interpreter.evaluate(expression_t::makeUnary(at, kind::NOT, id(x))), 0);
    EXPECT_EQ(interpreter.evaluate(expression_t::makeUnary(at, kind::UNARY_MINUS, id(x))), -3);
    EXPECT_EQ(interpreter.evaluate(binary(kind::MAXIMUM, id(x), num(10))), 10);
    EXPECT_EQ(interpreter.evaluate(binary(kind::MINIMUM, id(x), num(10))), 3);
    EXPECT_EQ(interpreter.evaluate(expression_t::makeUnary(at, kind::UNARY_MINUS, num(INT32_MIN))),
              INT32_MIN);
    EXPECT_EQ(interpreter.evaluate(binary(kind::DIVIDE, num(7), num(-2))), -3);
    EXPECT_THROW(interpreter.evaluate(binary(kind::DIVIDE, id(x), binary(kind::SUBTRACT, id(x), num(3)))),
                 InterpreterException);
}

// Each expression has no value: the empty expression, unbound y, && with a 0 left operand still
// reaching unbound y, assignment, increment, a call, a rate, a comma, deadlock, and a list used as
// a scalar. No failure adds a binding, so the valuation keeps its one entry.
TEST_F(InterpreterTest, WhatCannotBeComputedThrows)
{
    const symbol_t x = declare("x", type_t::intType());
    const symbol_t y = declare("y", type_t::intType());
    const symbol_t f = declare("f", type_t::makeFunction(frame_t::makeFrame(), type_t::intType()));
    valuation[x] = num(3);
    Interpreter interpreter(valuation);

    const expression_t failing[] = {
        expression_t(),
        id(y),
        binary(kind::AND, num(0), id(y)),
        binary(kind::ASSIGN, id(x), num(1)),
        expression_t::makeUnary(at, kind::POST_INCREMENT, id(x)),
        expression_t::makeList(at, kind::CALL, {id(f), num(1)}, type_t::intType()),
        expression_t::makeUnary(at, kind::RATE, id(x)),
        binary(kind::COMMA, num(1), num(2)),
        expression_t::makeDeadlock(at),
        // A list is not one cell.
        binary(kind::ADD, list({num(1), num(2)}), num(1)),
    };
    for (const expression_t& e : failing)
        EXPECT_THROW(interpreter.evaluate(e), InterpreterException) << e.toString();
    EXPECT_EQ(interpreter.getValuation().size(), 1u);
}

// With c = 1 the unbound y in the else branch is never evaluated. With a condition of 0 it is, and
// it throws.
TEST_F(InterpreterTest, InlineIfEvaluatesOnlyItsBranch)
{
    const symbol_t c = declare("c", type_t::intType());
    const symbol_t y = declare("y", type_t::intType());
    valuation[c] = num(1);
    Interpreter interpreter(valuation);
    EXPECT_EQ(interpreter.evaluate(expression_t::makeTernary(at, kind::INLINE_IF, id(c), num(1), id(y))), 1);
    EXPECT_THROW(interpreter.evaluate(expression_t::makeTernary(at, kind::INLINE_IF, num(0), num(1), id(y))),
                 InterpreterException);
}

// Indexing reads one cell within bounds and throws for 3 or -1 on a three-cell array. Field 1 of r
// is y = 5, and field 2 does not exist.
TEST_F(InterpreterTest, ArraysAndRecordsFlattenToCells)
{
    const type_t intArray3 = type_t::makeArray(num(3), type_t::intType());
    const symbol_t a = declare("a", intArray3);
    valuation[a] = list({num(1), num(2), num(3)});

    frame_t fields = frame_t::makeFrame();
    fields.appendSymbol("x", type_t::intType());
    fields.appendSymbol("y", type_t::intType());
    const type_t pair = type_t::makeRecord(fields);
    const symbol_t r = declare("r", pair);
    valuation[r] = list({num(4), num(5)});

    // m[1] is a record of an array of two cells and a scalar.
    frame_t rowFields = frame_t::makeFrame();
    const type_t intArray2 = type_t::makeArray(num(2), type_t::intType());
    rowFields.appendSymbol("v", intArray2);
    rowFields.appendSymbol("w", type_t::intType());
    const type_t row = type_t::makeRecord(rowFields);
    const symbol_t m = declare("m", type_t::makeArray(num(2), row));
    valuation[m] = list({list({list({num(1), num(2)}), num(3)}), list({list({num(4), num(5)}), num(6)})});

    Interpreter interpreter(valuation);
    auto element = [](const expression_t& array, const expression_t& index, const type_t& type) {
        return expression_t::makeBinary(at, kind::ARRAY_ELEMENT, array, index, type);
    };
    EXPECT_EQ(interpreter.evaluate(element(id(a), num(1), type_t::intType())), 2);
    EXPECT_THROW(interpreter.evaluate(element(id(a), num(3), type_t::intType())), InterpreterException);
    EXPECT_THROW(interpreter.evaluate(element(id(a), num(-1), type_t::intType())), InterpreterException);
    EXPECT_EQ(interpreter.evaluate(expression_t::makeFieldAccess(at, id(r), 1, type_t::intType())), 5);
    EXPECT_THROW(interpreter.evaluate(expression_t::makeFieldAccess(at, id(r), 2, type_t::intType())),
                 InterpreterException);

    const expression_t secondRow = element(id(m), num(1), row);
    // The vector overload appends: after 99, field v of m[1] adds its cells 4 and 5. The whole of
    // m flattens element by element and field by field to 1 through 6.
    std::vector<int32_t> cells{99};
    interpreter.evaluate(expression_t::makeFieldAccess(at, secondRow, 0, intArray2), cells);
    EXPECT_EQ(cells, (std::vector<int32_t>{99, 4, 5}));
    cells.clear();
    interpreter.evaluate(id(m), cells);
    EXPECT_EQ(cells, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(interpreter.evaluate(expression_t::makeFieldAccess(at, secondRow, 1, type_t::intType())), 6);

    // A binding with the wrong number of cells is not a value of the type.
    valuation_t shortList;
    shortList[a] = list({num(1), num(2)});
    Interpreter wrong(shortList);
    // With two cells bound for a three-cell array, even index 0 throws.
    EXPECT_THROW(wrong.evaluate(element(id(a), num(0), type_t::intType())), InterpreterException);
}

// Cells of bool type read as 0 or 1 whatever is bound: b = 5 reads 1, so b + b is 2, and {-3, 0,
// 2} reads {1, 0, 1}. In the record array only f is bool, so its 7 becomes 1, while n keeps 7 and
// -1.
TEST_F(InterpreterTest, BooleanCellsOfBoundIdentifiersAreZeroOrOne)
{
    const symbol_t b = declare("b", type_t::boolType().setPrefix(true, type_t::CONSTANT));
    valuation[b] = num(5);
    const symbol_t bs = declare("bs", type_t::makeArray(num(3), type_t::boolType()));
    valuation[bs] = list({num(-3), num(0), num(2)});
    frame_t fields = frame_t::makeFrame();
    fields.appendSymbol("n", type_t::intType());
    fields.appendSymbol("f", type_t::boolType());
    const symbol_t r = declare("r", type_t::makeArray(num(2), type_t::makeRecord(fields)));
    valuation[r] = list({list({num(7), num(7)}), list({num(-1), num(0)})});
    Interpreter interpreter(valuation);

    EXPECT_EQ(interpreter.evaluate(id(b)), 1);
    EXPECT_EQ(interpreter.evaluate(binary(kind::ADD, id(b), id(b))), 2);
    std::vector<int32_t> cells;
    interpreter.evaluate(id(bs), cells);
    EXPECT_EQ(cells, (std::vector<int32_t>{1, 0, 1}));
    cells.clear();
    interpreter.evaluate(id(r), cells);
    EXPECT_EQ(cells, (std::vector<int32_t>{7, 1, -1, 0}));
}

// A clock is one cell, void has none, and {int, bool} has two, so an array of two pairs has 4
// cells and three rows of two pairs have 12. Lengths of 0 or less throw, as do totals past int32,
// such as 65536 * 65536 = 2^32.
TEST_F(InterpreterTest, CountsCells)
{
    frame_t fields = frame_t::makeFrame();
    fields.appendSymbol("x", type_t::intType());
    fields.appendSymbol("y", type_t::boolType());
    const type_t pair = type_t::makeRecord(fields);
    Interpreter interpreter;
    EXPECT_EQ(interpreter.countCells(type_t::clockType()), 1);
    EXPECT_EQ(interpreter.countCells(type_t::voidType()), 0);
    EXPECT_EQ(interpreter.countCells(type_t::makeArray(num(2), pair)), 4);
    EXPECT_EQ(interpreter.countCells(type_t::makeArray(num(3), type_t::makeArray(num(2), pair))), 12);
    EXPECT_THROW(interpreter.countCells(type_t::makeArray(num(0), type_t::intType())), InterpreterException);
    EXPECT_THROW(interpreter.countCells(type_t::makeArray(num(-1), type_t::intType())), InterpreterException);
    // 2^32 cells does not fit.
    const type_t huge = type_t::makeArray(num(65536), type_t::makeArray(num(65536), type_t::intType()));
    EXPECT_THROW(interpreter.countCells(huge), InterpreterException);
    EXPECT_THROW(interpreter.countCells(type_t::makeArray(num(INT32_MAX), huge)), InterpreterException);

    // Records holding the record type of the level below twice.
    type_t nested = pair;
    // Each level doubles the count, so level k has 2 * 2^k cells. Level 20 gives 2 << 20, and
    // level 40 overflows int32 and throws.
    for (int level = 1; level <= 40; ++level) {
        frame_t twice = frame_t::makeFrame();
        twice.appendSymbol("a", nested);
        twice.appendSymbol("b", nested);
        nested = type_t::makeRecord(twice);
        if (level == 20) {
            EXPECT_EQ(interpreter.countCells(nested), 2 << 20);
        }
    }
    EXPECT_THROW(interpreter.countCells(nested), InterpreterException);
}

// addValuation adds y = x + 10 but keeps the existing x = 1, giving 11. bind replaces x, and so
// does writing through getValuation. y follows each change, giving 15 and then 16.
TEST_F(InterpreterTest, AddValuationKeepsExistingBindings)
{
    const symbol_t x = declare("x", type_t::intType());
    const symbol_t y = declare("y", type_t::intType());
    valuation[x] = num(1);
    Interpreter interpreter(valuation);
    EXPECT_THROW(interpreter.evaluate(id(y)), InterpreterException);

    valuation_t more;
    more[x] = num(2);
    more[y] = binary(kind::ADD, id(x), num(10));
    interpreter.addValuation(more);
    EXPECT_EQ(interpreter.evaluate(id(x)), 1);
    EXPECT_EQ(interpreter.evaluate(id(y)), 11);

    interpreter.bind(x, num(5));
    EXPECT_EQ(interpreter.evaluate(id(y)), 15);
    interpreter.getValuation()[x] = num(6);
    EXPECT_EQ(interpreter.evaluate(id(y)), 16);
}

TEST_F(InterpreterTest, BindingOneByOneKeepsValuesRight)
{
    // As the type checker binds constants: each new binding may mend an
    // earlier failure but changes no value computed before.
    const symbol_t a = declare("a", type_t::intType());
    const symbol_t b = declare("b", type_t::intType());
    const symbol_t c = declare("c", type_t::intType());
    Interpreter interpreter;
    interpreter.bind(a, num(2));
    EXPECT_EQ(interpreter.evaluate(binary(kind::MULTIPLY, id(a), id(a))), 4);
    EXPECT_THROW(interpreter.evaluate(binary(kind::ADD, id(a), id(b))), InterpreterException);
    interpreter.bind(b, binary(kind::ADD, id(a), num(1)));
    EXPECT_EQ(interpreter.evaluate(binary(kind::ADD, id(a), id(b))), 5);
    // c = b / 0 throws. Rebinding c to b * 10 mends it: with a = 2 and b = 3, c is 30. Rebinding a
    // to 7 makes b 8 and c 80.
    interpreter.bind(c, binary(kind::DIVIDE, id(b), num(0)));
    EXPECT_THROW(interpreter.evaluate(id(c)), InterpreterException);
    interpreter.bind(c, binary(kind::MULTIPLY, id(b), num(10)));
    EXPECT_EQ(interpreter.evaluate(id(c)), 30);
    interpreter.bind(a, num(7));
    EXPECT_EQ(interpreter.evaluate(id(c)), 80);
}

// a = b + 1 and b = a depend on each other, so neither has a value and both calls throw rather
// than looping.
TEST_F(InterpreterTest, SelfReferentialBindingsFail)
{
    const symbol_t a = declare("a", type_t::intType());
    const symbol_t b = declare("b", type_t::intType());
    valuation[a] = binary(kind::ADD, id(b), num(1));
    valuation[b] = id(a);
    Interpreter interpreter(valuation);
    EXPECT_THROW(interpreter.evaluate(id(a)), InterpreterException);
    EXPECT_THROW(interpreter.evaluate(id(b)), InterpreterException);
}

TEST_F(InterpreterTest, DoublingChainsEvaluateQuickly)
{
    // A0 = 1, Ak = Ak-1 + Ak-1: without sharing this takes 2^200 steps.
    std::vector<symbol_t> chain;
    chain.push_back(declare("A0", type_t::intType()));
    valuation[chain.back()] = num(1);
    for (int i = 1; i <= 200; ++i) {
        const symbol_t previous = chain.back();
        chain.push_back(declare(numbered("A", i), type_t::intType()));
        valuation[chain.back()] = binary(kind::ADD, id(previous), id(previous));
    }
    Interpreter interpreter(valuation);
    // Ak is 2^k, so A30 is 1 << 30. A31 wraps to INT32_MIN, and A200, a multiple of 2^32, wraps to
    // 0.
    EXPECT_EQ(interpreter.evaluate(id(chain[30])), 1 << 30);
    EXPECT_EQ(interpreter.evaluate(id(chain[31])), INT32_MIN);
    EXPECT_EQ(interpreter.evaluate(id(chain[200])), 0);
}

// Both bounds are evaluated: N * 2 with N = 4 gives 8. An empty bound throws.
TEST_F(InterpreterTest, EvaluatesARange)
{
    const symbol_t n = declare("N", type_t::intType());
    valuation[n] = num(4);
    Interpreter interpreter(valuation);
    EXPECT_EQ(interpreter.evaluateRange({num(-1), binary(kind::MULTIPLY, id(n), num(2))}), range_t(-1, 8));
    EXPECT_THROW(interpreter.evaluateRange({num(0), expression_t()}), InterpreterException);
}

TEST_F(InterpreterTest, LongChainsOfConstantsDoNotNestDeeply)
{
    // A0 = 1, Ak = Ak-1 + 1, evaluated last to first by a fresh
    // interpreter: the chain is far longer than the evaluation may nest.
    std::vector<symbol_t> chain;
    chain.push_back(declare("A0", type_t::intType()));
    valuation[chain.back()] = num(1);
    for (int i = 1; i <= 50000; ++i) {
        const symbol_t previous = chain.back();
        chain.push_back(declare(numbered("A", i), type_t::intType()));
        valuation[chain.back()] = binary(kind::ADD, id(previous), num(1));
    }
    Interpreter interpreter(valuation);
    // A50000 is 1 plus 50000 additions of 1, which is 50001.
    EXPECT_EQ(interpreter.evaluate(id(chain.back())), 50001);

    // A tree nested deeper than the limit fails instead of exhausting
    // the stack.
    expression_t deep = num(0);
    // Ten levels beyond maxDepth.
    for (int i = 0; i < Interpreter::maxDepth + 10; ++i)
        deep = binary(kind::ADD, deep, num(1));
    EXPECT_THROW(interpreter.evaluate(deep), InterpreterException);
}

} // namespace
