/*
 * Tests the scope model: frame_t handles hold an ordered list of shared symbol_t nodes and may
 * have one enclosing parent frame. indexOf searches only the frame itself and returns -1 for an
 * unknown or empty name, while lookup walks outward through the parents. Symbols are
 * reference-like handles, so a change made through one handle is seen through every other, and
 * their ordering follows declaration order. The last tests check that frame, symbol and type
 * handles survive self-assignment and that moved-from handles are empty.
 */
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace VEKT;

TEST(Frame, IndexOfKnowsOnlyNamedSymbolsOfThisFrame)
{
    frame_t frame = frame_t::makeFrame();
    EXPECT_EQ(frame.getSize(), 0);
    EXPECT_EQ(frame.indexOf("x"), -1);

    // A nameless symbol still takes a slot and counts toward the size, but indexOf("") answers -1,
    // so such an entry is reachable only by position.
    symbol_t nameless = frame.appendSymbol("", type_t::intType());
    EXPECT_EQ(frame.getSize(), 1);
    EXPECT_EQ(frame.indexOf(""), -1);
    EXPECT_EQ(frame[0], nameless);

    frame.appendSymbol("y", type_t::boolType());
    // Index 1 because the nameless symbol already holds slot 0.
    EXPECT_EQ(frame.indexOf("y"), 1);
    EXPECT_EQ(frame.indexOf("x"), -1);
}

TEST(Frame, DuplicateNameDenotesTheNewestSymbolAndKeepsTheOlder)
{
    frame_t frame = frame_t::makeFrame();
    symbol_t first = frame.appendSymbol("x", type_t::intType());
    symbol_t second = frame.appendSymbol("x", type_t::clockType());

    EXPECT_EQ(frame.getSize(), 2);
    // Of two symbols with one name, indexOf answers the newest (slot 1); the older one stays at
    // slot 0 and remains a distinct symbol.
    EXPECT_EQ(frame.indexOf("x"), 1);
    EXPECT_EQ(frame[0], first);
    EXPECT_NE(first, second);

    symbol_t found;
    ASSERT_TRUE(frame.lookup("x", found));
    EXPECT_EQ(found, second);
}

TEST(Frame, LookupSearchesEnclosingFramesAndTheInnermostWins)
{
    frame_t outer = frame_t::makeFrame();
    symbol_t outerX = outer.appendSymbol("x", type_t::intType());
    // The middle frame is empty, so lookup from inner must pass through it to reach outer.
    frame_t middle = frame_t::makeFrame(outer);
    frame_t inner = frame_t::makeFrame(middle);

    symbol_t found;
    ASSERT_TRUE(inner.lookup("x", found));
    EXPECT_EQ(found, outerX);
    // Unlike lookup, indexOf never consults the parent frames.
    EXPECT_EQ(inner.indexOf("x"), -1);

    symbol_t innerX = inner.appendSymbol("x", type_t::boolType());
    ASSERT_TRUE(inner.lookup("x", found));
    EXPECT_EQ(found, innerX);
    // Lookup only goes outward, so middle does not see the symbol added to inner.
    ASSERT_TRUE(middle.lookup("x", found));
    EXPECT_EQ(found, outerX);

    // An unknown name leaves the out-parameter alone.
    symbol_t untouched = innerX;
    EXPECT_FALSE(inner.lookup("nowhere", untouched));
    EXPECT_EQ(untouched, innerX);
}

TEST(Frame, ParentOfAnOutermostFrameThrows)
{
    frame_t outer = frame_t::makeFrame();
    frame_t inner = frame_t::makeFrame(outer);

    EXPECT_FALSE(outer.hasParent());
    // parent() throws NoParentException instead of answering an empty frame, so callers test
    // hasParent first.
    EXPECT_THROW(outer.parent(), NoParentException);
    EXPECT_TRUE(inner.hasParent());
    EXPECT_EQ(inner.parent(), outer);
}

TEST(Frame, AppendAllSharesTheSymbolsOfTheOtherFrame)
{
    frame_t parameters = frame_t::makeFrame();
    symbol_t a = parameters.appendSymbol("a", type_t::intType());
    symbol_t b = parameters.appendSymbol("b", type_t::intType());

    frame_t frame = frame_t::makeFrame();
    frame.appendSymbol("z", type_t::intType());
    // appendAll appends the other frame's own symbol nodes after the existing ones, so "a" and "b"
    // land at slots 1 and 2 behind "z".
    frame.appendAll(parameters);

    EXPECT_EQ(frame.getSize(), 3);
    EXPECT_EQ(frame.indexOf("a"), 1);
    EXPECT_EQ(frame.indexOf("b"), 2);
    EXPECT_EQ(frame[1], a);
    EXPECT_EQ(frame[2], b);
    // The shared symbols still report the frame they were declared in, not the frame they were
    // appended to.
    EXPECT_EQ(a.getFrame(), parameters);
    EXPECT_NE(a.getFrame(), frame);
}

TEST(Frame, AppendAllOfItselfAppendsEachSymbolOnce)
{
    frame_t frame = frame_t::makeFrame();
    frame.appendSymbol("a", type_t::intType());
    frame.appendSymbol("b", type_t::intType());

    // Appending a frame to itself takes only the two symbols present at the start, so the size
    // goes from 2 to 4 rather than growing without end; slots 2 and 3 hold the same nodes as slots
    // 0 and 1, and indexOf("b") answers the newest, 3.
    frame.appendAll(frame);

    EXPECT_EQ(frame.getSize(), 4);
    EXPECT_EQ(frame[2], frame[0]);
    EXPECT_EQ(frame.indexOf("b"), 3);
}

TEST(Symbol, FieldsAreReadAndReplaced)
{
    frame_t frame = frame_t::makeFrame();
    int record = 0;
    // The third argument is a user-data pointer that the symbol stores and hands back unchanged.
    symbol_t symbol = frame.appendSymbol("x", type_t::intType(), &record);

    EXPECT_FALSE(symbol.empty());
    // A default-constructed symbol is an empty handle with no node.
    EXPECT_TRUE(symbol_t().empty());
    EXPECT_EQ(symbol.getName(), "x");
    EXPECT_EQ(symbol.getType(), type_t::intType());
    EXPECT_EQ(symbol.getUserData(), &record);
    EXPECT_EQ(symbol.getFrame(), frame);

    symbol.setType(type_t::clockType());
    symbol.setUserData(nullptr);
    // Every handle shares the one node.
    EXPECT_EQ(frame[0].getType(), type_t::clockType());
    EXPECT_EQ(frame[0].getUserData(), nullptr);
}

TEST(Symbol, OrderedContainersIterateInDeclarationOrder)
{
    frame_t frame = frame_t::makeFrame();
    std::vector<symbol_t> declared;
    for (int i = 0; i < 40; ++i)
        declared.push_back(frame.appendSymbol(std::to_string(i), type_t::intType()));

    // The set is filled in reverse, yet it yields declaration order. With names "0" to "39",
    // ordering by name text would put "10" before "2", so < does not compare names.
    std::set<symbol_t> symbols(declared.rbegin(), declared.rend());
    EXPECT_EQ(std::vector<symbol_t>(symbols.begin(), symbols.end()), declared);
}

TEST(Symbol, ComparingWithAnEmptyHandleIsFalseBothWays)
{
    frame_t frame = frame_t::makeFrame();
    symbol_t x = frame.appendSymbol("x", type_t::intType());
    symbol_t none;

    // An empty handle is neither less nor greater than any symbol, itself included, so under < it
    // is equivalent to every symbol; == and != still tell it apart from a real one.
    EXPECT_FALSE(none < x);
    EXPECT_FALSE(x < none);
    EXPECT_FALSE(none < none);
    EXPECT_EQ(none, symbol_t());
    EXPECT_NE(none, x);
}

TEST(Handles, SelfAssignmentKeepsTheNodeAlive)
{
    frame_t frame = frame_t::makeFrame();
    symbol_t symbol = frame.appendSymbol("x", type_t::intType());
    // Resetting the frame leaves the symbol handle as the last holder of its node.
    frame = frame_t();  // the symbol is now the only owner of its node

    symbol_t& alias = symbol;
    // Self-assignment must not release the node before taking it again; reading the name
    // afterwards shows the node is still alive.
    symbol = alias;
    EXPECT_EQ(symbol.getName(), "x");

    frame_t other = frame_t::makeFrame();
    frame_t& same = other;
    other = same;
    EXPECT_EQ(other.getSize(), 0);

    // setPrefix answers a new type, which is then assigned to itself below.
    type_t type = type_t::intType().setPrefix(true, type_t::CONSTANT);
    type_t& sameType = type;
    type = sameType;
    EXPECT_TRUE(type.hasPrefix(type_t::CONSTANT));
}

TEST(Handles, MovedFromHandlesAreEmpty)
{
    frame_t frame = frame_t::makeFrame();
    frame_t moved = std::move(frame);
    EXPECT_TRUE(frame.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.getSize(), 0);

    symbol_t symbol = moved.appendSymbol("x", type_t::intType());
    symbol_t target;
    // Move assignment empties the source handle, as move construction does for the frame above.
    target = std::move(symbol);
    EXPECT_TRUE(symbol.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.getName(), "x");
}

} // namespace
