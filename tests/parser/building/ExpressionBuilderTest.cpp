/*
 * Checks the expression builder on a small fixed system of globals, a record type, a function, a
 * template and its instances. Each push reads its operands from a stack of fragments and leaves
 * one node in their place, with the position noted last and a type given before any type checking.
 * Faults are handled two ways: unknown or unusable names and nesting past the bound throw
 * TypeException, while bad field access goes to the error collector at the noted position. In both
 * cases a node is still left on the stack, so parsing can go on. The helper thrown turns
 * exceptions into text to compare.
 */
#include "parser/reading/ErrorCollector.h"
#include "parser/building/ExpressionBuilder.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/checking/TypeException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VEKT;

type_t rangedInt()
{
    // A default position serves for both bound constants, so x, a's cells, p and v share the type
    // int[0, 9].
    position_t at;
    return type_t::makeInteger(expression_t::makeConstant(at, 0),
                               expression_t::makeConstant(at, 9));
}

// A system with x (int), b (bool), a (array of int), r (record {p, q}),
// r2 (the same record type), f (int f(int)), T (a template with location L
// and variable v), its instance I and the process P of another instance.
class ExpressionBuilderTest : public ::testing::Test {
protected:
    ExpressionBuilderTest()
    {
        declarations_t& globals = system.getGlobals();
        x = system.addVariable(globals, rangedInt(), "x", {}).symbol;
        system.addVariable(globals, type_t::boolType(), "b", {});
        array = type_t::makeArray(builder.makeConstant(3), rangedInt());
        system.addVariable(globals, array, "a", {});
        frame_t fields = frame_t::makeFrame();
        fields.appendSymbol("p", rangedInt());
        fields.appendSymbol("q", type_t::boolType());
        record = type_t::makeRecord(fields);
        system.addVariable(globals, record, "r", {});
        system.addVariable(globals, record, "r2", {});
        frame_t parameters = frame_t::makeFrame();
        parameters.appendSymbol("n", rangedInt());
        function_t* function = nullptr;
        // The function pointer receives the new function_t; only the symbol f is used by the
        // tests.
        globals.addFunction(type_t::makeFunction(parameters, type_t::boolType()), "f", function);
        template_t& templ = system.addTemplate("T", frame_t::makeFrame());
        templ.addLocation("L", expression_t());
        system.addVariable(templ, rangedInt(), "v", {});
        system.addInstance("I", &templ);
        symbol_t process = system.addInstance("P", &templ).symbol;
        system.addProcess(process);

        builder.useErrorCollector(&errors);
        position_t at;
        at.first_line = 2;
        at.first_column = 3;
        at.last_line = 2;
        at.last_column = 7;
        builder.notePosition(at);
        errors.setPosition(at);
    }

    FragmentStack& stack() { return builder.getExpressions(); }
    // Index 0 is the most recent fragment: after pushing false, true, -5 and x, stack()[3] is
    // false and top is x.
    const expression_t& top() { return stack()[0]; }
    std::string topText() { return top().toString(); }
    std::vector<std::string> errorMessages() const
    {
        std::vector<std::string> messages;
        for (const VEKT::error_t& error : errors.getErrors())
            messages.push_back(error.message);
        return messages;
    }
    // Runs `operation` and answers the message of the TypeException it
    // throws ("" when it throws none).
    template <class Operation>
    std::string thrown(Operation operation)
    {
        // Only TypeException is caught; any other exception leaves the test.
        try {
            operation();
        } catch (const TypeException& exception) {
            return exception.what();
        }
        return "";
    }

    TimedAutomataSystem system;
    ErrorCollector errors;
    ExpressionBuilder builder{&system};
    symbol_t x;
    type_t array;
    type_t record;
};

TEST_F(ExpressionBuilderTest, ConstantsAndIdentifiersCarryTheNotedPosition)
{
    builder.pushFalse();
    builder.pushTrue();
    builder.pushNumber(-5);
    builder.pushIdentifier("x");
    ASSERT_EQ(stack().size(), 4);
    EXPECT_EQ(stack()[3].getKind(), kind::CONSTANT);
    EXPECT_EQ(stack()[3].getValue(), 0);
    EXPECT_EQ(stack()[2].getValue(), 1);
    EXPECT_EQ(stack()[1].getValue(), -5);
    EXPECT_EQ(stack()[1].getType(), type_t::intType());
    EXPECT_EQ(top().getKind(), kind::IDENTIFIER);
    EXPECT_EQ(top().getSymbol(), x);
    EXPECT_EQ(top().getType(), x.getType());
    EXPECT_EQ(top().getPosition().first_column, 3);
    EXPECT_EQ(top().getPosition().last_column, 7);
}

TEST_F(ExpressionBuilderTest, UnknownIdentifierLeavesConstantZero)
{
    // The throw still leaves constant 0 on the stack, so operations on it have an operand.
    EXPECT_EQ(thrown([&] { builder.pushIdentifier("y"); }), "Unknown identifier: y");
    ASSERT_EQ(stack().size(), 1);
    EXPECT_EQ(top().getKind(), kind::CONSTANT);
    EXPECT_EQ(top().getValue(), 0);
}

TEST_F(ExpressionBuilderTest, IdentifiersOfUnusableTypesAreRefusedButPushed)
{
    // Type names, templates, instances and functions.
    for (const char* name : {"int", "T", "I", "f"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(thrown([&] { builder.pushIdentifier(name); }),
                  "Identifier of this type cannot be referenced in an expression");
        // Unlike an unknown name, a refused one is pushed as an identifier with its own symbol.
        EXPECT_EQ(top().getKind(), kind::IDENTIFIER);
        EXPECT_EQ(top().getSymbol().getName(), name);
    }
    // Everything a variable, record or process can be is accepted.
    for (const char* name : {"x", "b", "a", "r", "t(0)", "P"}) {
        SCOPED_TRACE(name);
        // An empty string means nothing was thrown.
        EXPECT_EQ(thrown([&] { builder.pushIdentifier(name); }), "");
    }
}

TEST_F(ExpressionBuilderTest, OperatorsMakeNodesWithProvisionalTypes)
{
    struct Case {
        const char* name;
        void (*build)(ExpressionBuilder&);
        int32_t kind;
        const char* text;
        // 0 unknown, 1 like x (the left or only operand), 2 bool (like b).
        int type;
    };
    // Each case pairs an operator code with the kind the node must have; the unary plus case
    // leaves x itself, so its kind is IDENTIFIER.
    const Case cases[] = {
        {"plus", [](ExpressionBuilder& e) { e.pushIdentifier("x"); e.pushUnary(0); },
         kind::IDENTIFIER, "x", 1},
        {"minus", [](ExpressionBuilder& e) { e.pushIdentifier("x"); e.pushUnary(1); },
         kind::UNARY_MINUS, "-x", 0},
        {"not", [](ExpressionBuilder& e) { e.pushIdentifier("x"); e.pushUnary(30); },
         kind::NOT, "!x", 0},
        {"rate", [](ExpressionBuilder& e) { e.pushIdentifier("x"); e.pushUnary(14); },
         kind::RATE, "x'", 0},
        {"binary", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushNumber(2);
             e.pushBinary(1);
         },
         kind::SUBTRACT, "x - 2", 0},
        {"comparison", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushNumber(2);
             e.pushBinary(21);
         },
         kind::LESS_EQUAL, "x <= 2", 0},
        {"assignment", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushIdentifier("b");
             e.pushAssignment(41);
         },
         kind::ADD_ASSIGN, "x += b", 1},
        {"post increment", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushPostIncrement();
         },
         kind::POST_INCREMENT, "x++", 1},
        {"pre increment", [](ExpressionBuilder& e) { e.pushIdentifier("x"); e.pushPreIncrement(); },
         kind::PRE_INCREMENT, "++x", 1},
        {"post decrement", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushPostDecrement();
         },
         kind::POST_DECREMENT, "x--", 1},
        {"pre decrement", [](ExpressionBuilder& e) { e.pushIdentifier("x"); e.pushPreDecrement(); },
         kind::PRE_DECREMENT, "--x", 1},
        {"conditional", [](ExpressionBuilder& e) {
             e.pushIdentifier("b");
             e.pushIdentifier("x");
             e.pushNumber(1);
             e.pushConditional();
         },
         kind::INLINE_IF, "b ? x : 1", 1},
        {"comma", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushIdentifier("b");
             e.pushComma();
         },
         kind::COMMA, "x, b", 2},
        {"subscript of non-array", [](ExpressionBuilder& e) {
             e.pushIdentifier("x");
             e.pushNumber(0);
             e.pushSubscript();
         },
         kind::ARRAY_ELEMENT, "x[0]", 0},
        {"deadlock", [](ExpressionBuilder& e) { e.pushDeadlock(); },
         kind::DEADLOCK, "deadlock", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on an empty stack and must leave exactly one node.
        c.build(builder);
        ASSERT_EQ(stack().size(), 1);
        EXPECT_EQ(top().getKind(), c.kind);
        EXPECT_EQ(topText(), c.text);
        switch (c.type) {
        // Arithmetic, comparison and subscript nodes stay of unknown type; assignments, increments
        // and the conditional take the type of x; a comma takes the type of its last operand.
        case 0: EXPECT_EQ(top().getType(), type_t::unknownType()); break;
        case 1: EXPECT_EQ(top().getType(), x.getType()); break;
        case 2: EXPECT_EQ(top().getType(), type_t::boolType()); break;
        default: EXPECT_EQ(top().getType(), type_t::constraintType()); break;
        }
        // Popping the node keeps the stack empty for the next case.
        stack().pop(1);
    }
}

TEST_F(ExpressionBuilderTest, UnaryPlusLeavesTheOperandNodeItself)
{
    builder.pushIdentifier("x");
    const expression_t operand = top();
    builder.pushUnary(0);
    // No unary node is made: the top is the same expression that was there before.
    EXPECT_EQ(top(), operand);
}

TEST_F(ExpressionBuilderTest, SubscriptOfArrayIsTypedWithTheElementType)
{
    builder.pushIdentifier("a");
    builder.pushIdentifier("x");
    builder.pushSubscript();
    EXPECT_EQ(topText(), "a[x]");
    EXPECT_EQ(top().getType(), array.getSub());
}

TEST_F(ExpressionBuilderTest, CallOfAFunctionIsTypedWithItsReturnType)
{
    builder.pushIdentifier("x");
    builder.beginCall("f");
    builder.pushIdentifier("x");
    builder.addArgument(0);
    builder.pushNumber(1);
    builder.addArgument(1);
    builder.endCall(2);
    ASSERT_EQ(stack().size(), 2);
    EXPECT_EQ(top().getKind(), kind::CALL);
    // The value 3 counts the callee together with its two arguments, and x below the call is left
    // in place.
    EXPECT_EQ(top().getValue(), 3);
    EXPECT_EQ(topText(), "f(x, 1)");
    EXPECT_EQ(top().getType(), type_t::boolType());
    EXPECT_EQ(stack()[1].getSymbol(), x);
}

TEST_F(ExpressionBuilderTest, CallOfANonFunctionIsTypedVoid)
{
    builder.beginCall("x");
    builder.endCall(0);
    EXPECT_EQ(topText(), "x()");
    // A call of a variable is still built, and typed void.
    EXPECT_EQ(top().getType(), type_t::voidType());
}

TEST_F(ExpressionBuilderTest, CallOfAnUnknownNameIsReplacedByConstantZero)
{
    EXPECT_EQ(thrown([&] { builder.beginCall("g"); }), "Unknown identifier: g");
    builder.pushNumber(7);
    // The call on the unknown name, with its one argument 7, collapses into a single constant 0.
    builder.endCall(1);
    ASSERT_EQ(stack().size(), 1);
    EXPECT_EQ(top().getKind(), kind::CONSTANT);
    EXPECT_EQ(top().getValue(), 0);
}

TEST_F(ExpressionBuilderTest, BrokenArgumentListKeepsTheEnclosingFragments)
{
    // y + f(1, <error>): the error argument is counted but pushed nothing.
    builder.pushIdentifier("x");
    builder.beginCall("f");
    builder.pushNumber(1);
    builder.addArgument(0);
    // addArgument(1) counts an argument whose parse failed and pushed nothing; endCall(2) must not
    // take x as that argument.
    builder.addArgument(1);
    builder.endCall(2);
    ASSERT_EQ(stack().size(), 2);
    EXPECT_EQ(topText(), "f(1)");
    EXPECT_EQ(stack()[1].getSymbol(), x);

    // A call inside another one that error recovery abandoned: the outer
    // call still takes only its own fragments.
    builder.beginCall("f");
    // Each beginCall pushes the callee, so after the pop(2) the outer f is the top fragment and
    // endCall(0) builds f() from it alone.
    builder.beginCall("f");
    builder.pushNumber(2);
    stack().pop(2);
    builder.endCall(0);
    ASSERT_EQ(stack().size(), 3);
    EXPECT_EQ(topText(), "f()");
    // Fragments below the abandoned calls, x and f(1), are left in place.
    EXPECT_EQ(stack()[2].getSymbol(), x);
}

TEST_F(ExpressionBuilderTest, FieldOfARecordIsLookedUpInItsFields)
{
    builder.pushIdentifier("r");
    builder.pushFieldAccess("q");
    EXPECT_EQ(top().getKind(), kind::FIELD_ACCESS);
    // q is the record's second field, so its index is 1 and its type bool.
    EXPECT_EQ(top().getIndex(), 1);
    EXPECT_EQ(top().getType(), type_t::boolType());
    EXPECT_EQ(topText(), "r.q");
    EXPECT_TRUE(errors.getErrors().empty());
}

TEST_F(ExpressionBuilderTest, LocationOfAProcessReadsAsAnInteger)
{
    builder.pushIdentifier("P");
    builder.pushFieldAccess("L");
    // A location read through a process has type int.
    EXPECT_EQ(top().getType(), type_t::intType());
    EXPECT_EQ(topText(), "P.L");
    builder.pushIdentifier("P");
    builder.pushFieldAccess("v");
    // The template's variable v is found at index 1 among the process's members.
    EXPECT_EQ(top().getIndex(), 1);
    EXPECT_TRUE(errors.getErrors().empty());
}

TEST_F(ExpressionBuilderTest, FieldAccessFaultsAreRecordedAndLeaveAnIndexMinusOne)
{
    struct Case {
        void (*operand)(ExpressionBuilder&);
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {[](ExpressionBuilder& e) { e.pushIdentifier("x"); }, "p", "This is not a structure"},
        {[](ExpressionBuilder& e) { e.pushIdentifier("r"); }, "z", "r has no member named z"},
        // A global is no member of a process, though its frame's parent
        // holds it.
        {[](ExpressionBuilder& e) { e.pushIdentifier("P"); }, "x", "P has no member named x"},
        // The operand is written in the old text form.
        {[](ExpressionBuilder& e) {
             e.pushIdentifier("r");
             e.pushIdentifier("r2");
             e.pushAssignment(40);
         },
         "z", "r := r2 has no member named z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        errors.clear();
        c.operand(builder);
        builder.pushFieldAccess(c.field);
        ASSERT_EQ(stack().size(), 1);
        EXPECT_EQ(top().getKind(), kind::FIELD_ACCESS);
        // A failed access still leaves a FIELD_ACCESS node, with index -1 and unknown type.
        EXPECT_EQ(top().getIndex(), -1);
        EXPECT_EQ(top().getType(), type_t::unknownType());
        ASSERT_EQ(errorMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(errors.getErrors()[0].first_line, 2);
        EXPECT_EQ(errors.getErrors()[0].first_column, 3);
        stack().pop(1);
    }
}

TEST_F(ExpressionBuilderTest, NamesTypeAnswersForTypeNamesOnly)
{
    EXPECT_TRUE(builder.namesType("int"));
    EXPECT_TRUE(builder.namesType("chan"));
    EXPECT_FALSE(builder.namesType("x"));
    EXPECT_FALSE(builder.namesType("nothing"));
    EXPECT_FALSE(builder.namesLocation("x"));
    // This builder reads expressions only, so it does not build properties.
    EXPECT_FALSE(builder.buildsProperties());
}

TEST_F(ExpressionBuilderTest, OperationsWithoutOperandsNeverReadBelowTheStack)
{
    // On an empty stack each operation must neither read below the bottom nor throw.
    builder.pushBinary(0);
    builder.pushConditional();
    builder.pushSubscript();
    builder.pushFieldAccess("p");
    builder.pushUnary(1);
    builder.endCall(3);
    builder.pushComma();
    builder.pushAssignment(40);
    // Together these calls leave one fragment.
    ASSERT_EQ(stack().size(), 1);
    // Popping more fragments than the stack holds leaves it empty.
    stack().pop(5);
    EXPECT_EQ(stack().size(), 0);
}

// Each operation that nests lets a chain grow to the bound and refuses the
// level beyond it once; what is then built on the stand-in is the stand-in,
// with no further message, and the stack keeps one fragment throughout.
TEST_F(ExpressionBuilderTest, ExpressionsDeeperThanTheBoundAreRefusedOnce)
{
    const struct {
        const char* name;
        std::function<void()> nest;
    } operations[] = {
        {"binary", [&] { builder.pushNumber(1); builder.pushBinary(kind::ADD); }},
        {"subscript", [&] { builder.pushNumber(0); builder.pushSubscript(); }},
        {"post-increment", [&] { builder.pushPostIncrement(); }},
        {"not", [&] { builder.pushUnary(kind::NOT); }},
        {"assignment", [&] { builder.pushIdentifier("x"); builder.pushAssignment(kind::ASSIGN); }},
        {"conditional",
         [&] { builder.pushNumber(1); builder.pushNumber(2); builder.pushConditional(); }},
        {"comma", [&] { builder.pushNumber(1); builder.pushComma(); }},
        {"call",
         [&] {
             // The chain so far becomes f's argument: it is taken off, the callee pushed, then the
             // argument pushed back so endCall(1) finds both.
             const expression_t argument = top();
             stack().pop(1);
             builder.beginCall("f");
             stack().push(argument);
             builder.endCall(1);
         }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        // Empties the stack left by the previous operation.
        stack().pop(stack().size());
        builder.pushIdentifier("x");
        // Each nest adds one level on top of the chain; none may throw while the chain is within
        // the bound.
        while (top().getDepth() < MAX_EXPRESSION_DEPTH)
            EXPECT_EQ(thrown(operation.nest), "");
        EXPECT_EQ(top().getDepth(), MAX_EXPRESSION_DEPTH);
        // Going one level past the bound throws once and leaves constant 0 in place of the chain.
        EXPECT_EQ(thrown(operation.nest), "Expression nested too deeply");
        ASSERT_EQ(stack().size(), 1);
        const expression_t standIn = top();
        EXPECT_EQ(standIn.toString(), "0");
        // Further nesting on the constant 0 throws nothing more and keeps it as it is.
        for (int more = 0; more < 3; ++more)
            EXPECT_EQ(thrown(operation.nest), "");
        builder.pushFieldAccess("p");
        ASSERT_EQ(stack().size(), 1);
        // Field access on the constant 0 also hands back the same node.
        EXPECT_EQ(top(), standIn);
    }
    // Refusals past the bound are thrown, never recorded in the error collector.
    EXPECT_TRUE(errorMessages().empty());
}

} // namespace
