/*
 * Tests expression_t, the tree node type for parsed expressions. Nodes are made with the make*
 * creators or the kind constructor, and hold sub-expressions shared by handle, so copies and
 * sub-trees stay alive after their parents die. The tests check creation and sub-expression counts
 * per kind, depth, destruction of very deep and wide trees, and structural equality. They also
 * cover the place queries getSymbol, refersTo, readsAnyOf, writesAnyOf and collectWrites, and
 * creation-order comparison. The fixture builds one global frame of variables and a record type,
 * and declares functions whose parameter frames and change sets drive the write queries through
 * calls.
 */
#include "parser/parsed/declarations.h"
#include "parser/parsed/expression.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace VEKT;

// Every node made by the helpers gets this position; equal ignores positions, so it never affects
// a comparison.
const position_t at{1, 2, 3, 4};

expression_t num(int value) { return expression_t::makeConstant(at, value); }

// Binary and unary helpers give unknown type, since none of the queries tested here depend on a
// node's type.
expression_t bin(int k, const expression_t& left, const expression_t& right)
{
    return expression_t::makeBinary(at, k, left, right, type_t::unknownType());
}

expression_t un(int k, const expression_t& operand)
{
    return expression_t::makeUnary(at, k, operand, type_t::unknownType());
}

// A small model: int x, y, i; int a[3]; struct { int f; bool g; } r;
// chan c; and functions whose parameters are passed in the ways that
// matter to the write queries.
class Expression : public ::testing::Test {
protected:
    // functionScope takes globals as its frame before function() adds anything to it. fields is
    // filled before r's record type is made from it, so field indices 0 and 1 on r resolve to
    // fields[0] and fields[1].
    Expression()
    {
        functionScope.frame = globals;
        fields.appendSymbol("f", type_t::intType());
        fields.appendSymbol("g", type_t::boolType());
        x = globals.appendSymbol("x", type_t::intType());
        y = globals.appendSymbol("y", type_t::intType());
        i = globals.appendSymbol("i", type_t::intType());
        a = globals.appendSymbol("a", type_t::makeArray(num(3), type_t::intType()));
        r = globals.appendSymbol("r", type_t::makeRecord(fields));
        c = globals.appendSymbol("c", type_t::channelType());
    }

    expression_t id(const symbol_t& symbol) const
    {
        return expression_t::makeIdentifier(at, symbol);
    }

    // The index is passed through unchecked, which lets tests build accesses with -1 or past the
    // last field.
    expression_t field(const expression_t& record, int index) const
    {
        return expression_t::makeFieldAccess(at, record, index, type_t::intType());
    }

    // Declares a function whose parameters have the given types and whose
    // body changes `changes`.
    symbol_t function(const char* name, const std::vector<type_t>& parameters,
                      const std::set<symbol_t>& changes)
    {
        // Parameters go in a frame whose parent is globals and are named by position, "0", "1" and
        // so on.
        frame_t frame = frame_t::makeFrame(globals);
        for (size_t k = 0; k < parameters.size(); ++k)
            frame.appendSymbol(std::to_string(k), parameters[k]);
        // addFunction hands back the new function record through this out-parameter; its changes
        // set is what any call of the function counts as written, whatever the arguments.
        function_t* record = nullptr;
        functionScope.addFunction(type_t::makeFunction(frame, type_t::voidType()), name, record);
        record->changes = changes;
        // Each parameter frame is also held by the fixture for the rest of the test.
        parameterFrames.push_back(frame);
        return record->symbol;
    }

    expression_t call(const symbol_t& callee, const std::vector<expression_t>& arguments) const
    {
        // Sub-expression 0 of a call is the callee's identifier and the arguments follow, so
        // argument k sits at index k + 1.
        std::vector<expression_t> subs{id(callee)};
        subs.insert(subs.end(), arguments.begin(), arguments.end());
        return expression_t::makeList(at, kind::CALL, subs, type_t::voidType());
    }

    // A plain reference parameter makes a place passed to it count as written; adding CONSTANT
    // turns that off, as WritesAnyOfThroughCalls shows.
    static type_t reference() { return type_t::intType().setPrefix(true, type_t::REFERENCE); }
    static type_t constReference()
    {
        return type_t::intType().setPrefix(true, type_t::REFERENCE | type_t::CONSTANT);
    }

    frame_t globals = frame_t::makeFrame();
    frame_t fields = frame_t::makeFrame();
    declarations_t functionScope;
    std::vector<frame_t> parameterFrames;
    symbol_t x, y, i, a, r, c;
};

TEST_F(Expression, CreatorsSetKindValueTypeAndSubExpressions)
{
    const expression_t constant = num(7);
    EXPECT_EQ(constant.getKind(), kind::CONSTANT);
    EXPECT_EQ(constant.getValue(), 7);
    EXPECT_EQ(constant.getType(), type_t::intType());
    EXPECT_EQ(constant.getSize(), 0);
    EXPECT_EQ(constant.getPosition().first_line, 1);
    EXPECT_EQ(constant.getPosition().last_column, 4);

    EXPECT_EQ(id(x).getType(), type_t::intType());
    // An identifier for an empty symbol has unknown type instead of failing.
    EXPECT_EQ(expression_t::makeIdentifier(at, symbol_t()).getType(), type_t::unknownType());
    EXPECT_EQ(expression_t::makeDeadlock(at).getType(), type_t::constraintType());

    const expression_t sync = expression_t::makeSync(at, id(c), SYNC_SEND);
    EXPECT_EQ(sync.getSyncDirection(), SYNC_SEND);
    // A sync node has no type and one sub-expression, the channel.
    EXPECT_TRUE(sync.getType().empty());
    EXPECT_EQ(sync.getSize(), 1);

    const expression_t access = field(id(r), 1);
    EXPECT_EQ(access.getKind(), kind::FIELD_ACCESS);
    EXPECT_EQ(access.getIndex(), 1);

    const expression_t sum = bin(kind::ADD, id(x), num(1));
    EXPECT_EQ(sum.getSize(), 2);
    EXPECT_EQ(sum[0].getSymbol(), x);
    EXPECT_EQ(sum.get(1).getValue(), 1);

    const expression_t list =
        expression_t::makeList(at, kind::LIST, {num(1), num(2), num(3)}, type_t());
    // For a list, getValue reports the element count, here 3.
    EXPECT_EQ(list.getValue(), 3);
    EXPECT_EQ(list.getSize(), 3);

    const expression_t ternary =
        expression_t::makeTernary(at, kind::INLINE_IF, id(x), num(1), num(2), type_t::intType());
    EXPECT_EQ(ternary.getSize(), 3);
    EXPECT_EQ(ternary.getType(), type_t::intType());

    expression_t typed = bin(kind::LESS, id(x), num(1));
    typed.setType(type_t::boolType());
    EXPECT_EQ(typed.getType(), type_t::boolType());
}

TEST_F(Expression, SubExpressionCountFollowsTheKind)
{
    // Given too few operands, the rest stay empty; given too many, only the
    // kind's count is kept.
    const expression_t binary = expression_t::makeUnary(at, kind::ADD, id(x), type_t());
    // makeUnary with a binary kind still gives two slots, the second left empty.
    ASSERT_EQ(binary.getSize(), 2);
    EXPECT_TRUE(binary[1].empty());

    const expression_t unary = expression_t::makeBinary(at, kind::NOT, id(x), id(y), type_t());
    EXPECT_EQ(unary.getSize(), 1);

    const expression_t none = expression_t::makeUnary(at, kind::IDENTIFIER, id(x), type_t());
    EXPECT_EQ(none.getSize(), 0);
    // The constructor alone sizes by kind: three slots for INLINE_IF, none for CALL and for an
    // unknown kind number.
    EXPECT_EQ(expression_t(kind::INLINE_IF, at).getSize(), 3);
    EXPECT_EQ(expression_t(kind::CALL, at).getSize(), 0);
    EXPECT_EQ(expression_t(12345, at).getSize(), 0);
}

TEST_F(Expression, AssigningASubExpressionToItsParentKeepsIt)
{
    expression_t e = bin(kind::ADD, bin(kind::MULTIPLY, id(x), num(2)), num(1));
    e = e[0];  // the old root dies with the last handle to it
    EXPECT_EQ(e.getKind(), kind::MULTIPLY);
    EXPECT_EQ(e.toString(), "x * 2");
    e = e.get(1);
    EXPECT_EQ(e.getValue(), 2);

    // Self-assignment through a reference must not release the node before it is copied.
    expression_t& alias = e;
    e = alias;
    EXPECT_EQ(e.getValue(), 2);
}

TEST_F(Expression, SharedSubTreesOutliveTheirParents)
{
    expression_t shared = bin(kind::ADD, id(x), num(1));
    std::vector<expression_t> parents;
    for (int k = 0; k < 4; ++k)
        parents.push_back(bin(kind::MULTIPLY, shared, num(k)));
    // Erasing from the middle and then clearing drops all four parents; shared must survive with
    // its own sub-tree intact.
    parents.erase(parents.begin() + 1);
    parents.clear();
    EXPECT_EQ(shared.toString(), "x + 1");
    EXPECT_EQ(shared[0].getSymbol(), x);
}

TEST_F(Expression, DepthIsKnownFromCreation)
{
    // An empty handle has depth 0 and a leaf 1; a node's depth is one more than its deepest
    // sub-expression, with empty slots counting 0.
    EXPECT_EQ(expression_t().getDepth(), 0);
    EXPECT_EQ(num(1).getDepth(), 1);
    EXPECT_EQ(expression_t(kind::INLINE_IF, at).getDepth(), 1);
    const expression_t sum = bin(kind::ADD, bin(kind::ADD, id(x), num(1)), num(2));
    EXPECT_EQ(sum.getDepth(), 3);
    EXPECT_EQ(un(kind::NOT, sum).getDepth(), 4);
    // Sync over an identifier: 1 + 1 = 2.
    EXPECT_EQ(expression_t::makeSync(at, id(c), SYNC_SEND).getDepth(), 2);
    EXPECT_EQ(field(id(r), 0).getDepth(), 2);
    // Callee identifier 1, num(1) 1, sum 3, so the call is 1 + 3 = 4.
    EXPECT_EQ(call(function("depth", {}, {}), {num(1), sum}).getDepth(), 4);
    // The empty middle slot counts 0, so the ternary is 1 + max(1, 0, 3) = 4.
    EXPECT_EQ(expression_t::makeTernary(at, kind::INLINE_IF, num(1), expression_t(), sum)
                  .getDepth(),
              4);
}

// Destruction takes no stack per level: trees far deeper than any walk
// could follow die without overflowing it, along any kind of chain and
// with parts shared or still held elsewhere.
TEST_F(Expression, TreesOfAMillionLevelsAreDestroyed)
{
    constexpr int levels = 1000000;
    expression_t sum = num(1);
    expression_t kept;
    for (int level = 0; level < levels; ++level) {
        sum = bin(kind::ADD, sum, num(1));
        // kept holds the node made at level 500000; each level adds one, and num(1) starts at 1,
        // so its depth is 500000 + 2.
        if (level == levels / 2)
            kept = sum;
    }
    EXPECT_EQ(sum.getDepth(), levels + 1);
    // Dropping the root frees the upper half of the chain while kept still holds the lower half.
    sum = expression_t();
    EXPECT_EQ(kept.getDepth(), levels / 2 + 2);
    EXPECT_EQ(kept[1].getValue(), 1);
    kept = expression_t();

    expression_t right = num(0);
    expression_t shared = num(7);
    // Each level wraps the previous one in a unary minus inside a ternary that also holds shared
    // twice, so shared is referred to two million times and must outlive the chain.
    for (int level = 0; level < levels; ++level)
        right = expression_t::makeTernary(at, kind::INLINE_IF, shared, shared,
                                          un(kind::UNARY_MINUS, right));
    right = expression_t();
    EXPECT_EQ(shared.getValue(), 7);

    std::vector<expression_t> fields;
    expression_t chain = id(r);
    for (int level = 0; level < levels; ++level)
        chain = field(chain, 0);
    // The field chain is held once more by the vector, so the handle reset and the clear each drop
    // one reference.
    fields.push_back(chain);
    chain = expression_t();
    fields.clear();
}

// Freeing needs no memory: destruction is noexcept and frees a node's
// dying sub-expressions through the nodes themselves, so a tree of any
// shape is freed also when no allocation could succeed. Wide nodes whose
// every operand is again wide and shared in part are the shape a growing
// work list would have to grow for.
static_assert(std::is_nothrow_destructible_v<expression_t>);
// Moves are noexcept too, so vectors of expressions move their elements instead of copying them.
static_assert(std::is_nothrow_move_constructible_v<expression_t>);
static_assert(std::is_nothrow_move_assignable_v<expression_t>);

TEST_F(Expression, DeepAndWideTreesAreFreedWithoutAWorkList)
{
    const symbol_t callee = function("wide", {}, {});
    expression_t shared = num(5);
    expression_t tree = num(0);
    // Each level makes a call with six arguments: the previous tree at level % 6, shared at (level
    // + 3) % 6, which never collide, and fresh constants elsewhere.
    for (int level = 0; level < 200000; ++level) {
        std::vector<expression_t> arguments(6, num(level));
        arguments[level % 6] = tree;
        arguments[(level + 3) % 6] = shared;
        tree = call(callee, arguments);
    }
    // num(0) has depth 1 and each level adds one, so the tree made at level L has depth L + 2,
    // here 199999 + 2.
    EXPECT_EQ(tree.getDepth(), 200001);
    expression_t middle = tree;
    for (int level = 0; level < 100000; ++level)
        middle = middle[(199999 - level) % 6 + 1];
    EXPECT_EQ(middle.getDepth(), 100001);
    // Releasing the root frees the upper 100000 levels; middle keeps its own sub-tree alive.
    tree = expression_t();
    EXPECT_EQ(middle.getDepth(), 100001);
    EXPECT_EQ(middle[0].getKind(), kind::IDENTIFIER);
    middle = expression_t();
    EXPECT_EQ(shared.getValue(), 5);
}

TEST_F(Expression, GetSymbolNamesThePlaceDenoted)
{
    // getSymbol names the variable a place belongs to: the array for an element, the left side of
    // an assignment, the operand of a pre-increment or pre-decrement, the second sub-expression of
    // an inline if, the right side of a comma, the field for a field access. Post-increments,
    // arithmetic, constants and empty handles give the empty symbol.
    const expression_t element = bin(kind::ARRAY_ELEMENT, id(a), id(i));
    struct Case {
        expression_t expression;
        symbol_t symbol;
    };
    const Case cases[] = {
        {id(x), x},
        {element, a},
        {un(kind::PRE_INCREMENT, id(x)), x},
        {un(kind::PRE_DECREMENT, element), a},
        {un(kind::POST_INCREMENT, id(x)), symbol_t()},
        {un(kind::POST_DECREMENT, id(x)), symbol_t()},
        {bin(kind::ASSIGN, id(x), num(1)), x},
        {bin(kind::SHIFT_RIGHT_ASSIGN, element, num(1)), a},
        {expression_t::makeTernary(at, kind::INLINE_IF, id(i), id(x), id(y), type_t()), x},
        {bin(kind::COMMA, bin(kind::ASSIGN, id(x), num(1)), id(y)), y},
        {expression_t::makeSync(at, id(c), SYNC_RECEIVE), c},
        {field(id(r), 0), fields[0]},
        {field(id(r), 1), fields[1]},
        {bin(kind::ADD, id(x), id(y)), symbol_t()},
        {num(3), symbol_t()},
        {expression_t(), symbol_t()},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cases[k].expression.getSymbol(), cases[k].symbol);
    }
}

TEST_F(Expression, FieldAccessWithoutAValidFieldDenotesNothing)
{
    // Each of these has no field symbol to resolve, so no field is named, referred to or written.
    const expression_t badOperands[] = {
        field(id(r), -1),              // the builder's unknown field
        field(id(r), 2),               // past the last field
        field(id(x), 0),               // an int has no fields
        field(expression_t(), 0),      // no operand at all
        field(id(symbol_t()), 0),      // an undeclared operand
    };
    const std::set<symbol_t> everyField{fields[0], fields[1]};
    for (size_t k = 0; k < std::size(badOperands); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(badOperands[k].getSymbol().empty());
        EXPECT_FALSE(badOperands[k].refersTo(everyField));
        EXPECT_FALSE(bin(kind::ASSIGN, badOperands[k], num(1)).writesAnyOf(everyField));
    }
    // The record itself is still referred to.
    EXPECT_TRUE(field(id(r), -1).refersTo({r}));
}

TEST_F(Expression, EqualComparesStructure)
{
    // A second symbol with the same name is a different symbol, so an identifier for it is not
    // equal to id(x).
    const symbol_t otherX = globals.appendSymbol("x", type_t::intType());
    const expression_t sum = bin(kind::ADD, id(x), num(1));

    EXPECT_TRUE(sum.equal(sum));
    EXPECT_TRUE(sum.equal(bin(kind::ADD, id(x), num(1))));
    EXPECT_TRUE(expression_t().equal(expression_t()));
    EXPECT_EQ(expression_t(), expression_t());

    // Positions and types do not count.
    EXPECT_TRUE(sum.equal(expression_t::makeBinary(position_t{}, kind::ADD, id(x), num(1),
                                                   type_t::boolType())));

    // Each differs from x + 1 in one respect: kind, operand order, constant, symbol, sub-tree
    // shape, or being a list. Each is checked both ways round.
    const expression_t different[] = {
        bin(kind::SUBTRACT, id(x), num(1)),
        bin(kind::ADD, num(1), id(x)),
        bin(kind::ADD, id(x), num(2)),
        bin(kind::ADD, id(otherX), num(1)),
        bin(kind::ADD, id(x), bin(kind::ADD, num(1), num(0))),
        expression_t::makeList(at, kind::LIST, {id(x), num(1)}, type_t()),
        expression_t(),
    };
    for (size_t k = 0; k < std::size(different); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(sum.equal(different[k]));
        EXPECT_FALSE(different[k].equal(sum));
    }
    // Lists with equal leading elements but different lengths are not equal.
    EXPECT_FALSE(expression_t::makeList(at, kind::LIST, {num(1)}, type_t())
                     .equal(expression_t::makeList(at, kind::LIST, {num(1), num(1)}, type_t())));
}

// refersTo follows the place the expression denotes: the array but not the index, the record and
// its field, either branch of an inline if but not its condition, the right side of a comma, a
// pre-increment and an assignment's target. Post-increments and arithmetic denote no place.
TEST_F(Expression, RefersToThePlaceOrAPartOfIt)
{
    const std::set<symbol_t> xs{x};
    const std::set<symbol_t> fs{fields[0]};
    EXPECT_TRUE(id(x).refersTo(xs));
    EXPECT_FALSE(id(y).refersTo(xs));
    EXPECT_FALSE(expression_t().refersTo(xs));
    EXPECT_FALSE(id(symbol_t()).refersTo(xs));
    EXPECT_TRUE(bin(kind::ARRAY_ELEMENT, id(a), id(x)).refersTo({a}));
    EXPECT_FALSE(bin(kind::ARRAY_ELEMENT, id(a), id(x)).refersTo(xs));
    EXPECT_TRUE(field(id(r), 0).refersTo({r}));
    EXPECT_TRUE(field(id(r), 0).refersTo(fs));
    EXPECT_FALSE(field(id(r), 1).refersTo(fs));
    EXPECT_TRUE(expression_t::makeTernary(at, kind::INLINE_IF, id(i), id(y), id(x), type_t())
                    .refersTo(xs));
    EXPECT_FALSE(expression_t::makeTernary(at, kind::INLINE_IF, id(x), id(y), id(y), type_t())
                     .refersTo(xs));
    EXPECT_TRUE(bin(kind::COMMA, id(y), id(x)).refersTo(xs));
    EXPECT_FALSE(bin(kind::COMMA, id(x), id(y)).refersTo(xs));
    EXPECT_TRUE(un(kind::PRE_INCREMENT, id(x)).refersTo(xs));
    EXPECT_FALSE(un(kind::POST_INCREMENT, id(x)).refersTo(xs));
    EXPECT_TRUE(bin(kind::ASSIGN, id(x), num(1)).refersTo(xs));
    EXPECT_FALSE(bin(kind::ADD, id(x), num(1)).refersTo(xs));
}

TEST_F(Expression, ReadsAnyOfSearchesTheWholeTree)
{
    const std::set<symbol_t> xs{x};
    // Unlike refersTo, readsAnyOf finds x even inside an array index on the right-hand side.
    EXPECT_TRUE(bin(kind::ASSIGN, id(i), bin(kind::ARRAY_ELEMENT, id(a), id(x))).readsAnyOf(xs));
    EXPECT_TRUE(id(x).readsAnyOf(xs));
    EXPECT_FALSE(bin(kind::ASSIGN, id(i), num(3)).readsAnyOf(xs));
    EXPECT_FALSE(expression_t().readsAnyOf(xs));
    EXPECT_FALSE(id(x).readsAnyOf({}));
    // An undeclared identifier reads nothing, whatever the set holds.
    EXPECT_FALSE(id(symbol_t()).readsAnyOf(xs));
}

TEST_F(Expression, WritesAnyOfAssignmentsAndIncrements)
{
    const std::set<symbol_t> as{a};
    const expression_t element = bin(kind::ARRAY_ELEMENT, id(a), id(i));
    struct Case {
        expression_t expression;
        bool writes;
    };
    // Only a write into a counts: comparisons and reads of a do not, and writing i does not. An
    // assignment nested in a larger expression, or in the index of an assigned element, still
    // counts.
    const Case cases[] = {
        {bin(kind::ASSIGN, element, num(3)), true},
        {bin(kind::EQUAL, element, num(3)), false},
        {bin(kind::ASSIGN, id(i), bin(kind::ARRAY_ELEMENT, id(a), num(2))), false},
        {un(kind::POST_INCREMENT, element), true},
        {un(kind::PRE_INCREMENT, element), true},
        {un(kind::POST_DECREMENT, element), true},
        {un(kind::PRE_DECREMENT, element), true},
        {bin(kind::ADD_ASSIGN, id(i), num(1)), false},
        {bin(kind::ADD, bin(kind::ASSIGN, element, num(1)), num(2)), true},
        {bin(kind::ASSIGN, bin(kind::ARRAY_ELEMENT, id(a), bin(kind::ASSIGN, id(i), num(0))),
             num(1)),
         true},
        {expression_t(), false},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cases[k].expression.writesAnyOf(as), cases[k].writes);
    }
    // Writing a field counts as writing both the record and the field.
    EXPECT_TRUE(bin(kind::ASSIGN, field(id(r), 1), num(1)).writesAnyOf({r}));
    EXPECT_TRUE(bin(kind::ASSIGN, field(id(r), 1), num(1)).writesAnyOf({fields[1]}));
}

TEST_F(Expression, WritesAnyOfThroughCalls)
{
    const symbol_t byReference = function("byReference", {reference()}, {});
    const symbol_t byConstReference = function("byConstReference", {constReference()}, {});
    const symbol_t byValue = function("byValue", {type_t::intType()}, {});
    const symbol_t changesX = function("changesX", {constReference()}, {x});
    const std::set<symbol_t> xs{x};

    // Passing x to a plain reference parameter counts as writing it, as does passing an element of
    // a.
    EXPECT_TRUE(call(byReference, {id(x)}).writesAnyOf(xs));
    EXPECT_TRUE(call(byReference, {bin(kind::ARRAY_ELEMENT, id(a), num(0))}).writesAnyOf({a}));
    EXPECT_FALSE(call(byReference, {id(y)}).writesAnyOf(xs));
    EXPECT_FALSE(call(byConstReference, {id(x)}).writesAnyOf(xs));
    EXPECT_FALSE(call(byValue, {id(x)}).writesAnyOf(xs));
    // changesX writes x through its body, whatever is passed to it.
    EXPECT_TRUE(call(changesX, {id(y)}).writesAnyOf(xs));
    // An assignment inside an argument writes x even when the parameter is by value.
    EXPECT_TRUE(call(byValue, {bin(kind::ASSIGN, id(x), num(1))}).writesAnyOf(xs));
    // Arguments beyond the parameters are not passed to any parameter.
    EXPECT_FALSE(call(byValue, {id(y), id(x)}).writesAnyOf(xs));
    EXPECT_FALSE(call(byReference, {id(y), id(x)}).writesAnyOf(xs));
}

TEST_F(Expression, CallsOfNonFunctionsCountOnlyTheirSubExpressions)
{
    // A callee of another type may carry any user data: it must not be read
    // as a function record.
    variable_t unrelated;
    // The symbol's user data points to a variable_t, not a function record.
    const symbol_t notFunction = globals.appendSymbol("g", type_t::intType(), &unrelated);
    const std::set<symbol_t> xs{x};

    const expression_t callees[] = {
        call(notFunction, {id(x)}),
        call(symbol_t(), {id(x)}),
        expression_t::makeList(at, kind::CALL, {}, type_t::voidType()),
    };
    for (size_t k = 0; k < std::size(callees); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(callees[k].writesAnyOf(xs));
        std::set<symbol_t> written;
        callees[k].collectWrites(written);
        EXPECT_TRUE(written.empty());
    }
    // The call's own sub-expressions are still searched, so the increment in the argument is
    // found.
    EXPECT_TRUE(call(notFunction, {un(kind::PRE_INCREMENT, id(x))}).writesAnyOf(xs));
    std::set<symbol_t> written;
    call(symbol_t(), {un(kind::PRE_INCREMENT, id(x))}).collectWrites(written);
    EXPECT_EQ(written, xs);
}

TEST_F(Expression, CollectWritesGathersEveryAssignedVariable)
{
    const symbol_t changesY = function("changesY", {reference(), constReference()}, {y});

    std::set<symbol_t> written;
    bin(kind::COMMA, bin(kind::ASSIGN, bin(kind::ARRAY_ELEMENT, id(a), id(i)), num(1)),
        un(kind::POST_INCREMENT, field(id(r), 0)))
        .collectWrites(written);
    // The element write adds the array a; the field increment adds both r and fields[0].
    EXPECT_EQ(written, (std::set<symbol_t>{a, r, fields[0]}));

    written.clear();
    // x is passed to the reference parameter and y comes from the function's changes; i goes to
    // the const reference and is not written.
    call(changesY, {id(x), id(i)}).collectWrites(written);
    EXPECT_EQ(written, (std::set<symbol_t>{x, y}));

    // Arguments without a place and arguments past the parameters add
    // nothing; the set never holds an empty symbol.
    written.clear();
    call(changesY, {num(1), id(i), id(x)}).collectWrites(written);
    EXPECT_EQ(written, (std::set<symbol_t>{y}));

    written.clear();
    bin(kind::ASSIGN, field(id(r), -1), num(1)).collectWrites(written);
    // A field access with no valid field still adds the record.
    EXPECT_EQ(written, (std::set<symbol_t>{r}));
    written.clear();
    bin(kind::ASSIGN, num(0), num(1)).collectWrites(written);
    EXPECT_TRUE(written.empty());

    // A place written through a reference argument or a conditional adds
    // all it may be part of: what writesAnyOf answers for.
    const symbol_t byReference = function("byReference", {reference()}, {});
    // Either branch of the inline if may be the place passed by reference, so both branches are
    // added: a from the element, and r with fields[1] from the field access.
    const expression_t either = expression_t::makeTernary(
        at, kind::INLINE_IF, id(i), bin(kind::ARRAY_ELEMENT, id(a), num(0)), field(id(r), 1));
    written.clear();
    call(byReference, {either}).collectWrites(written);
    EXPECT_EQ(written, (std::set<symbol_t>{a, r, fields[1]}));
    for (const symbol_t& symbol : written)
        EXPECT_TRUE(call(byReference, {either}).writesAnyOf({symbol})) << symbol.getName();

    written.clear();
    expression_t().collectWrites(written);
    bin(kind::ADD, id(x), id(y)).collectWrites(written);
    EXPECT_TRUE(written.empty());
}

TEST_F(Expression, OrderIsCreationOrderAndFalseForEmptyHandles)
{
    std::vector<expression_t> made;
    for (int k = 0; k < 20; ++k)
        made.push_back(num(k));
    // Inserting in reverse still yields creation order, so order follows when each node was made,
    // not its value.
    std::set<expression_t> ordered(made.rbegin(), made.rend());
    EXPECT_EQ(std::vector<expression_t>(ordered.begin(), ordered.end()), made);

    // An empty handle is neither less nor greater than a live one, yet the two compare unequal.
    EXPECT_FALSE(expression_t() < made[0]);
    EXPECT_FALSE(made[0] < expression_t());
    EXPECT_NE(made[0], expression_t());
}

} // namespace
