/*
 * Tests that expression_t::toString turns expression trees back into source text, with parentheses
 * only where the tree's shape needs them. Small helpers build nodes with a shared default position
 * and, for operators, an unknown type, since only the text is checked. The fixture owns a global
 * frame in which var declares int identifiers on demand. Each test lists cases that pair a tree
 * with its exact expected string and checks them in a loop.
 */
#include "parser/parsed/expression.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace VEKT;

// Every node gets this default position; no test varies it.
const position_t at{};

expression_t num(int value) { return expression_t::makeConstant(at, value); }

// k is an operator kind such as kind::ADD; left and right keep their order in the printed text.
expression_t bin(int k, const expression_t& left, const expression_t& right)
{
    return expression_t::makeBinary(at, k, left, right, type_t::unknownType());
}

expression_t un(int k, const expression_t& operand)
{
    return expression_t::makeUnary(at, k, operand, type_t::unknownType());
}

// The kind is always INLINE_IF, so a, b and c are printed as condition, then-branch and
// else-branch, in that order.
expression_t ite(const expression_t& a, const expression_t& b, const expression_t& c)
{
    return expression_t::makeTernary(at, kind::INLINE_IF, a, b, c, type_t::unknownType());
}

class ExpressionText : public ::testing::Test {
protected:
    // Looking the name up first makes repeated calls share one symbol: var("y") inside a case and
    // var("a") at the top reuse the existing entry instead of appending a second symbol with the
    // same name.
    expression_t var(const char* name)
    {
        symbol_t symbol;
        if (!globals.lookup(name, symbol))
            symbol = globals.appendSymbol(name, type_t::intType());
        return expression_t::makeIdentifier(at, symbol);
    }

    // gtest builds a new fixture for each test, so every test starts with an empty frame.
    frame_t globals = frame_t::makeFrame();
};

struct Case {
    expression_t expression;
    std::string text;
};

TEST_F(ExpressionText, OperatorsPrintWithTheLeastParentheses)
{
    // Both precedence and associativity decide the parentheses. For example, "1 - (2 - 3)" keeps
    // them on the right operand but "1 - 2 - 3" needs none on the left. Assignment still
    // parenthesizes a nested right assignment, "a = (b = c)", and an equal-level right operand of
    // != is wrapped, "a != (b == c)". The minimum and maximum operators print as "<?" and ">?" and
    // bind tighter than <=.
    const expression_t a = var("a"), b = var("b"), c = var("c"), d = var("d"), x = var("x");
    const Case cases[] = {
        {bin(kind::ASSIGN, x, bin(kind::ADD, var("y"), num(1))), "x = y + 1"},
        {bin(kind::MULTIPLY, bin(kind::ADD, a, b), c), "(a + b) * c"},
        {bin(kind::MULTIPLY, a, bin(kind::ADD, b, c)), "a * (b + c)"},
        {bin(kind::ADD, bin(kind::MULTIPLY, a, b), c), "a * b + c"},
        {bin(kind::SUBTRACT, num(1), bin(kind::SUBTRACT, num(2), num(3))), "1 - (2 - 3)"},
        {bin(kind::SUBTRACT, bin(kind::SUBTRACT, num(1), num(2)), num(3)), "1 - 2 - 3"},
        {bin(kind::SUBTRACT, a, bin(kind::ADD, b, c)), "a - (b + c)"},
        {bin(kind::ASSIGN, a, bin(kind::ASSIGN, b, c)), "a = (b = c)"},
        {bin(kind::ADD_ASSIGN, a, bin(kind::SHIFT_LEFT, b, num(2))), "a += b << 2"},
        {bin(kind::AND, bin(kind::OR, a, b), c), "(a || b) && c"},
        {bin(kind::OR, bin(kind::AND, a, b), c), "a && b || c"},
        {bin(kind::BIT_XOR, bin(kind::BIT_AND, a, b), c), "a & b ^ c"},
        {bin(kind::BIT_AND, a, bin(kind::BIT_XOR, b, c)), "a & (b ^ c)"},
        {bin(kind::BIT_OR, bin(kind::BIT_XOR, a, b), c), "a ^ b | c"},
        {bin(kind::EQUAL, bin(kind::LESS, a, b), bin(kind::GREATER_EQUAL, c, d)),
         "a < b == c >= d"},
        {bin(kind::LESS_EQUAL, bin(kind::MINIMUM, a, b), bin(kind::MAXIMUM, c, d)),
         "a <? b <= c >? d"},
        {bin(kind::NOT_EQUAL, a, bin(kind::EQUAL, b, c)), "a != (b == c)"},
        {bin(kind::SHIFT_RIGHT, bin(kind::ADD, a, b), num(1)), "a + b >> 1"},
        {bin(kind::REMAINDER, a, bin(kind::DIVIDE, b, c)), "a % (b / c)"},
        {bin(kind::GREATER, a, b), "a > b"},
        {bin(kind::BIT_OR_ASSIGN, a, b), "a |= b"},
        {bin(kind::SUBTRACT_ASSIGN, a, b), "a -= b"},
        {bin(kind::MULTIPLY_ASSIGN, a, b), "a *= b"},
        {bin(kind::DIVIDE_ASSIGN, a, b), "a /= b"},
        {bin(kind::REMAINDER_ASSIGN, a, b), "a %= b"},
        {bin(kind::BIT_AND_ASSIGN, a, b), "a &= b"},
        {bin(kind::BIT_XOR_ASSIGN, a, b), "a ^= b"},
        {bin(kind::SHIFT_LEFT_ASSIGN, a, b), "a <<= b"},
        {bin(kind::SHIFT_RIGHT_ASSIGN, a, b), "a >>= b"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so every failing case is reported, not just the first.
    for (const Case& c : cases)
        EXPECT_EQ(c.expression.toString(), c.text);
}

TEST_F(ExpressionText, OldFormPrintsEveryPlainAssignmentWithColonEquals)
{
    const expression_t a = var("a"), b = var("b"), c = var("c");
    // The tree mixes a nested plain assignment with a compound one inside a comma, so the old-form
    // switch can be checked on both kinds at once.
    const expression_t nested = bin(kind::COMMA, bin(kind::ASSIGN, a, bin(kind::ASSIGN, b, c)),
                                    bin(kind::ADD_ASSIGN, c, num(1)));
    // With the flag set, only plain ASSIGN nodes print as ":="; the compound "+=" is unchanged.
    EXPECT_EQ(nested.toString(true), "a := (b := c), c += 1");
    EXPECT_EQ(nested.toString(false), "a = (b = c), c += 1");

    // The stream operator prints the default form, the same text as toString(false).
    std::ostringstream out;
    out << nested;
    EXPECT_EQ(out.str(), "a = (b = c), c += 1");
}

TEST_F(ExpressionText, PrefixAndPostfixOperators)
{
    const expression_t a = var("a"), b = var("b"), x = var("x"), i = var("i");
    // A negative constant and unary minus on 5 print alike. A double unary minus prints as "--x",
    // the same text as pre-decrement, while "--(-x)" and "---x" show when the inner operand is
    // wrapped. RATE prints as a trailing apostrophe.
    const Case cases[] = {
        {num(-5), "-5"},
        {un(kind::UNARY_MINUS, num(5)), "-5"},
        {un(kind::UNARY_MINUS, un(kind::UNARY_MINUS, x)), "--x"},
        {un(kind::UNARY_MINUS, bin(kind::ADD, a, b)), "-(a + b)"},
        {bin(kind::MULTIPLY, un(kind::UNARY_MINUS, a), b), "-a * b"},
        {un(kind::NOT, x), "!x"},
        {un(kind::NOT, bin(kind::AND, a, b)), "!(a && b)"},
        {un(kind::NOT, un(kind::NOT, x)), "!!x"},
        {un(kind::POST_INCREMENT, x), "x++"},
        {un(kind::PRE_INCREMENT, x), "++x"},
        {un(kind::POST_DECREMENT, x), "x--"},
        {un(kind::PRE_DECREMENT, x), "--x"},
        {un(kind::POST_INCREMENT, bin(kind::ARRAY_ELEMENT, a, i)), "a[i]++"},
        {un(kind::PRE_DECREMENT, un(kind::UNARY_MINUS, x)), "--(-x)"},
        {un(kind::UNARY_MINUS, un(kind::PRE_DECREMENT, x)), "---x"},
        {bin(kind::ARRAY_ELEMENT, a, bin(kind::ADD, i, num(1))), "a[i + 1]"},
        {bin(kind::ARRAY_ELEMENT, bin(kind::ARRAY_ELEMENT, a, i), num(0)), "a[i][0]"},
        {bin(kind::ARRAY_ELEMENT, bin(kind::ASSIGN, a, b), i), "(a = b)[i]"},
        {un(kind::RATE, x), "x'"},
        {bin(kind::EQUAL, un(kind::RATE, x), num(0)), "x' == 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expression.toString(), c.text);
}

TEST_F(ExpressionText, InlineIfCommaSyncListAndCall)
{
    const expression_t a = var("a"), b = var("b"), c = var("c"), d = var("d");
    // f has a function type with an empty parameter frame and an int result.
    const symbol_t f = globals.appendSymbol(
        "f", type_t::makeFunction(frame_t::makeFrame(), type_t::intType()));
    const expression_t callee = expression_t::makeIdentifier(at, f);
    // In a CALL list the first element is the callee and the rest are its arguments, so a list of
    // just the callee prints "f()". A comma expression inside a braced list prints bare, "{ { 1 },
    // a, b }". An inline-if nested in the then-branch or the condition is parenthesized, but a ||
    // in the else-branch is not.
    const Case cases[] = {
        {ite(c, ite(d, num(1), num(2)), num(3)), "c ? (d ? 1 : 2) : 3"},
        {ite(ite(c, a, b), num(1), num(2)), "(c ? a : b) ? 1 : 2"},
        {ite(bin(kind::ASSIGN, a, num(1)), b, bin(kind::OR, c, d)), "(a = 1) ? b : c || d"},
        {bin(kind::ADD, ite(c, a, b), num(1)), "(c ? a : b) + 1"},
        {bin(kind::COMMA, bin(kind::ASSIGN, a, num(1)), b), "a = 1, b"},
        {bin(kind::COMMA, a, bin(kind::COMMA, b, c)), "a, b, c"},
        {expression_t::makeSync(at, c, SYNC_SEND), "c!"},
        {expression_t::makeSync(at, c, SYNC_RECEIVE), "c?"},
        {expression_t::makeSync(at, bin(kind::ARRAY_ELEMENT, c, num(2)), SYNC_SEND), "c[2]!"},
        {expression_t::makeList(at, kind::LIST, {num(1), num(2), num(3)}, type_t()), "{ 1, 2, 3 }"},
        {expression_t::makeList(at, kind::LIST,
                                {expression_t::makeList(at, kind::LIST, {num(1)}, type_t()),
                                 bin(kind::COMMA, a, b)},
                                type_t()),
         "{ { 1 }, a, b }"},
        {expression_t::makeList(at, kind::CALL, {callee, a, num(2)}, type_t::intType()), "f(a, 2)"},
        {expression_t::makeList(at, kind::CALL, {callee}, type_t::intType()), "f()"},
        {bin(kind::MULTIPLY, expression_t::makeList(at, kind::CALL, {callee, bin(kind::ADD, a, b)},
                                                    type_t::intType()),
             num(2)),
         "f(a + b) * 2"},
        {expression_t::makeDeadlock(at), "deadlock"},
        {bin(kind::AND, expression_t::makeDeadlock(at), un(kind::NOT, a)), "deadlock && !a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expression.toString(), c.text);
}

TEST_F(ExpressionText, FieldAccessPrintsOnlyOnRecordsAndProcesses)
{
    // The field index passed to makeFieldAccess selects by position in this frame: f is 0 and g is
    // 1.
    frame_t fields = frame_t::makeFrame();
    fields.appendSymbol("f", type_t::intType());
    fields.appendSymbol("g", type_t::boolType());
    const symbol_t r = globals.appendSymbol("r", type_t::makeRecord(fields));
    const symbol_t rs = globals.appendSymbol(
        "rs", type_t::makeArray(num(2), type_t::makeRecord(fields)));
    // The template frame has globals as its parent; L sits at index 0, which "P.L" prints.
    frame_t templateFrame = frame_t::makeFrame(globals);
    templateFrame.appendSymbol("L", type_t::locationType());
    const symbol_t p = globals.appendSymbol("P", type_t::makeProcess(templateFrame));

    const expression_t record = expression_t::makeIdentifier(at, r);
    // The element carries the array's sub type, a record, so the field name can be found through
    // it.
    const expression_t element = expression_t::makeBinary(
        at, kind::ARRAY_ELEMENT, expression_t::makeIdentifier(at, rs), num(1),
        rs.getType().getSub());
    const expression_t process = expression_t::makeIdentifier(at, p);
    // The assignment has the record's type, so the access prints its field, with the assignment
    // wrapped in parentheses.
    const expression_t assigned = expression_t::makeBinary(
        at, kind::ASSIGN, record, record, r.getType());
    // Index 2 is one past the two fields and prints like -1. An int operand has no fields at all.
    const Case cases[] = {
        {expression_t::makeFieldAccess(at, record, 1, type_t::boolType()), "r.g"},
        {expression_t::makeFieldAccess(at, element, 0, type_t::intType()), "rs[1].f"},
        {expression_t::makeFieldAccess(at, process, 0, type_t::intType()), "P.L"},
        {expression_t::makeFieldAccess(at, assigned, 0, type_t::intType()), "(r = r).f"},
        // Unknown fields: the operand and the dot, no name.
        {expression_t::makeFieldAccess(at, record, -1, type_t::unknownType()), "r."},
        {expression_t::makeFieldAccess(at, record, 2, type_t::unknownType()), "r."},
        // Not a structure: nothing at all.
        {expression_t::makeFieldAccess(at, var("a"), 0, type_t::unknownType()), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expression.toString(), c.text);
}

TEST_F(ExpressionText, EmptyAndUnprintableKindsPrintNothing)
{
    // A default-constructed expression prints nothing in either form.
    EXPECT_EQ(expression_t().toString(), "");
    EXPECT_EQ(expression_t().toString(true), "");
    // LEADS_TO has no text form here, and neither does the made-up kind 999.
    EXPECT_EQ(bin(kind::LEADS_TO, var("a"), var("b")).toString(), "");
    EXPECT_EQ(expression_t(999, at).toString(), "");
    // A node made by the plain constructor has empty operands.
    EXPECT_EQ(expression_t(kind::ADD, at).toString(), " + ");
    // An identifier without a symbol (an undeclared name).
    EXPECT_EQ(expression_t::makeIdentifier(at, symbol_t()).toString(), "");
}

} // namespace
