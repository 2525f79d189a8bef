/*
 * Checks the compiler that turns parsed expressions, statements and declarations into stack code.
 * One test compares the exact opcodes emitted for a few expressions. The others run compiled code
 * through CompiledDeclarations on the globals of `declarations` and check results, out-of-range
 * messages, calls and initial values. Each test builds its own model, so values set by set or by
 * an earlier run row reach later rows of that test only. Refused constructs are checked by
 * catching Bug and comparing its message.
 */
#include "model/compile/Compiler.h"

#include "tests/model/CompiledDeclarations.h"
#include "base/Exceptions.h"
#include "parser/parsed/Statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opcode;
using Code = std::vector<int32_t>;
using VEKT::type_t;

// Shared globals. The ranges of i, j, w and a give the bounds the out-of-range rows hit. The
// functions cover falling off the end (g), reference and const parameters, locals, arrays and the
// for, while and do loops.
const char declarations[] =
    "clock x, y;\n"
    "int[0, 5] i;\n"
    "int[0, 5] j;\n"
    "int[-10, 10] w;\n"
    "bool b;\n"
    "int[0, 9] a[3];\n"
    "typedef struct { int[0, 9] f; bool g; } R;\n"
    "R r, s;\n"
    "int f(int p, int q) { return p - q; }\n"
    "int g(int p) { if (p > 0) return 1; }\n"
    "void nothing() { i = 4; }\n"
    "int get(const int &v) { return v; }\n"
    "void bump(int &v) { v++; }\n"
    "int twice(const int n) { const int m = n * 2; return m; }\n"
    "int sum() { int t = 0; int k; for (k = 0; k < 3; k++) t += a[k]; return t; }\n"
    "int count() { int n = 0; while (n < 4) n++; do n += 10; while (n < 30); return n; }\n"
    "int pick(int p) { int t[2]; if (p == 0) t[0] = 7; else t[1] = 8; return t[0] + t[1]; }\n";

// Data comparisons are emitted only as LT, LE and EQ, the rest through NOT (i > j is NOT of i <=
// j). A clock constraint pushes two clock operands, a bound and a flag that is 1 for < and 0 for
// <= before CEXPR, with 0 as the reference: x > 3 becomes 0 - x < -3, so PUSH 0, PUSH X, PUSH 3,
// UMINUS, PUSH 1, and x == 2 becomes x - 0 <= 2 AND 0 - x <= -2.
TEST(Compiler, CodeShapes)
{
    CompiledDeclarations model(declarations);
    const int I = model.index("i"), J = model.index("j"), X = model.index("x"), Y = model.index("y");
    struct Case {
        const char* text;
        Code code;
    };
    const std::vector<Case> cases = {
        {"i >= j", {LINE, 1, PUSH, I, LOADVAR, PUSH, J, LOADVAR, LT, NOT, HALT}},
        {"i != j", {LINE, 1, PUSH, I, LOADVAR, PUSH, J, LOADVAR, EQ, NOT, HALT}},
        {"i > j", {LINE, 1, PUSH, I, LOADVAR, PUSH, J, LOADVAR, LE, NOT, HALT}},
        {"x - y <= 5", {LINE, 1, PUSH, X, PUSH, Y, PUSH, 5, PUSH, 0, CEXPR, HALT}},
        {"x > 3", {LINE, 1, PUSH, 0, PUSH, X, PUSH, 3, UMINUS, PUSH, 1, CEXPR, HALT}},
        {"x == 2",
         {LINE, 1, PUSH, X, PUSH, 0, PUSH, 2, PUSH, 0, CEXPR, PUSH, 0, PUSH, X, PUSH, 2, UMINUS, PUSH, 0, CEXPR,
          AND, HALT}},
        // Data moved to the right: x + i < y becomes x - y < -i.
        {"x + i < y", {LINE, 1, PUSH, X, PUSH, Y, PUSH, I, LOADVAR, UMINUS, PUSH, 1, CEXPR, HALT}},
        {"b |= 2", {LINE, 1, PUSH, model.index("b"), COPY, LOADVAR, PUSH, 2, BOR, NOT, NOT, ASSIGN, HALT}},
        {"i++", {LINE, 1, PUSH, I, COPY, LOADVAR, SWAP, COPY, LOADVAR, PUSH, 1, PLUS, ASSIGN, POP, HALT}},
    };
    // The text is attached to each check so a mismatch names its expression.
    for (const Case& test : cases)
        EXPECT_EQ(model.code(*model.compiler->buildProgram(model.parse(test.text))), test.code) << test.text;

    // A clock comparison the zone cannot hold (the type checker gives it
    // a type of its own; typed as a guard it has no code).
    const VEKT::expression_t unequal = model.parse("x != 3");
    try {
        // The parsed operands are reused under a new NOT_EQUAL node of guard type, since the
        // parsed expression itself carries another type.
        model.compiler->buildProgram(VEKT::expression_t::makeBinary(unequal.getPosition(), VEKT::kind::NOT_EQUAL,
                                                                    unequal[0], unequal[1], type_t::guardType()));
        ADD_FAILURE() << "x != 3 compiled";
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Cannot normalise x != 3");
    }
}

TEST(Compiler, ExpressionsRunAgainstTheirValues)
{
    CompiledDeclarations model(declarations);
    model.set("i", 2);
    model.set("j", 3);
    struct Case {
        const char* text;
        int result;
    };
    // Rows run in order on one model from i = 2, j = 3. 65536 * 65536 is 2^32, which wraps to 0
    // and fits w. 7 / -2 + 7 % -2 truncates toward zero: -3 + 1 = -2. From i = 4, i-- yields 4 and
    // --i leaves 2. With b true, (!b ? i : j) = 1 writes j, and a[i - 1] with i = 2 reads a[1] =
    // 4, plus a[2] = 5 gives 9.
    const std::vector<Case> cases = {
        {"i - j * 2", -4},
        {"w = 65536 * 65536", 0}, // wraps
        {"w", 0},
        {"7 / -2 + 7 % -2", -2},
        {"i++", 2},
        {"i", 3},
        {"++i", 4},
        {"i", 4},
        {"i--; --i", 2},
        {"i", 2},
        {"b = 2", 1},
        {"b", 1},
        {"b = 0", 0},
        {"b |= 2", 1},
        {"b", 1},
        {"i == 2 || (j = 0) == 0", 1}, // the right side is not run
        {"j", 3},
        {"i == 0 && (j = 0) == 0", 0},
        {"j", 3},
        {"(b ? i : 4) + (b ? 5 : j)", 7},
        {"(!b ? i : j) = 1", 1},
        {"j", 1},
        {"a[1] = 4; a[2] = 5", 5},
        {"a[i - 1] + a[2]", 9},
        {"r.f = 3; r.g = 7", 1},
        {"s = r; s.f", 3},
        {"s.f + s.g", 4},
        {"x > 3 && i == 2", 1}, // clock constraints hold in data code
    };
    for (const Case& test : cases)
        EXPECT_EQ(model.run(test.text), test.result) << test.text;
}

TEST(Compiler, WritesOutOfRangeFailWithTheirOwnMessages)
{
    CompiledDeclarations model(declarations);
    model.set("i", 5);
    model.set("b", 1);
    model.set("w", 10);
    struct Case {
        const char* text;
        const char* message;
    };
    // From i = 5, b = 1, w = 10: i += 1 and i -= -1 report as increments, i++ as an assignment.
    // a[i] reads index 5 of a three-element array. w * 4000 is 40000, outside the range of
    // parameter p, and the same message comes with a nested call as the second argument. An empty
    // message means the row ran without failing.
    const std::vector<Case> cases = {
        {"i = 6", "Assignment to variable i at line 1 is out of range"},
        {"i++", "Assignment to variable i at line 1 is out of range"},
        {"i += 1", "Increment on variable i at line 1 is out of range"},
        {"i -= -1", "Increment on variable i at line 1 is out of range"},
        {"b += 2", ""}, // a bool stores the truth of the sum
        {"a[i]", "Array index out of range at line 1"},
        {"x = -1", "Assignment to variable x at line 1 is out of range"},
        {"i = 1 / (i - 5)", "Division by zero at line 1"},
        {"f(w * 4000, 0)", "Assignment to variable p at line 1 is out of range"},
        {"f(w * 4000, f(1, 1))", "Assignment to variable p at line 1 is out of range"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(model.failure(test.text), test.message) << test.text;
    // A failed write leaves its target as it was; b += 2 stored 1, which b already held.
    EXPECT_EQ(model.value("i"), 5);
    EXPECT_EQ(model.value("b"), 1);
}

TEST(Compiler, FunctionCalls)
{
    CompiledDeclarations model(declarations);
    model.set("i", 2);
    model.set("a[0]", 1);
    model.set("a[1]", 2);
    model.set("a[2]", 3);
    struct Case {
        const char* text;
        int result;
    };
    // From i = 2 and a = {1, 2, 3}: f(f(20, 5), f(3, 1)) is 15 - 2 = 13. nothing() sets i to 4.
    // bump(i) makes it 5 and bump(a[2]) makes a[2] 4, so sum() is 1 + 2 + 4 = 7. count() reaches 4
    // in the while loop, then the do loop adds 10 until 34. pick writes only one element of t, and
    // the results 7 and 8 show the other reads as 0.
    const std::vector<Case> cases = {
        {"f(10, 4)", 6},
        // Nested calls do not overwrite the parameters set before them.
        {"f(10, f(3, 1))", 8},
        {"f(f(20, 5), f(3, 1))", 13},
        {"f(10, f(3, f(2, 1)))", 8},
        // Falling off the end returns 0.
        {"g(1)", 1},
        {"g(0)", 0},
        {"nothing()", 0},
        {"i", 4},
        {"get(i)", 4},
        {"get(i + 3)", 7}, // a value for a reference parameter goes to a fresh temporary
        {"bump(i); i", 5},
        {"bump(a[2]); a[2]", 4},
        {"twice(21)", 42},
        {"sum()", 7},
        {"sum()", 7}, // locals are initialised on every call
        {"count()", 34},
        {"pick(0)", 7},
        {"pick(1)", 8},
    };
    for (const Case& test : cases)
        EXPECT_EQ(model.run(test.text), test.result) << test.text;
}

TEST(Compiler, InitialiserGivesDeclaredValuesAndDefaults)
{
    CompiledDeclarations model("int[0, 5] i = 3;\n"
                               "int[2, 9] low;\n"
                               "int[-5, -1] negative;\n"
                               "int z[2];\n"
                               "int[1, 3] ones[2][2];\n"
                               "bool b = 5 > 2;\n"
                               "int[0, 9] list[3] = { 4, 5, 6 };\n"
                               "typedef struct { int[0, 9] f; int[3, 4] h[2]; } R;\n"
                               "R r;\n"
                               "R t = { 1, { 3, 4 } };\n"
                               "const int c = 7;\n");
    // Each checked variable is filled with its upper bound, or 0 when not Static, so a value the
    // initialiser leaves unwritten would show below. The expected defaults are the lower bound of
    // a ranged int (low 2, negative -5, ones 1, r.h 3) and 0 for a plain int.
    for (const char* name : {"i", "low", "negative", "z[1]", "ones[1][1]", "list[0]", "r.h[0]", "t.h[1]", "c"})
        model.set(name, model.variable(name)->getKind() == Variable::Kind::Static
                            ? static_cast<StaticVariable*>(model.variable(name))->getMax()
                            : 0);
    // The initialiser is built for the global frame and evaluated straight into the model's state.
    model.compiler->buildInitialiser(model.system.getGlobals().frame)->evaluate(model.state);
    struct Case {
        const char* name;
        int value;
    };
    for (const Case& test : std::vector<Case>{{"i", 3},         {"low", 2},     {"negative", -5}, {"z[0]", 0},
                                               {"z[1]", 0},      {"ones[0][0]", 1}, {"ones[1][1]", 1}, {"b", 1},
                                               {"list[0]", 4},  {"list[2]", 6}, {"r.f", 0},       {"r.h[0]", 3},
                                               {"r.h[1]", 3},   {"t.f", 1},     {"t.h[0]", 3},    {"t.h[1]", 4},
                                               {"c", 7}})
        EXPECT_EQ(model.value(test.name), test.value) << test.name;
}

TEST(Compiler, StatementsWithoutCodeAreRefused)
{
    CompiledDeclarations model("");
    VEKT::BreakStatement stop;
    VEKT::ContinueStatement next;
    // A switch on the constant 1 with an empty frame and no cases is enough to reach the refusal.
    VEKT::SwitchStatement choice(VEKT::frame_t::makeFrame(), VEKT::expression_t::makeConstant({}, 1));
    for (VEKT::Statement* statement : std::vector<VEKT::Statement*>{&stop, &next, &choice}) {
        try {
            statement->accept(model.compiler.get());
            ADD_FAILURE() << "compiled";
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), "Not implemented");
        }
    }
}

// Trees as deep as the parser lets through compile and run; a chain of
// 10^5 terms is refused when it is read.
TEST(Compiler, LongChainsCompileOrAreRefusedWhenRead)
{
    CompiledDeclarations model("int[0, 100000] i;");
    std::string text = "i = 0";
    for (int k = 0; k < 900; ++k)
        text += " + 1";
    // 900 additions from 0 leave i at 900, inside its range of [0, 100000].
    EXPECT_EQ(model.run(text + "; i"), 900);

    for (int k = 900; k < 100000; ++k)
        text += " + 1";
    VEKT::ErrorCollector errors;
    // Only the collected errors are checked; the parse result is not used.
    VEKT::parseExpression(text.c_str(), &errors, &model.system, true);
    EXPECT_TRUE(errors.hasErrors());
}

} // namespace
