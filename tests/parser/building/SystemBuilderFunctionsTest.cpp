/*
 * Drives the system builder through the same sequence of push, open and close calls a parser makes
 * for function definitions, then checks what it built. The checks cover parameters and the return
 * type, how statements nest in their blocks, which scopes names live in, the recursion check, and
 * the set of symbols each body changes. The fixture helper `function` issues one whole declaration
 * in the order the builder needs: each parameter's type and declaration, then the return type,
 * begin, body and end. The last tests issue broken or unbalanced call sequences, as a failed parse
 * leaves them. They check that the builder returns to the global scope and keeps no stray
 * expressions.
 */
#include "tests/parser/building/SystemBuilderFixture.h"

#include "parser/parsed/Statement.h"

#include <functional>
#include <iterator>
#include <set>

namespace {

using namespace VEKT;

class SystemBuilderFunctionTest : public SystemBuilderTest {
protected:
    // void <name>(<int parameters>) { <body> }
    function_t& function(const char* name, std::vector<const char*> parameters,
                         const std::function<void()>& body, int referenceMask = 0)
    {
        // Counts parameters so that bit k of referenceMask marks parameter k as a reference. For
        // example, mask 1 with {"r"} makes r a reference, which the byRef function below relies
        // on.
        int index = 0;
        for (const char* parameter : parameters) {
            // Each parameter's type is pushed before addParameterDecl and closed by
            // endParameterDecl. All parameters come before beginFunctionDecl, which receives their
            // count.
            builder.pushNamedType(0, "int", 0);
            builder.addParameterDecl(parameter, (referenceMask >> index++) & 1, 0);
            builder.endParameterDecl();
        }
        // The type pushed last, just before beginFunctionDecl, becomes the return type.
        builder.pushNamedType(0, "void", 0);
        builder.beginFunctionDecl(name, static_cast<int>(parameters.size()));
        // The body runs between begin and end, so its statements land in this function's block and
        // its names resolve in the function's scope.
        body();
        builder.endFunctionDecl();
        // The new function is the last in the global list. This holds even for a duplicate, which
        // is still appended.
        return system.getGlobals().functions.back();
    }

    // Leaves `name = value` on the builder's expression stack without making it a statement.
    // Callers follow with addExpressionStatement or addReturn, or use it as a loop or switch head.
    void assign(const char* name, int value)
    {
        run([&] { builder.pushIdentifier(name); });
        builder.pushNumber(value);
        builder.pushAssignment(kind::ASSIGN);
    }

    // Reduces symbols to their names so that results compare against string literals; symbols
    // sharing a name collapse into one entry.
    static std::set<std::string> names(const std::set<symbol_t>& symbols)
    {
        std::set<std::string> texts;
        for (const symbol_t& symbol : symbols)
            texts.insert(symbol.getName());
        return texts;
    }

    // Copies a block's statements into a vector for indexing and counting.
    static std::vector<Statement*> statements(BlockStatement* block)
    {
        return std::vector<Statement*>(block->begin(), block->end());
    }
};

TEST_F(SystemBuilderFunctionTest, FunctionGetsItsParametersTypeAndBody)
{
    builder.pushNamedType(0, "int", 0);
    builder.addParameterDecl("a", 0, 0);
    builder.endParameterDecl();
    builder.pushNamedType(0, "bool", 0);
    // The single parameter is declared before this call with a count of 1, and bool, pushed last,
    // becomes the return type.
    builder.beginFunctionDecl("f", 1);
    builder.pushIdentifier("a");
    builder.pushNumber(1);
    builder.pushBinary(kind::ADD);
    // Return with a value (argument 1) takes `a + 1` off the expression stack.
    builder.addReturn(1);
    builder.endFunctionDecl();

    ASSERT_EQ(system.getGlobals().functions.size(), 1u);
    function_t& f = system.getGlobals().functions.front();
    EXPECT_EQ(global("f"), f.symbol);
    // The function's symbol carries a pointer back to its record in the global list.
    EXPECT_EQ(f.symbol.getUserData(), &f);
    const type_t type = f.symbol.getType();
    EXPECT_EQ(type.getBase(), type_t::functionType());
    EXPECT_EQ(type.getSub(), type_t::boolType());
    ASSERT_EQ(type.getParameters().getSize(), 1);
    EXPECT_EQ(type.getParameters()[0].getName(), "a");
    ASSERT_NE(f.body, nullptr);
    const std::vector<Statement*> body = statements(f.body);
    ASSERT_EQ(body.size(), 1u);
    auto* result = dynamic_cast<ReturnStatement*>(body[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->value.toString(), "a + 1");
    // Back in the global scope: the parameter is gone.
    EXPECT_EQ(thrown([&] { builder.pushIdentifier("a"); }), "Unknown identifier: a");
    EXPECT_TRUE(messages().empty());
}

TEST_F(SystemBuilderFunctionTest, DuplicateFunctionIsRecordedAndKept)
{
    // Two definitions of f give one message, yet both records are kept.
    function("f", {}, [] {});
    function("f", {}, [] {});
    EXPECT_EQ(messages(), std::vector<std::string>{"Duplicate definition"});
    EXPECT_EQ(system.getGlobals().functions.size(), 2u);
}

TEST_F(SystemBuilderFunctionTest, OnlyADirectCallOfTheFunctionBeingDefinedIsRecursion)
{
    function("g", {}, [] {});
    function("f", {}, [&] {
        // A call of the function being defined throws. The call is still closed and made a
        // statement, so the body keeps its usual sequence.
        EXPECT_EQ(thrown([&] { builder.beginCall("f"); }), "recursion is not allowed");
        builder.endCall(0);
        builder.addExpressionStatement();
        // An empty string from thrown means nothing was thrown: calling another, already defined
        // function is accepted.
        EXPECT_EQ(thrown([&] { builder.beginCall("g"); }), "");
        builder.endCall(0);
        builder.addExpressionStatement();
    });
    // Outside a body calling f is fine.
    EXPECT_EQ(thrown([&] { builder.beginCall("f"); }), "");
}

TEST_F(SystemBuilderFunctionTest, StatementsNestInTheirBlocks)
{
    declare(0, "int", "x");
    function("f", {}, [&] {
        // for (x = 0; x < 3; x++) { break; }
        builder.openFor();
        assign("x", 0);
        builder.pushIdentifier("x");
        builder.pushNumber(3);
        builder.pushBinary(kind::LESS);
        builder.pushIdentifier("x");
        builder.pushPostIncrement();
        builder.openBlock();
        builder.addBreak();
        builder.closeBlock();
        builder.closeFor();
        // while (x) continue;
        builder.openWhile();
        builder.pushIdentifier("x");
        builder.addContinue();
        builder.closeWhile();
        // do ; while (x);
        builder.openDoWhile();
        builder.addEmptyStatement();
        builder.pushIdentifier("x");
        builder.closeDoWhile();
        // if (x) x = 1;
        builder.openIf();
        builder.pushIdentifier("x");
        assign("x", 1);
        builder.addExpressionStatement();
        builder.closeIf(0);
        // switch (x) { case 1: return; default: ; }
        builder.pushIdentifier("x");
        builder.openSwitch();
        builder.pushNumber(1);
        builder.openCase();
        builder.addReturn(0);
        builder.closeCase();
        builder.openDefault();
        builder.addEmptyStatement();
        builder.closeDefault();
        builder.closeSwitch();
    });
    const function_t& f = system.getGlobals().functions.back();
    const std::vector<Statement*> body = statements(f.body);
    // Five top-level statements: for, while, do, if and switch.
    ASSERT_EQ(body.size(), 5u);

    auto* loop = dynamic_cast<ForStatement*>(body[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->init.toString(), "x = 0");
    EXPECT_EQ(loop->cond.toString(), "x < 3");
    EXPECT_EQ(loop->step.toString(), "x++");
    auto* loopBody = dynamic_cast<BlockStatement*>(loop->stat);
    ASSERT_NE(loopBody, nullptr);
    ASSERT_EQ(statements(loopBody).size(), 1u);
    EXPECT_NE(dynamic_cast<BreakStatement*>(statements(loopBody)[0]), nullptr);

    auto* whileLoop = dynamic_cast<WhileStatement*>(body[1]);
    ASSERT_NE(whileLoop, nullptr);
    EXPECT_NE(dynamic_cast<ContinueStatement*>(whileLoop->stat), nullptr);
    auto* doLoop = dynamic_cast<DoWhileStatement*>(body[2]);
    ASSERT_NE(doLoop, nullptr);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(doLoop->stat), nullptr);
    EXPECT_EQ(doLoop->cond.toString(), "x");
    auto* choice = dynamic_cast<IfStatement*>(body[3]);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->falseCase, nullptr);
    ASSERT_NE(dynamic_cast<ExprStatement*>(choice->trueCase), nullptr);
    EXPECT_EQ(dynamic_cast<ExprStatement*>(choice->trueCase)->expr.toString(), "x = 1");

    auto* selection = dynamic_cast<SwitchStatement*>(body[4]);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->expr.toString(), "x");
    // A switch iterates over its cases the way a block iterates over its statements.
    const std::vector<Statement*> cases = statements(selection);
    ASSERT_EQ(cases.size(), 2u);
    auto* first = dynamic_cast<CaseStatement*>(cases[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->expr.getValue(), 1);
    EXPECT_NE(dynamic_cast<ReturnStatement*>(statements(first)[0]), nullptr);
    EXPECT_NE(dynamic_cast<DefaultStatement*>(cases[1]), nullptr);
    // Every pushed expression was consumed by some statement.
    EXPECT_EQ(builder.getExpressions().size(), 0);
    // Break and continue are built, and refused: compilation has no code
    // for them.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Break statements are not supported",
                                                    "Continue statements are not supported"}));
}

TEST_F(SystemBuilderFunctionTest, SwitchSharesTheEnclosingScopeABlockOpensItsOwn)
{
    function("f", {}, [&] {
        builder.pushNumber(0);
        builder.openSwitch();
        builder.openDefault();
        // k, declared under default, lands in f's own scope because a switch opens none. The block
        // opened next does open one, for both m and the type name T.
        declare(0, "int", "k");
        builder.closeDefault();
        builder.closeSwitch();
        builder.openBlock();
        declare(0, "int", "m");
        builder.pushNamedType(0, "int", 0);
        builder.defineTypeName("T", 0);
        builder.endTypeDefinition();
        EXPECT_TRUE(builder.namesType("T"));
        builder.closeBlock();
        // k is still visible after the switch, while m and T went with their block.
        EXPECT_EQ(thrown([&] { builder.pushIdentifier("k"); }), "");
        EXPECT_EQ(thrown([&] { builder.pushIdentifier("m"); }), "Unknown identifier: m");
        EXPECT_FALSE(builder.namesType("T"));
        // Clears the two entries left on the expression stack, so the function ends with none
        // pending.
        builder.getExpressions().pop(2);
    });
    // Both k and m count as f's variables, even though m is out of scope.
    EXPECT_EQ(system.getGlobals().functions.back().variables.size(), 2u);
    EXPECT_TRUE(global("k").empty());
}

TEST_F(SystemBuilderFunctionTest, ChangeSetsOfBodies)
{
    declare(0, "int", "x");
    declare(0, "int", "y");
    declare(0, "int", "z");
    declare(0, "int", "i");
    function("setX", {}, [&] {
        assign("x", 1);
        builder.addExpressionStatement();
    });
    // Mask 1 makes r a reference parameter, so a call passing y by reference changes both r and y.
    function("byRef", {"r"}, [&] {
        builder.pushIdentifier("r");
        builder.pushPostIncrement();
        builder.addExpressionStatement();
    }, 1);
    // One parameter only; the "too many arguments" case passes two.
    function("one", {"a"}, [] {});

    struct Case {
        const char* name;
        std::function<void()> body;
        std::set<std::string> changes;
    };
    // Each case pairs a body with the names it should change. Locals and reference parameters
    // count as well as globals.
    const Case cases[] = {
        {"assignment and increment in a condition", [&] {
             // x = 1; if (y++ > 0) z = 2;
             assign("x", 1);
             builder.addExpressionStatement();
             builder.openIf();
             builder.pushIdentifier("y");
             builder.pushPostIncrement();
             builder.pushNumber(0);
             builder.pushBinary(kind::GREATER);
             assign("z", 2);
             builder.addExpressionStatement();
             builder.closeIf(0);
         }, {"x", "y", "z"}},
        {"empty body", [] {}, {}},
        {"locals only", [&] {
             // int l; l = x;
             declare(0, "int", "l");
             builder.pushIdentifier("l");
             builder.pushIdentifier("x");
             builder.pushAssignment(kind::ASSIGN);
             builder.addExpressionStatement();
         }, {"l"}},
        {"for loop head", [&] {
             // for (i = 0; i < 3; i++) ;
             assign("i", 0);
             builder.pushIdentifier("i");
             builder.pushNumber(3);
             builder.pushBinary(kind::LESS);
             builder.pushIdentifier("i");
             builder.pushPostIncrement();
             builder.addEmptyStatement();
             builder.closeFor();
         }, {"i"}},
        {"while condition and body", [&] {
             // while (x-- > 0) { y = 1; }
             builder.pushIdentifier("x");
             builder.pushPostDecrement();
             builder.pushNumber(0);
             builder.pushBinary(kind::GREATER);
             builder.openBlock();
             assign("y", 1);
             builder.addExpressionStatement();
             builder.closeBlock();
             builder.closeWhile();
         }, {"x", "y"}},
        {"do-while and else branch", [&] {
             // do if (x) y = 1; else z += 1; while (--i);
             builder.pushIdentifier("x");
             assign("y", 1);
             builder.addExpressionStatement();
             builder.pushIdentifier("z");
             builder.pushNumber(1);
             builder.pushAssignment(kind::ADD_ASSIGN);
             builder.addExpressionStatement();
             builder.closeIf(1);
             builder.pushIdentifier("i");
             builder.pushPreDecrement();
             builder.closeDoWhile();
         }, {"y", "z", "i"}},
        {"switch and case values", [&] {
             // switch (x = 2) { case y++: z = 1; default: i = 3; }
             assign("x", 2);
             builder.openSwitch();
             builder.pushIdentifier("y");
             builder.pushPostIncrement();
             builder.openCase();
             assign("z", 1);
             builder.addExpressionStatement();
             builder.closeCase();
             builder.openDefault();
             assign("i", 3);
             builder.addExpressionStatement();
             builder.closeDefault();
             builder.closeSwitch();
         }, {"x", "y", "z", "i"}},
        {"return value", [&] {
             assign("x", 5);
             builder.addReturn(1);
         }, {"x"}},
        {"call of a function", [&] {
             builder.beginCall("setX");
             builder.endCall(0);
             builder.addExpressionStatement();
         }, {"x"}},
        {"reference argument", [&] {
             builder.beginCall("byRef");
             builder.pushIdentifier("y");
             builder.endCall(1);
             builder.addExpressionStatement();
         }, {"r", "y"}},
        {"call of a variable", [&] {
             // x(); the type checker reports it later.
             builder.beginCall("x");
             builder.endCall(0);
             builder.addExpressionStatement();
         }, {}},
        {"call of a parameter", [&] {
             // p is the parameter every case function gets. Calling it adds nothing, not even the
             // variable passed as argument.
             builder.beginCall("p");
             builder.pushIdentifier("x");
             builder.endCall(1);
             builder.addExpressionStatement();
         }, {}},
        {"too many arguments", [&] {
             // one(x, y = 1): the surplus argument still counts as code.
             builder.beginCall("one");
             builder.pushIdentifier("x");
             assign("y", 1);
             builder.endCall(2);
             builder.addExpressionStatement();
         }, {"y"}},
    };
    // Each case becomes a function named after the case, with one parameter p.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const function_t& f = function(c.name, {"p"}, c.body);
        EXPECT_EQ(names(f.changes), c.changes);
    }
    // setX, the first function defined, changes only x; the "call of a function" case takes that
    // set over through the call.
    EXPECT_EQ(names(system.getGlobals().functions.front().changes), std::set<std::string>{"x"});
    EXPECT_TRUE(messages().empty());
}

TEST_F(SystemBuilderFunctionTest, BlocksLeftOpenDoNotLeaveTheBuilderInADeadScope)
{
    // void f() { { { int x = ; } ...: recovery resumes in the body's
    // statement list and ends the function with both blocks open.
    builder.pushNamedType(0, "void", 0);
    builder.beginFunctionDecl("f", 0);
    builder.openBlock();
    builder.openBlock();
    builder.pushNamedType(0, "int", 0);
    // The function ends with two inner blocks and a pushed type still pending, and the builder
    // must fall back to the global scope.
    builder.endFunctionDecl();
    builder.endVariableDecl();

    // A declaration afterwards lands among the globals, which shows that the scope was restored.
    declare(0, "int", "after");
    EXPECT_FALSE(global("after").empty());
    EXPECT_EQ(thrown([&] { builder.pushIdentifier("after"); }), "");
    // The open blocks were never closed into the body, so it stays empty.
    EXPECT_TRUE(statements(system.getGlobals().functions.front().body).empty());
}

TEST_F(SystemBuilderFunctionTest, FunctionLeftOpenByAFailedParseIsClosedByTheNextDeclaration)
{
    builder.pushNamedType(0, "void", 0);
    builder.beginFunctionDecl("f", 0);
    builder.openBlock();
    builder.pushNumber(1);
    builder.openSwitch();
    // The parse ends here; the next fragment declares a template.
    builder.beginTemplate("T", 0);
    declare(0, "int", "v");
    builder.endTemplate();
    declare(0, "int", "w");

    const template_t& templ = system.getTemplates().front();
    ASSERT_EQ(templ.variables.size(), 1u);
    EXPECT_EQ(templ.variables.front().symbol.getName(), "v");
    EXPECT_TRUE(system.getGlobals().functions.front().variables.empty());
    // w is global, so ending the template left the builder at the top level.
    EXPECT_FALSE(global("w").empty());
}

TEST(SystemBuilderLifetime, BuilderDestroyedInsideAFunctionFreesItsOpenBlocks)
{
    TimedAutomataSystem system;
    {
        // The builder dies with a block, a default clause and a break still pending. It must
        // release them, while the function record added at beginFunctionDecl stays in the system.
        SystemBuilder builder(&system);
        builder.pushNamedType(0, "void", 0);
        builder.beginFunctionDecl("f", 0);
        builder.openBlock();
        builder.openDefault();
        builder.addBreak();
    }
    EXPECT_EQ(system.getGlobals().functions.size(), 1u);
}

TEST_F(SystemBuilderFunctionTest, MissingStatementsBecomeEmptyStatements)
{
    // if (x) ; else }   and   while (x) <nothing>
    declare(0, "int", "x");
    const function_t& f = function("f", {}, [&] {
        builder.openIf();
        builder.pushIdentifier("x");
        builder.addEmptyStatement();
        // elseBranch with no statement before closeIf(1) fills the false branch with an empty
        // statement.
        builder.elseBranch();
        builder.closeIf(1);
        builder.openBlock();
        builder.pushIdentifier("x");
        // A while with only its condition pending gets an empty statement as its body.
        builder.closeWhile();
        builder.closeBlock();
    });
    const std::vector<Statement*> body = statements(f.body);
    ASSERT_EQ(body.size(), 2u);
    auto* choice = dynamic_cast<IfStatement*>(body[0]);
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(choice->trueCase), nullptr);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(choice->falseCase), nullptr);
    auto* block = dynamic_cast<BlockStatement*>(body[1]);
    ASSERT_NE(block, nullptr);
    auto* loop = dynamic_cast<WhileStatement*>(statements(block)[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(loop->stat), nullptr);
}

TEST_F(SystemBuilderFunctionTest, StatementOperationsOutsideAFunctionKeepNothing)
{
    // With no function open, these calls must build nothing. The number pushed for openSwitch is
    // consumed and no function appears.
    builder.closeBlock();
    builder.closeSwitch();
    builder.pushNumber(1);
    builder.openSwitch();
    builder.addBreak();
    builder.closeFor();
    builder.closeIf(1);
    builder.openBlock();
    builder.endFunctionDecl();
    EXPECT_EQ(builder.getExpressions().size(), 0);
    EXPECT_TRUE(system.getGlobals().functions.empty());
}

} // namespace
