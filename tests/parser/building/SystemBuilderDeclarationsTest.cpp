/*
 * Drives SystemBuilder through the push, add and end call sequences the grammar emits, then
 * inspects the globals, templates and constants of the fixture's TimedAutomataSystem and the
 * messages in its ErrorCollector. Every test starts from a fresh fixture. declare() and run() turn
 * a TypeException into a recorded error, while thrown() captures it directly, so a test can tell
 * faults the builder records itself from faults it throws. Many tests end with a plain
 * declaration, or a check that the expression stack is empty, to show that a refused or faulty
 * step left the builder's type and expression stacks balanced.
 */
#include "tests/parser/building/SystemBuilderFixture.h"

#include <cstdio>
#include <utility>

namespace {

using namespace VEKT;

// The union of every prefix bit the tests compare; prefixBits stops probing once the next power of
// two exceeds it.
constexpr int32_t ALL_PREFIXES = type_t::URGENT | type_t::COMMITTED | type_t::CONSTANT
    | type_t::BROADCAST | type_t::REFERENCE | type_t::META;

// Rebuilds a type's prefixes as one bitmask so a test can compare the whole set at once. It probes
// each power of two from 1 up to ALL_PREFIXES with hasPrefix, so a set bit lying in a gap of the
// mask is reported too.
int32_t prefixBits(const type_t& type)
{
    int32_t bits = 0;
    for (int32_t bit = 1; bit <= ALL_PREFIXES; bit <<= 1) {
        if (type.hasPrefix(bit))
            bits |= bit;
    }
    return bits;
}

// Bounds an int declared without a range is expected to get. bounds() answers {0, 0} for an
// unranged type, so an unranged type can never match this pair.
const std::pair<int, int> DEFAULT_RANGE{-32767, 32767};

// Prefix codes are the first argument of pushNamedType. On bases that accept them, 1 gives
// CONSTANT, 8 gives META, 2 gives URGENT and 4 gives BROADCAST, and 6 = 2|4 on chan gives both.
// Any other pairing, such as 2 on int or 3 on int, records "Invalid prefix" and sets no bits.
TEST_F(SystemBuilderTest, PrefixCodesSetTheirBitsOnTheBasesThatTakeThem)
{
    struct Case {
        int prefix;
        const char* type;
        bool initialised;
        int32_t bits;
        bool invalid;
    };
    const Case cases[] = {
        {0, "int", false, 0, false},
        {1, "int", true, type_t::CONSTANT, false},
        {1, "bool", true, type_t::CONSTANT, false},
        {8, "int", false, type_t::META, false},
        {8, "bool", false, type_t::META, false},
        {2, "chan", false, type_t::URGENT, false},
        {4, "chan", false, type_t::BROADCAST, false},
        {6, "chan", false, type_t::URGENT | type_t::BROADCAST, false},
        {2, "int", false, 0, true},
        {4, "bool", false, 0, true},
        {1, "chan", false, 0, true},
        {8, "chan", false, 0, true},
        {1, "clock", false, 0, true},
        {3, "int", false, 0, true},
    };
    // Distinct names v0, v1 and so on keep each case from colliding with an earlier declaration as
    // a duplicate.
    int counter = 0;
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "v%d", counter++);
        SCOPED_TRACE(name);
        // Clearing per case makes messages() reflect only the current declaration.
        errors.clear();
        // Constant cases must be initialised, so they pass a pointer to this local. It outlives
        // the declare() call that reads it.
        const int one = 1;
        declare(c.prefix, c.type, name, c.initialised ? &one : nullptr);
        const symbol_t symbol = global(name);
        // Even an invalid prefix still declares the symbol, so the test aborts only if the symbol
        // is missing.
        ASSERT_FALSE(symbol.empty());
        EXPECT_EQ(prefixBits(symbol.getType()), c.bits);
        EXPECT_EQ(messages(), c.invalid ? std::vector<std::string>{"Invalid prefix"}
                                        : std::vector<std::string>{});
    }
}

// A plain int and a meta int both get the default range. A constant int gets no range at all but
// is entered in the constants set with its value. An explicit range gives exactly the pushed
// bounds.
TEST_F(SystemBuilderTest, IntegersGetTheDefaultRangeUnlessConstant)
{
    const int five = 5;
    declare(0, "int", "x");
    declare(1, "int", "c", &five);
    declare(8, "int", "m");
    // Range bounds are pushed before the type, low first. The argument count 2 makes pushNamedType
    // consume both, which gives r the range (0, 3).
    builder.pushNumber(0);
    builder.pushNumber(3);
    builder.pushNamedType(0, "int", 2);
    builder.addVariableDecl("r", 0, 0);
    builder.endVariableDecl();

    EXPECT_EQ(bounds(global("x").getType()), DEFAULT_RANGE);
    EXPECT_TRUE(global("c").getType().getRange().first.empty());
    EXPECT_EQ(system.getConstants().count(global("c")), 1u);
    EXPECT_EQ(system.getConstantValuation()[global("c")].getValue(), 5);
    EXPECT_EQ(bounds(global("m").getType()), DEFAULT_RANGE);
    EXPECT_TRUE(global("m").getType().hasPrefix(type_t::META));
    EXPECT_EQ(bounds(global("r").getType()), std::make_pair(0, 3));
    EXPECT_TRUE(messages().empty());
}

// Declaring const int[0,3] c = 1 records one error, drops the range and keeps a constant int base.
TEST_F(SystemBuilderTest, ConstantWithRangeIsRecordedAndBecomesAPlainConstantInt)
{
    builder.pushNumber(0);
    builder.pushNumber(3);
    builder.pushNamedType(1, "int", 2);
    // The initialiser is pushed after the type. The final argument of addVariableDecl, 1, says one
    // initialiser is present; the middle 0 is the dimension count.
    builder.pushNumber(1);
    builder.addVariableDecl("c", 0, 1);
    builder.endVariableDecl();
    EXPECT_EQ(messages(), std::vector<std::string>{"Constant must not have a range specification"});
    const type_t type = global("c").getType();
    EXPECT_EQ(type.getBase(), type_t::intType());
    EXPECT_TRUE(type.hasPrefix(type_t::CONSTANT));
    EXPECT_TRUE(type.getRange().first.empty());
}

// Each faulty declaration records exactly one message. `declared` says whether the symbol exists
// anyway: void and non-type names declare nothing, while the other faults still declare.
TEST_F(SystemBuilderTest, VariableDeclarationFaultsAreRecordedOnce)
{
    struct Case {
        int prefix;
        const char* type;
        bool initialised;
        const char* message;
        bool declared;
    };
    const Case cases[] = {
        {1, "int", false, "Constants must have an initialiser", true},
        {1, "bool", false, "Constants must have an initialiser", true},
        {0, "clock", true, "Clocks cannot have initialisers", true},
        {0, "chan", true, "Channels cannot have initialisers", true},
        {0, "void", false, "Cannot declare variable of this type", false},
        {0, "nothing", false, "Identifier is undeclared or not a type name", false},
        {0, "x", false, "Identifier is undeclared or not a type name", false},
    };
    // x names a variable, so the last case uses an existing identifier that is not a type.
    declare(0, "int", "x");
    int counter = 0;
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "v%d", counter++);
        SCOPED_TRACE(c.message);
        errors.clear();
        const int one = 1;
        declare(c.prefix, c.type, name, c.initialised ? &one : nullptr);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(global(name).empty(), !c.declared);
    }
}

// Two bounds on bool and a single bound on int both record the argument-count error. b falls back
// to plain bool and i to the default range. The empty expression stack shows the bad arguments
// were still consumed.
TEST_F(SystemBuilderTest, RangeOnAnythingButIntIsTheWrongNumberOfArguments)
{
    builder.pushNumber(0);
    builder.pushNumber(1);
    builder.pushNamedType(0, "bool", 2);
    builder.addVariableDecl("b", 0, 0);
    builder.endVariableDecl();
    builder.pushNumber(3);
    builder.pushNamedType(0, "int", 1);
    builder.addVariableDecl("i", 0, 0);
    builder.endVariableDecl();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Invalid number of arguments for this type.",
                                                    "Invalid number of arguments for this type."}));
    EXPECT_EQ(global("b").getType(), type_t::boolType());
    EXPECT_EQ(bounds(global("i").getType()), DEFAULT_RANGE);
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

// A void function f wraps a clock declaration. The error is recorded, but the clock still lands
// among f's variables.
TEST_F(SystemBuilderTest, ClockInsideAFunctionIsRecordedAndStillDeclared)
{
    builder.pushNamedType(0, "void", 0);
    builder.beginFunctionDecl("f", 0);
    declare(0, "clock", "c");
    builder.endFunctionDecl();
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Clock declarations are not allowed inside functions"});
    ASSERT_EQ(system.getGlobals().functions.size(), 1u);
    EXPECT_EQ(system.getGlobals().functions.front().variables.size(), 1u);
}

// For a[2][3], 2 is pushed first and becomes the outer array of length 2, with 3 as the inner one.
// The int element keeps the default range.
TEST_F(SystemBuilderTest, LastArraySizePushedIsTheInnermostDimension)
{
    builder.pushNamedType(0, "int", 0);
    builder.pushNumber(2);
    builder.pushNumber(3);
    builder.addVariableDecl("a", 2, 0);
    builder.endVariableDecl();
    const type_t outer = global("a").getType();
    ASSERT_EQ(outer.getBase(), type_t::arrayType());
    EXPECT_EQ(outer.getArrayLength().getValue(), 2);
    const type_t inner = outer.getSub();
    ASSERT_EQ(inner.getBase(), type_t::arrayType());
    EXPECT_EQ(inner.getArrayLength().getValue(), 3);
    EXPECT_EQ(bounds(inner.getSub()), DEFAULT_RANGE);
}

// Builds const int a[2] = { 1, 2 }. Each element is pushed and then given an empty field name, and
// makeListInitialiser(2) folds both into one list. The size 2 sits between the type and the
// initialiser.
TEST_F(SystemBuilderTest, ConstantArrayKeepsTheBitOnEveryLevel)
{
    builder.pushNamedType(1, "int", 0);
    builder.pushNumber(2);
    builder.pushNumber(1);
    builder.nameFieldInitialiser("");
    builder.pushNumber(2);
    builder.nameFieldInitialiser("");
    builder.makeListInitialiser(2);
    builder.addVariableDecl("a", 1, 1);
    builder.endVariableDecl();
    const symbol_t a = global("a");
    EXPECT_TRUE(a.getType().hasPrefix(type_t::CONSTANT));
    EXPECT_TRUE(a.getType().getSub().hasPrefix(type_t::CONSTANT));
    EXPECT_EQ(system.getConstants().count(a), 1u);
    EXPECT_EQ(system.getConstantValuation()[a].toString(), "{ 1, 2 }");
    EXPECT_TRUE(messages().empty());
}

// typedef int A[2] is defined first. Variables declared through A have default-ranged elements,
// and a META or CONSTANT prefix on the use reaches the element type as well. A constant A is also
// entered in the constants set.
TEST_F(SystemBuilderTest, TypedefArraysGiveTheirElementsRangeAndPrefix)
{
    builder.pushNamedType(0, "int", 0);
    builder.pushNumber(2);
    builder.defineTypeName("A", 1);
    builder.endTypeDefinition();
    EXPECT_TRUE(builder.namesType("A"));

    declare(0, "A", "a");
    declare(8, "A", "m");
    builder.pushNamedType(1, "A", 0);
    builder.pushNumber(1);
    builder.nameFieldInitialiser("");
    builder.pushNumber(2);
    builder.nameFieldInitialiser("");
    builder.makeListInitialiser(2);
    builder.addVariableDecl("c", 0, 1);
    builder.endVariableDecl();

    const type_t a = global("a").getType();
    ASSERT_EQ(a.getBase(), type_t::arrayType());
    EXPECT_EQ(bounds(a.getSub()), DEFAULT_RANGE);
    const type_t m = global("m").getType();
    EXPECT_TRUE(m.hasPrefix(type_t::META));
    EXPECT_TRUE(m.getSub().hasPrefix(type_t::META));
    EXPECT_EQ(bounds(m.getSub()), DEFAULT_RANGE);
    const type_t c = global("c").getType();
    EXPECT_TRUE(c.hasPrefix(type_t::CONSTANT));
    EXPECT_TRUE(c.getSub().hasPrefix(type_t::CONSTANT));
    EXPECT_EQ(system.getConstants().count(global("c")), 1u);
    EXPECT_TRUE(messages().empty());
}

// Builds a record type from field declarations. q and r share the one bool base pushed before
// them, and endRecordField pops it once. pushRecordType(0, 3) collects the three fields. s and t
// receive equal types, and `after` shows the stack was left clean.
TEST_F(SystemBuilderTest, RecordFieldsKeepDeclarationOrderAndDefaultRanges)
{
    // struct { int p; bool q, r[2]; } s, t;
    builder.pushNamedType(0, "int", 0);
    builder.addRecordField("p", 0);
    builder.endRecordField();
    builder.pushNamedType(0, "bool", 0);
    builder.addRecordField("q", 0);
    builder.pushNumber(2);
    builder.addRecordField("r", 1);
    builder.endRecordField();
    builder.pushRecordType(0, 3);
    builder.addVariableDecl("s", 0, 0);
    builder.addVariableDecl("t", 0, 0);
    builder.endVariableDecl();
    declare(0, "int", "after");

    const type_t s = global("s").getType();
    ASSERT_EQ(s.getBase(), type_t::recordType());
    EXPECT_EQ(global("t").getType(), s);
    const frame_t fields = s.getFields();
    ASSERT_EQ(fields.getSize(), 3);
    EXPECT_EQ(fields[0].getName(), "p");
    EXPECT_EQ(bounds(fields[0].getType()), DEFAULT_RANGE);
    EXPECT_EQ(fields[1].getName(), "q");
    EXPECT_EQ(fields[1].getType(), type_t::boolType());
    EXPECT_EQ(fields[2].getName(), "r");
    EXPECT_EQ(fields[2].getType().getBase(), type_t::arrayType());
    EXPECT_EQ(bounds(global("after").getType()), DEFAULT_RANGE);
    EXPECT_TRUE(messages().empty());
}

// addRecordField throws for a constant field or a chan field, yet the field is still added, as the
// later checks on a and c show. endRecordField is still called after each throw to pop the field's
// base type, and pushRecordType's count includes the refused fields.
TEST_F(SystemBuilderTest, RefusedFieldsKeepTheTypeStackInShape)
{
    // struct { struct { const int a; } b; chan c; } s; int after;
    builder.pushNamedType(1, "int", 0);
    EXPECT_EQ(thrown([&] { builder.addRecordField("a", 0); }),
              "Constant fields not allowed in struct");
    builder.endRecordField();
    builder.pushRecordType(0, 1);
    builder.addRecordField("b", 0);
    builder.endRecordField();
    builder.pushNamedType(0, "chan", 0);
    EXPECT_EQ(thrown([&] { builder.addRecordField("c", 0); }), "Invalid type in structure");
    builder.endRecordField();
    builder.pushRecordType(0, 2);
    builder.addVariableDecl("s", 0, 0);
    builder.endVariableDecl();
    declare(0, "int", "after");

    const frame_t fields = global("s").getType().getFields();
    ASSERT_EQ(fields.getSize(), 2);
    EXPECT_EQ(fields[0].getName(), "b");
    ASSERT_EQ(fields[0].getType().getBase(), type_t::recordType());
    EXPECT_EQ(fields[0].getType().getFields()[0].getName(), "a");
    EXPECT_EQ(fields[1].getName(), "c");
    EXPECT_EQ(bounds(global("after").getType()), DEFAULT_RANGE);
}

// Named elements become the fields of the list's record type: p is int and q is the inner list's
// own record type. The inner list's unnamed elements give fields named "".
TEST_F(SystemBuilderTest, NamedListInitialiserMakesARecordOfItsElements)
{
    // { p: 1, q: { 2, 3 } }
    builder.pushNumber(1);
    builder.nameFieldInitialiser("p");
    builder.pushNumber(2);
    builder.nameFieldInitialiser("");
    builder.pushNumber(3);
    builder.nameFieldInitialiser("");
    builder.makeListInitialiser(2);
    builder.nameFieldInitialiser("q");
    builder.makeListInitialiser(2);

    ASSERT_EQ(builder.getExpressions().size(), 1);
    const expression_t list = builder.getExpressions()[0];
    EXPECT_EQ(list.getKind(), kind::LIST);
    EXPECT_EQ(list.toString(), "{ 1, { 2, 3 } }");
    const frame_t fields = list.getType().getFields();
    ASSERT_EQ(fields.getSize(), 2);
    EXPECT_EQ(fields[0].getName(), "p");
    EXPECT_EQ(fields[0].getType(), type_t::intType());
    EXPECT_EQ(list[0].getType(), type_t::intType());
    EXPECT_EQ(fields[1].getName(), "q");
    EXPECT_EQ(fields[1].getType(), list[1].getType());
    EXPECT_EQ(list[1].getType().getFields().getSize(), 2);
    EXPECT_EQ(list[1].getType().getFields()[0].getName(), "");
}

// Each case declares one template parameter. A by-value int keeps its range and no prefix. A
// reference flag, an array dimension or the typedef array A makes the parameter a REFERENCE
// without a range. A reference to an array records "declaration of array of references". chan and
// clock by value throw.
TEST_F(SystemBuilderTest, ParametersByValueAndByReference)
{
    struct Case {
        const char* type;
        int reference;
        int dimensions;
        int32_t bits;
        bool ranged;
        const char* message;
        const char* thrownMessage;
    };
    const Case cases[] = {
        {"int", 0, 0, 0, true, nullptr, nullptr},
        {"int", 1, 0, type_t::REFERENCE, false, nullptr, nullptr},
        {"int", 0, 1, type_t::REFERENCE, false, nullptr, nullptr},
        {"int", 1, 1, type_t::REFERENCE, false, "declaration of array of references", nullptr},
        {"A", 0, 0, type_t::REFERENCE, false, nullptr, nullptr},
        {"clock", 1, 0, type_t::REFERENCE, false, nullptr, nullptr},
        {"chan", 1, 0, type_t::REFERENCE, false, nullptr, nullptr},
        {"chan", 0, 0, 0, false, nullptr, "Value parameters of this type are not allowed"},
        {"clock", 0, 0, 0, false, nullptr, "Value parameters of this type are not allowed"},
    };
    builder.pushNamedType(0, "int", 0);
    builder.pushNumber(2);
    builder.defineTypeName("A", 1);
    builder.endTypeDefinition();
    int counter = 0;
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "p%d", counter++);
        builder.pushNamedType(0, c.type, 0);
        // Each dimension pushes a size of 4 before the parameter is added.
        for (int dimension = 0; dimension < c.dimensions; ++dimension)
            builder.pushNumber(4);
        // thrown() answers "" when nothing is thrown, so cases without a thrown message expect "".
        EXPECT_EQ(thrown([&] { builder.addParameterDecl(name, c.reference, c.dimensions); }),
                  c.thrownMessage ? c.thrownMessage : "");
        // Called even after a throw, so the next case starts from a balanced type stack.
        builder.endParameterDecl();
    }
    // The count `counter` makes beginTemplate claim every parameter declared above.
    builder.beginTemplate("T", counter);
    const frame_t parameters = system.getTemplates().front().parameters;
    ASSERT_EQ(parameters.getSize(), counter);
    std::vector<std::string> expected;
    for (int index = 0; index < counter; ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(index);
        const type_t type = parameters[index].getType();
        EXPECT_EQ(prefixBits(type), c.bits);
        type_t element = type;
        // The range lives on the innermost element, so array layers are stripped before checking
        // it.
        while (element.getBase() == type_t::arrayType())
            element = element.getSub();
        EXPECT_EQ(!element.getRange().first.empty(), c.ranged);
        if (c.message)
            expected.push_back(c.message);
    }
    EXPECT_EQ(messages(), expected);
    // The template's frame sees the parameters.
    EXPECT_EQ(find(system.getTemplates().front().frame, "p0"), parameters[0]);
}

// addProgressDecl(1) consumes a guard and then a measure, pushed in that order. addProgressDecl(0)
// consumes only a measure and leaves the guard empty. Both consume their operands completely.
TEST_F(SystemBuilderTest, ProgressMeasuresWithAndWithoutGuard)
{
    builder.pushNumber(1);
    builder.pushNumber(2);
    builder.addProgressDecl(1);
    builder.pushNumber(3);
    builder.addProgressDecl(0);
    const std::list<progress_t>& progress = system.getGlobals().progress;
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress.front().guard.getValue(), 1);
    EXPECT_EQ(progress.front().measure.getValue(), 2);
    EXPECT_TRUE(progress.back().guard.empty());
    EXPECT_EQ(progress.back().measure.getValue(), 3);
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

// A duplicate name surfaces as a TypeException thrown through addVariableDecl rather than as a
// recorded error. endVariableDecl still closes the declaration.
TEST_F(SystemBuilderTest, DuplicateVariableThrowsFromTheSystem)
{
    declare(0, "int", "x");
    builder.pushNamedType(0, "int", 0);
    EXPECT_EQ(thrown([&] { builder.addVariableDecl("x", 0, 0); }),
              "Duplicate definition of identifier x");
    builder.endVariableDecl();
}

// Every call here finds fewer operands or types than it asks for. The test passes when nothing
// fails and the expression stack ends empty.
TEST_F(SystemBuilderTest, OperationsOnEmptyStacksStayWithinThem)
{
    // What a broken parse may send: operands and types that were never
    // pushed.
    builder.endVariableDecl();
    builder.endRecordField();
    builder.endTypeDefinition();
    builder.endParameterDecl();
    builder.pushRecordType(0, 4);
    builder.addRecordField("f", 2);
    builder.endRecordField();
    builder.endRecordField();
    builder.endRecordField();
    builder.defineTypeName("D", 3);
    builder.makeListInitialiser(3);
    builder.nameFieldInitialiser("n");
    builder.getExpressions().pop(5);
    builder.nameFieldInitialiser("n");
    builder.addVariableDecl("v", 2, 1);
    builder.addProgressDecl(1);
    builder.addParameterDecl("p", 1, 2);
    builder.setBeforeUpdate();
    builder.setAfterUpdate();
    // Two range arguments are requested with none pushed.
    builder.pushNamedType(0, "int", 2);
    builder.endVariableDecl();
    EXPECT_EQ(builder.getExpressions().size(), 0);
}

} // namespace
