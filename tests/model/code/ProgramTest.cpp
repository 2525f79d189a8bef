/*
 * Tests of Program, the stack machine that runs compiled code. They cover arithmetic and jumps,
 * failures that carry the latest LINE, the mayFail check, range-checked writes to integers, metas,
 * clocks and array elements, calls and the stack limit, malformed code, and dumping. The fixture
 * fills the global clock and variable tables and a VariableTable whose references match the enum
 * below, plus a FakeState that the code reads and writes. load appends words to a fresh Program,
 * and run executes it from a start address and yields the top word at HALT.
 */
#include "model/code/Program.h"

#include "tests/model/FakeState.h"
#include "base/Exceptions.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/code/ProgramExpression.h"
#include "model/tables/VariableInfo.h"
#include "parser/parsed/type.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace opcode;
using Code = std::vector<int32_t>;

// References of the fixture's variables.
enum : int32_t {
    // Each number is the position of an entry in the table, in the order SetUp adds them; SetUp
    // asserts that the table ends right after LOC.
    X = 1,   // int[0, 3]
    B = 2,   // bool
    // Element k of a has reference A + 1 + k, so a[2] is 6.
    A = 3,   // int[-5, 5] a[3], elements 4 to 6
    C = 7,   // int[0, 9] c[3], elements 8 to 10
    M = 11,  // meta int[0, 10]
    CLK = 12, // clock 1
    P = 13,  // a function parameter over the whole int range
    LOC = 14, // location of process 0
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are global, so each test starts from empty ones; t(0) is added first so that
        // clk gets clock index 1, the index the table's clock entry uses.
        clearTables();
        ClockInfo::addClock("t(0)");
        ClockInfo::addClock("clk");
        auto& integers = VariableInfo::integers();
        // This constant at reference 0 is the root the other entries hang under, so x gets
        // reference 1.
        Variable* root = table->addConstant(nullptr, VEKT::symbol_t(), 0);
        table->addRegular(root, VEKT::symbol_t(), integers.addVariable("x", 0, 3, 0));
        table->addRegular(root, VEKT::symbol_t(), integers.addVariable("b", 0, 1, 0));
        for (const char* name : {"a", "c"}) {
            bool isA = name[0] == 'a';
            // a and c each get an entry followed by three element variables, four references
            // apiece.
            Variable* entry = table->addConstant(root, frame.appendSymbol(name, VEKT::type_t()), 0);
            for (int k = 0; k < 3; ++k) {
                std::string element = std::string(name) + "[" + std::to_string(k) + "]";
                table->addRegular(entry, VEKT::symbol_t(), integers.addVariable(element, isA ? -5 : 0, isA ? 5 : 9, 0));
            }
        }
        table->addMeta(root, VEKT::symbol_t(), VariableInfo::metas().addVariable("m", 0, 10, 0));
        table->addClock(root, VEKT::symbol_t(), 1);
        // f.p spans the whole int range, so writes to it are never out of range and increments
        // wrap.
        table->addStatic(root, VEKT::symbol_t(), "f.p", INT_MIN, INT_MAX);
        table->addLocation(root, VEKT::symbol_t(), 0, &here);
        ASSERT_EQ(table->size(), LOC + 1);

        // Every integer and the meta start at 0, which lies in each variable's range; process 0 is
        // at here.
        state.integers.assign(size_t(integers.size()), 0);
        state.metas = {0};
        state.locations = {&here};
    }
    void TearDown() override { clearTables(); }

    static void clearTables()
    {
        ClockInfo::clear();
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
    }

    base::Handle<Program> load(const Code& code)
    {
        base::Handle<Program> program = new Program(table);
        for (int32_t word : code)
            program->append(word);
        return program;
    }
    int run(const Code& code, int start = 0) { return load(code)->run(state, start); }

    // Runs code that should throw Error and returns its message; an exception of another type
    // leaves the test, and a normal end yields a marker text that no expected message matches.
    template <class Error>
    std::string failure(const Code& code, int start = 0)
    {
        try {
            run(code, start);
        } catch (const Error& error) {
            return error.what();
        }
        return "(nothing thrown)";
    }

    // The integer value behind the reference of a RegularVariable.
    int& integer(int32_t reference)
    {
        // Goes from the table entry to the variable's index, where the FakeState keeps its value.
        return state.integers[size_t(static_cast<RegularVariable*>((*table)[reference])->getIndex())];
    }

    VEKT::frame_t frame = VEKT::frame_t::makeFrame();
    ControlState here{0, nullptr, 0, "P.here", false, false};
    base::Handle<VariableTable> table = new VariableTable;
    FakeState state;
};

struct ValueCase {
    const char* what;
    Code code;
    int result;
};

TEST_F(ProgramTest, Arithmetic)
{
    // Division and remainder truncate toward zero, so -7 / 2 is -3 and -7 % 2 is -1. Overflow
    // wraps, and a shift count of 33 acts like 1. Jump operands are absolute addresses: in jmpz
    // taken, address 7 is the second PUSH. CEXPR replaces the four words above 9 with one, and
    // DATA 2 adds two words above 6.
    const ValueCase cases[] = {
        {"7 / 2", {PUSH, 7, PUSH, 2, DIV, HALT}, 3},
        {"-7 / 2", {PUSH, -7, PUSH, 2, DIV, HALT}, -3},
        {"-7 % 2", {PUSH, -7, PUSH, 2, MOD, HALT}, -1},
        {"7 % -2", {PUSH, 7, PUSH, -2, MOD, HALT}, 1},
        {"INT_MIN / -1", {PUSH, INT_MIN, PUSH, -1, DIV, HALT}, INT_MIN},
        {"INT_MIN % -1", {PUSH, INT_MIN, PUSH, -1, MOD, HALT}, 0},
        {"INT_MAX + 1", {PUSH, INT_MAX, PUSH, 1, PLUS, HALT}, INT_MIN},
        {"65536 * 65536", {PUSH, 65536, PUSH, 65536, MULT, HALT}, 0},
        {"-INT_MIN", {PUSH, INT_MIN, UMINUS, HALT}, INT_MIN},
        {"1 << 33", {PUSH, 1, PUSH, 33, BLSH, HALT}, 2},
        {"3 << 31", {PUSH, 3, PUSH, 31, BLSH, HALT}, INT_MIN},
        {"-8 >> 1", {PUSH, -8, PUSH, 1, BRSH, HALT}, -4},
        {"-8 >> 33", {PUSH, -8, PUSH, 33, BRSH, HALT}, -4},
        {"12 & 10", {PUSH, 12, PUSH, 10, BAND, HALT}, 8},
        {"12 | 10", {PUSH, 12, PUSH, 10, BOR, HALT}, 14},
        {"12 ^ 10", {PUSH, 12, PUSH, 10, BXOR, HALT}, 6},
        {"2 and 3", {PUSH, 2, PUSH, 3, AND, HALT}, 1},
        {"2 and 0", {PUSH, 2, PUSH, 0, AND, HALT}, 0},
        {"1 < 2", {PUSH, 1, PUSH, 2, LT, HALT}, 1},
        {"2 < 2", {PUSH, 2, PUSH, 2, LT, HALT}, 0},
        {"2 <= 2", {PUSH, 2, PUSH, 2, LE, HALT}, 1},
        {"3 <= 2", {PUSH, 3, PUSH, 2, LE, HALT}, 0},
        {"2 == 2", {PUSH, 2, PUSH, 2, EQ, HALT}, 1},
        {"min", {PUSH, -3, PUSH, 2, MIN, HALT}, -3},
        {"max", {PUSH, -3, PUSH, 2, MAX, HALT}, 2},
        {"not 7", {PUSH, 7, NOT, HALT}, 0},
        {"not 0", {PUSH, 0, NOT, HALT}, 1},
        {"copy", {PUSH, 1, COPY, PLUS, HALT}, 2},
        {"swap", {PUSH, 1, PUSH, 2, SWAP, HALT}, 1},
        {"cexpr", {PUSH, 9, PUSH, 1, PUSH, 2, PUSH, 3, PUSH, 0, CEXPR, HALT}, 1},
        {"cexpr leaves one word", {PUSH, 9, PUSH, 1, PUSH, 2, PUSH, 3, PUSH, 0, CEXPR, POP, HALT}, 9},
        {"jmpz taken", {PUSH, 0, JMPZ, 7, PUSH, 1, HALT, PUSH, 2, HALT}, 2},
        {"jmpz not taken", {PUSH, 5, JMPZ, 7, PUSH, 1, HALT, PUSH, 2, HALT}, 1},
        {"jmp", {JMP, 5, PUSH, 1, HALT, LINE, 3, NOP, PUSH, 4, HALT}, 4},
        {"data", {PUSH, 6, DATA, 2, POP, POP, HALT}, 6},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(run(c.code), c.result) << c.what;
}

struct ErrorCase {
    const char* what;
    Code code;
    const char* message;
};

TEST_F(ProgramTest, EvaluationFailuresCarryTheLine)
{
    // A message carries the number of the latest LINE before the failure, or 0 when no LINE ran; a
    // negative shift count fails instead of wrapping.
    const ErrorCase cases[] = {
        {"div by 0", {LINE, 4, PUSH, 1, PUSH, 0, DIV, HALT}, "Division by zero at line 4"},
        {"mod by 0", {LINE, 9, PUSH, INT_MIN, PUSH, 0, MOD, HALT}, "Division by zero at line 9"},
        {"left shift", {PUSH, 1, PUSH, -1, BLSH, HALT}, "Left shift count is negative at line 0"},
        {"right shift", {LINE, 2, PUSH, 1, PUSH, INT_MIN, BRSH, HALT}, "Right shift count is negative at line 2"},
        {"line of the latest", {LINE, 2, LINE, 3, PUSH, 1, PUSH, 0, DIV, HALT}, "Division by zero at line 3"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(failure<CannotEvaluateExpression>(c.code), c.message) << c.what;
}

struct FailureCase {
    const char* what;
    Code code;
    bool mayFail;
};

// Code that can never fail is told apart, so that callers may skip
// evaluating it ahead of time; anything unclear may fail.
TEST_F(ProgramTest, CodeThatMayFailIsTold)
{
    // Forward jumps are followed on both paths while they stay at or before the halt; a jump past
    // the first HALT or back to an earlier address counts as may-fail. Remainder and shift count
    // as may-fail even with constant nonzero operands. An array index passes only when it is a
    // constant within bounds on every path, as with the 1 pushed on both branches.
    const FailureCase cases[] = {
        {"comparison", {LINE, 1, PUSH, X, LOADVAR, PUSH, 2, LT, HALT}, false},
        {"short circuit to the halt", {PUSH, 0, COPY, JMPZ, 9, PUSH, 1, AND, NOP, HALT}, false},
        {"conditional", {PUSH, 1, JMPZ, 8, PUSH, 2, JMP, 10, PUSH, 3, HALT}, false},
        {"jump past the halt", {PUSH, 0, JMPZ, 7, PUSH, 1, HALT, PUSH, 2, HALT}, true},
        {"jump back", {NOP, PUSH, 0, JMPZ, 0, PUSH, 1, HALT}, true},
        {"division", {PUSH, 1, PUSH, X, LOADVAR, DIV, HALT}, true},
        {"remainder", {PUSH, 1, PUSH, 2, MOD, HALT}, true},
        {"shift", {PUSH, 1, PUSH, 2, BLSH, HALT}, true},
        {"array element", {PUSH, A, PUSH, X, LOADVAR, ARRAY, LOADVAR, HALT}, true},
        {"element at a constant index", {PUSH, A, PUSH, 2, ARRAY, LOADVAR, HALT}, false},
        {"constant index past the end", {PUSH, A, PUSH, 3, ARRAY, LOADVAR, HALT}, true},
        {"negative constant index", {PUSH, A, PUSH, -1, ARRAY, LOADVAR, HALT}, true},
        {"element of a variable without elements", {PUSH, X, PUSH, 0, ARRAY, LOADVAR, HALT}, true},
        {"constant reference out of the table", {PUSH, 99, PUSH, 0, ARRAY, LOADVAR, HALT}, true},
        {"the same index on both branches",
         {PUSH, A, PUSH, X, LOADVAR, JMPZ, 11, PUSH, 1, JMP, 13, PUSH, 1, ARRAY, LOADVAR, HALT},
         false},
        {"another index on each branch",
         {PUSH, A, PUSH, X, LOADVAR, JMPZ, 11, PUSH, 1, JMP, 13, PUSH, 2, ARRAY, LOADVAR, HALT},
         true},
        {"element of a copied reference", {PUSH, A, COPY, POP, PUSH, 0, ARRAY, LOADVAR, HALT}, false},
        {"write", {PUSH, X, PUSH, 2, ASSIGN, LOADVAR, HALT}, true},
        {"call", {PUSH, 3, CALL, HALT, PUSH, 1, RETURN}, true},
        {"no halt", {PUSH, 1}, true},
        {"unknown opcode", {PUSH, 1, 99, HALT}, true},
    };
    for (const FailureCase& c : cases)
        EXPECT_EQ(load(c.code)->mayFail(0), c.mayFail) << c.what;

    // 400 additions take over 1200 words, more than mayFail follows, so it answers may-fail
    // although no step could fail.
    Code longSum = {PUSH, 0};
    for (int k = 0; k < 400; ++k)
        longSum.insert(longSum.end(), {PUSH, 1, PLUS});
    longSum.push_back(HALT);
    EXPECT_TRUE(load(longSum)->mayFail(0)) << "longer than the check follows";
    // mayFail checks from the address given, here the PUSH after the two NOPs.
    EXPECT_FALSE(load({NOP, NOP, PUSH, 1, HALT})->mayFail(2)) << "from its start";
}

TEST_F(ProgramTest, WritesStayWithinTheVariablesRanges)
{
    // ASSIGN leaves the reference on the stack, so LOADVAR reads the new value back.
    EXPECT_EQ(run({PUSH, X, PUSH, 2, ASSIGN, LOADVAR, HALT}), 2);
    EXPECT_EQ(integer(X), 2);

    // 4 is above x's range 0..3, and the failed write leaves x at 2.
    EXPECT_EQ(failure<CannotEvaluateExpression>({LINE, 7, PUSH, X, PUSH, 4, ASSIGN, HALT}),
              "Assignment to variable x at line 7 is out of range");
    EXPECT_EQ(integer(X), 2);

    integer(X) = 3;
    // 3 + 1 leaves the range and x keeps 3, while an increment of -2 gives 1.
    EXPECT_EQ(failure<CannotEvaluateExpression>({LINE, 2, PUSH, X, PUSH, 1, INCREMENT, HALT}),
              "Increment on variable x at line 2 is out of range");
    EXPECT_EQ(integer(X), 3);
    EXPECT_EQ(run({PUSH, X, PUSH, -2, INCREMENT, LOADVAR, HALT}), 1);

    EXPECT_EQ(failure<CannotEvaluateExpression>({PUSH, B, PUSH, 2, ASSIGN, HALT}),
              "Assignment to variable b at line 0 is out of range");
    // Metas are checked against their own range 0..10 and kept in state.metas.
    EXPECT_EQ(run({PUSH, M, PUSH, 10, ASSIGN, LOADVAR, HALT}), 10);
    EXPECT_EQ(state.metas[0], 10);
    EXPECT_EQ(failure<CannotEvaluateExpression>({PUSH, M, PUSH, 1, INCREMENT, HALT}),
              "Increment on variable m at line 0 is out of range");

    // The parameter's range is the whole int range: increments wrap.
    EXPECT_EQ(run({PUSH, P, PUSH, INT_MAX, ASSIGN, PUSH, 1, INCREMENT, LOADVAR, HALT}), INT_MIN);
}

TEST_F(ProgramTest, ChangesBeforeAFailureStay)
{
    // x and m are written before the division fails, and both writes remain; nothing is undone on
    // failure.
    EXPECT_EQ(failure<CannotEvaluateExpression>(
                  {PUSH, X, PUSH, 1, ASSIGN, POP, PUSH, M, PUSH, 5, ASSIGN, POP, LINE, 3, PUSH, 1, PUSH, 0, DIV, HALT}),
              "Division by zero at line 3");
    EXPECT_EQ(integer(X), 1);
    EXPECT_EQ(state.metas[0], 5);
}

TEST_F(ProgramTest, ClocksLocationsAndConstantsThroughCode)
{
    // Loading a clock yields its index, not a time; loading the location entry yields 1 while
    // process 0 is at here.
    EXPECT_EQ(run({PUSH, CLK, LOADVAR, HALT}), 1); // the clock's index
    EXPECT_EQ(run({PUSH, CLK, PUSH, 5, ASSIGN, POP, PUSH, LOC, LOADVAR, HALT}), 1);
    // Assigning 5 to the clock becomes a reset of clock 1 to 5 through the state, which FakeState
    // records.
    EXPECT_EQ(state.resets, (std::vector<std::pair<int, int>>{{1, 5}}));
    EXPECT_EQ(failure<CannotEvaluateExpression>({PUSH, CLK, PUSH, -1, ASSIGN, HALT}),
              "Assignment to variable clk at line 0 is out of range");
    // A negative clock value fails like any out-of-range write, a too-large one throws
    // ClockBoundOutOfRange, and neither adds a reset; assigning a location is a Bug.
    EXPECT_EQ(failure<ClockBoundOutOfRange>({PUSH, CLK, PUSH, 1073741823, ASSIGN, HALT}),
              "Clock bound out of range (its magnitude must be below 1073741823)");
    EXPECT_EQ(state.resets.size(), 1u);
    EXPECT_EQ(failure<Bug>({PUSH, LOC, PUSH, 1, ASSIGN, HALT}), "Variable::setValue() should never be called.");
}

TEST_F(ProgramTest, ArrayElements)
{
    // ARRAY turns a reference and an index into the element's reference, A + 3 for a[2], which
    // ASSIGN and LOADVAR then use like a scalar.
    EXPECT_EQ(run({PUSH, A, PUSH, 2, ARRAY, PUSH, -5, ASSIGN, LOADVAR, HALT}), -5);
    EXPECT_EQ(integer(A + 3), -5);
    EXPECT_EQ(run({PUSH, A, PUSH, 2, ARRAY, HALT}), A + 3);

    // A negative index and one past the end get different messages. A scalar has no elements, and
    // a write to an element is checked against that element's range 0..9, with its name in the
    // message.
    const ErrorCase cases[] = {
        {"negative", {LINE, 6, PUSH, A, PUSH, -1, ARRAY, HALT}, "Negative array index at line 6"},
        {"past the end", {LINE, 6, PUSH, A, PUSH, 3, ARRAY, HALT}, "Array index out of range at line 6"},
        {"scalar", {PUSH, X, PUSH, 0, ARRAY, HALT}, "Array index out of range at line 0"},
        {"element out of range",
         {PUSH, C, PUSH, 1, ARRAY, PUSH, 10, ASSIGN, HALT},
         "Assignment to variable c[1] at line 0 is out of range"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(failure<CannotEvaluateExpression>(c.code), c.message) << c.what;
}

TEST_F(ProgramTest, WholeValuesCopyElementByElement)
{
    integer(A + 1) = 1;
    integer(A + 2) = 2;
    integer(A + 3) = 3;
    // ASSIGNN copies all of a into c, element by element, and yields c's reference.
    EXPECT_EQ(run({PUSH, C, PUSH, A, ASSIGNN, HALT}), C);
    EXPECT_EQ((std::vector<int>{integer(C + 1), integer(C + 2), integer(C + 3)}), (std::vector<int>{1, 2, 3}));

    // A scalar takes the value of a scalar.
    EXPECT_EQ(run({PUSH, X, PUSH, C, PUSH, 1, ARRAY, ASSIGNN, LOADVAR, HALT}), 2);

    // The copy stops at the first element the target cannot hold; the
    // message names the whole target.
    integer(A + 1) = 4;
    integer(A + 2) = -1;
    integer(A + 3) = 5;
    // With a = {4, -1, 5}, c[0] takes 4, then -1 fails c's range, so c[1] and c[2] keep the 2 and
    // 3 from the first copy.
    EXPECT_EQ(failure<CannotEvaluateExpression>({LINE, 8, PUSH, C, PUSH, A, ASSIGNN, HALT}),
              "Assignment to variable c at line 8 is out of range");
    EXPECT_EQ((std::vector<int>{integer(C + 1), integer(C + 2), integer(C + 3)}), (std::vector<int>{4, 2, 3}));
}

TEST_F(ProgramTest, CallsReturnTheirResultAndRestoreTheLine)
{
    // 0: main, 10: the function.
    Code code = {LINE, 5, PUSH, 10, CALL, PUSH, 1, PLUS, HALT, NOP,
                 LINE, 20, PUSH, 42, RETURN};
    // CALL pops the address 10 and runs the function there; its RETURN puts 42 on the caller's
    // stack, and 42 + 1 is 43.
    EXPECT_EQ(run(code), 43);

    Code after = code;
    after[5] = PUSH;
    after[6] = 0;
    after[7] = DIV; // 42 / 0 after the return
    EXPECT_EQ(failure<CannotEvaluateExpression>(after), "Division by zero at line 5");

    Code inside = code;
    inside[13] = 0;
    inside.insert(inside.end() - 1, {PUSH, 0, DIV}); // 0 / 0 in the function
    EXPECT_EQ(failure<CannotEvaluateExpression>(inside), "Division by zero at line 20");

    // A function that writes a variable, called from an expression.
    Code writes = {PUSH, 2, PUSH, 7, CALL, PLUS, HALT,
                   PUSH, X, PUSH, 3, ASSIGN, LOADVAR, RETURN};
    // The function at 7 assigns 3 to x and returns it, and the 2 pushed before the call is still
    // there to add, giving 5.
    EXPECT_EQ(run(writes), 5);
    EXPECT_EQ(integer(X), 3);
}

// main calls f0, each f_k calls f_(k+1) and adds 1 to its result, the last
// yields 1: the result is the depth. Function k runs at line 100 + k.
// Every active call takes four slots.
Code callChain(int depth)
{
    // main fills addresses 0 to 4 and calls address 5, where function 0 begins; each block but the
    // last is nine words, so next is the start of the following block.
    Code code = {PUSH, 5, CALL, HALT, NOP};
    for (int k = 0; k + 1 < depth; ++k) {
        int32_t next = int32_t(code.size()) + 9;
        code.insert(code.end(), {LINE, 100 + k, PUSH, next, CALL, PUSH, 1, PLUS, RETURN});
    }
    code.insert(code.end(), {LINE, 100 + depth - 1, PUSH, 1, RETURN});
    return code;
}

TEST_F(ProgramTest, DeepCallsAndLongExpressionsFailInsteadOfOverflowing)
{
    EXPECT_EQ(run(callChain(1)), 1);
    EXPECT_EQ(run(callChain(255)), 255); // 1021 slots
    EXPECT_EQ(failure<CannotEvaluateExpression>(callChain(256)), "Stack overflow at line 354");
    EXPECT_EQ(failure<CannotEvaluateExpression>(callChain(2000)), "Stack overflow at line 354");

    Code pushes = {LINE, 3};
    // Fills the stack with 1 up to stackSlots - 1; fits yields 1023, the last word pushed, so all
    // of them fit.
    for (int k = 1; k <= Program::stackSlots - 1; ++k)
        pushes.insert(pushes.end(), {PUSH, k});
    Code fits = pushes;
    fits.push_back(HALT);
    EXPECT_EQ(run(fits), 1023);
    for (const Code& more : {Code{PUSH, 0, HALT}, Code{COPY, HALT}, Code{PUSH, 5, CALL, HALT}}) {
        Code overflows = pushes;
        overflows.insert(overflows.end(), more.begin(), more.end());
        EXPECT_EQ(failure<CannotEvaluateExpression>(overflows), "Stack overflow at line 3") << more[0];
    }
}

TEST_F(ProgramTest, CodeThatIsNotWellFormedIsABug)
{
    // Malformed code throws Bug rather than an evaluation failure. The cases are unknown opcodes,
    // addresses outside the code, a missing operand, stack underflow, references outside the
    // table, a return with no valid call, and DATA sizes outside what the stack holds, such as
    // 1023 words on top of one.
    const ErrorCase cases[] = {
        {"opcode 35", {35}, "Unsupported operation"},
        {"negative opcode", {PUSH, 1, -1}, "Unsupported operation"},
        {"no halt", {PUSH, 1}, "Code address 2 is outside the program"},
        {"missing operand", {PUSH}, "Code address 1 is outside the program"},
        {"jump away", {JMP, 100}, "Code address 100 is outside the program"},
        {"jump back", {JMP, -2}, "Code address -2 is outside the program"},
        // The function overwrites its frame record with a frame pointer of 500.
        {"corrupt frame",
         {PUSH, 4, CALL, RETURN, POP, POP, POP, POP, PUSH, 500, PUSH, 3, PUSH, 0, PUSH, 0, PUSH, 7, RETURN},
         "Return without a call at line 0"},
        {"return outside a call", {PUSH, 1, RETURN}, "Return without a call at line 0"},
        {"underflow", {LINE, 4, PUSH, 1, PLUS, HALT}, "Stack underflow at line 4"},
        {"pop on empty", {POP, HALT}, "Stack underflow at line 0"},
        {"no variable", {PUSH, 999, LOADVAR, HALT}, "Reference 999 is not a variable at line 0"},
        {"negative reference", {PUSH, -1, PUSH, 0, ASSIGN, HALT}, "Reference -1 is not a variable at line 0"},
        {"negative data", {DATA, -1, HALT}, "Data size -1 out of range at line 0"},
        {"too much data", {PUSH, 1, DATA, 1023, HALT}, "Data size 1023 out of range at line 0"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(failure<Bug>(c.code), c.message) << c.what;
    // The start address is checked like any other code address, below and past the end.
    EXPECT_EQ(failure<Bug>({HALT}, -1), "Code address -1 is outside the program");
    EXPECT_EQ(failure<Bug>({HALT}, 1), "Code address 1 is outside the program");
}

TEST_F(ProgramTest, CompiledExpressionsRunFromTheirStart)
{
    // Two compiled expressions share one Program: the first stops at its HALT at address 2, and
    // the second starts at 3 and writes x.
    base::Handle<Program> program = load({PUSH, 1, HALT, PUSH, X, PUSH, 3, ASSIGN, LOADVAR, HALT});
    ExpressionHandle first = new ProgramExpression(program, 0);
    ExpressionHandle second = new ProgramExpression(program, 3);
    EXPECT_EQ(first->evaluate(state), 1);
    EXPECT_EQ(second->evaluate(state), 3);
    EXPECT_EQ(integer(X), 3);
}

TEST_F(ProgramTest, BuildingAndDumpingCode)
{
    base::Handle<Program> program = new Program(table);
    // reserve and append return the address of the first word they add; reserve(0) adds nothing,
    // and reserve(2) leaves words 2 and 3 to be set through at.
    EXPECT_EQ(program->reserve(0), 0);
    EXPECT_EQ(program->append(LINE), 0);
    EXPECT_EQ(program->append(12), 1);
    EXPECT_EQ(program->reserve(2), 2);
    *program->at(2) = PUSH;
    *program->at(3) = -4;
    // Appends each opcode from LOADVAR up to JMP except INCREMENT, which print rejects.
    for (int32_t op = LOADVAR; op < JMP; ++op)
        if (op != INCREMENT)
            program->append(op);
    for (int32_t op : Code{JMP, 2, JMPZ, 0, DATA, 3, HALT, CALL, RETURN, LINE, 5, NOP})
        program->append(op);

    std::ostringstream out;
    program->print(out);
    // Each line is the address, the mnemonic and any operand; LINE, PUSH, JMP, JMPZ and DATA take
    // the next word, so the following address skips one.
    EXPECT_EQ(out.str(),
              "0: line 12\n2: push -4\n4: loadvar\n5: plus\n6: mult\n7: div\n8: mod\n9: band\n10: bor\n"
              "11: bxor\n12: blsh\n13: brsh\n14: and\n15: lt\n16: le\n17: eq\n18: min\n19: max\n"
              "20: assign\n21: assignN\n22: uminus\n23: not\n24: copy\n25: pop\n26: swap\n27: cexpr\n"
              "28: array\n29: jmp 2\n31: jmpz 0\n33: data 3\n35: halt\n36: call \n37: return\n"
              "38: line 5\n40: nop\n");

    // INCREMENT, opcode 35 and a negative word each make print throw Bug, even after valid words.
    for (const Code& code : {Code{PUSH, 1, INCREMENT}, Code{NOP, 35}, Code{-3}}) {
        std::ostringstream dump;
        EXPECT_THROW(load(code)->print(dump), Bug);
    }
    try {
        std::ostringstream dump;
        load({NOP, INCREMENT})->print(dump);
        FAIL();
    } catch (const Bug& bug) {
        // print reports INCREMENT with the same message run gives for unknown opcodes.
        EXPECT_STREQ(bug.what(), "Unsupported operation");
    }
}

} // namespace
