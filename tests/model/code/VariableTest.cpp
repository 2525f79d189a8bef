/*
 * Exercises each kind of variable: integer and meta variables backed by rows of the static
 * VariableInfo tables, clocks backed by ClockInfo, constants, locations, and static storage that
 * keeps its own value and bounds. Each test registers the rows it needs, builds Variables through
 * a VariableTable and reads or writes them against a FakeState whose vectors the test sets
 * directly. Later tests cover name lookup through parent links, child lists, array cells, and the
 * table's numbering, index collection and printing. Because the row tables are static and shared
 * by every test, the fixture empties them around each test.
 */
#include "model/code/VariableTable.h"

#include "tests/model/FakeState.h"
#include "base/Exceptions.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/tables/VariableInfo.h"
#include "parser/parsed/type.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>

namespace {

using VEKT::frame_t;
using VEKT::symbol_t;

class VariableTest : public ::testing::Test {
protected:
    // The info tables are static, so rows left by one test would shift the row numbers and bounds
    // seen by the next; clearing on both sides makes each test start empty.
    void SetUp() override { clearTables(); }
    void TearDown() override { clearTables(); }

    static void clearTables()
    {
        ClockInfo::clear();
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
    }

    // Every symbol goes into the one fixture frame with a default type; the tests use symbols only
    // as names and lookup keys.
    symbol_t declare(const std::string& name) { return frame.appendSymbol(name, VEKT::type_t()); }

    frame_t frame = frame_t::makeFrame();
    VariableTable table;
    FakeState state;
};

// Runs the action and returns the message of an Error it throws. An exception of any other type
// passes through, and a normal return yields a marker text that no expected message matches, so
// the comparison fails visibly.
template <class Error>
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST_F(VariableTest, IntegerAndMetaWritesStayWithinTheirRows)
{
    // x takes the range 0 to 3, b 0 to 1 and meta m -2 to 2; the last argument to addRegular and
    // addMeta below is the row number, matching the order the rows are added here.
    VariableInfo::integers().addVariable("x", 0, 3, 0);
    VariableInfo::integers().addVariable("b", 0, 1, 0);
    VariableInfo::metas().addVariable("m", -2, 2, 0);
    // One slot per row, so x starts at its upper bound 3.
    state.integers = {3, 0};
    state.metas = {0};
    Variable* x = table.addRegular(nullptr, declare("x"), 0);
    Variable* b = table.addRegular(nullptr, declare("b"), 1);
    Variable* m = table.addMeta(nullptr, declare("m"), 0);

    // At its upper bound, an increment is refused and nothing is stored.
    EXPECT_FALSE(x->increment(state, 1));
    EXPECT_EQ(x->getValue(state), 3);
    // From 3, adding -3 lands on 0, the lower bound, so it is accepted and written to slot 0.
    EXPECT_TRUE(x->increment(state, -3));
    EXPECT_EQ(state.integers[0], 0);

    struct Case {
        Variable* variable;
        int value;
        bool stored;
    };
    // Each bound itself is accepted; one past either bound is refused.
    const Case cases[] = {
        {x, -1, false}, {x, 0, true}, {x, 3, true}, {x, 4, false},
        {b, 2, false}, {b, 1, true},
        {m, -3, false}, {m, -2, true}, {m, 3, false},
    };
    for (const Case& c : cases) {
        // A refused write must leave the earlier value, so the value read before each case is what
        // the check falls back to.
        int before = c.variable->getValue(state);
        EXPECT_EQ(c.variable->setValue(state, c.value), c.stored) << c.variable->getName() << " " << c.value;
        EXPECT_EQ(c.variable->getValue(state), c.stored ? c.value : before) << c.variable->getName();
    }
    // The last meta case, 3, is refused, leaving the -2 written by the case before.
    EXPECT_EQ(state.metas[0], -2);
    EXPECT_EQ(m->getName(), "m");
}

TEST_F(VariableTest, AVariableWithoutRowRefusesWrites)
{
    state.integers = {0};
    state.metas = {0};
    Variable* x = table.addRegular(nullptr, declare("x"), 0);
    Variable* m = table.addMeta(nullptr, declare("m"), 0);
    // Both kinds look up their row on each write, and with no row registered the lookup throws a
    // RuntimeError with the same message.
    for (Variable* variable : {x, m})
        EXPECT_EQ(messageOf<RuntimeError>([&] { variable->setValue(state, 0); }),
                  "Index out of range in VariableInfo.");

    // Nothing was kept from the failed lookup: the row, once there, bounds the write.
    VariableInfo::integers().addVariable("x", 0, 1, 0);
    // x's row now bounds it to 0 and 1: 2 is refused, 1 accepted.
    EXPECT_FALSE(x->setValue(state, 2));
    EXPECT_TRUE(x->setValue(state, 1));
}

TEST_F(VariableTest, ClocksTakeOnlyValuesAZoneBoundHolds)
{
    // The reference clock t(0) takes clock row 0, so x, registered next, is clock 1, the index
    // passed to addClock.
    ClockInfo::addClock("t(0)");
    ClockInfo::addClock("x");
    Variable* x = table.addClock(nullptr, declare("x"), 1);
    EXPECT_EQ(x->getValue(state), 1); // the clock's index, not a time
    EXPECT_EQ(x->getName(), "x");

    // A value beyond the zone range is a limit of the zones, not a false
    // assignment.
    enum Outcome { Reset, Refused, Beyond };
    struct Case {
        int value;
        Outcome outcome;
    };
    // Values from 0 up to 1073741822 reset the clock, a negative value is refused without a throw,
    // and from 1073741823 up the write throws ClockBoundOutOfRange.
    const Case cases[] = {{0, Reset}, {-1, Refused}, {1073741822, Reset}, {1073741823, Beyond}, {INT_MAX, Beyond}};
    for (const Case& c : cases) {
        // Resets are logged per write, so the log is emptied before each case.
        state.resets.clear();
        const bool reset = c.outcome == Reset;
        if (c.outcome == Beyond)
            EXPECT_THROW(x->setValue(state, c.value), ClockBoundOutOfRange) << c.value;
        else
            EXPECT_EQ(x->setValue(state, c.value), reset) << c.value;
        using Resets = std::vector<std::pair<int, int>>;
        Resets expected;
        // A successful write logs one pair of clock index and value; refused or thrown writes log
        // none.
        if (reset)
            expected.emplace_back(1, c.value);
        EXPECT_EQ(state.resets, expected) << c.value;
    }
}

TEST_F(VariableTest, KindsWithoutAWriteThrow)
{
    ControlState here(0, nullptr, 0, "P.here", false, false);
    ControlState there(1, nullptr, 1, "P.there", false, false);
    // A Variable of the base kind has neither a read nor a write, so both throw Bug.
    Variable plain(declare("plain"));
    Variable* constant = table.addConstant(nullptr, declare("N"), 5);
    // The location variable is tied to here: it reads 1 while here is the current location in
    // state.locations and 0 once there replaces it, and it takes the control state's name.
    Variable* location = table.addLocation(nullptr, symbol_t(), 0, &here);
    state.locations = {&here};

    EXPECT_EQ(constant->getValue(state), 5);
    EXPECT_EQ(location->getValue(state), 1);
    state.locations = {&there};
    EXPECT_EQ(location->getValue(state), 0);
    EXPECT_EQ(location->getName(), "P.here");

    const char* const noSet = "Variable::setValue() should never be called.";
    EXPECT_EQ(messageOf<Bug>([&] { plain.getValue(state); }), "Variable::getValue() should never be called.");
    EXPECT_EQ(messageOf<Bug>([&] { plain.setValue(state, 0); }), noSet);
    EXPECT_EQ(messageOf<Bug>([&] { constant->setValue(state, 5); }), noSet);
    // Incrementing a location fails with the setValue message, so increment goes through the same
    // refused write.
    EXPECT_EQ(messageOf<Bug>([&] { location->increment(state, 1); }), noSet);
}

TEST_F(VariableTest, StaticStorageStartsAtZeroAndWrapsOnIncrement)
{
    // Static storage reads 0 before any write; its bounds 1 to 9 apply to writes, so 10 is
    // refused.
    Variable* local = table.addStatic(nullptr, declare("i"), "f.i", 1, 9);
    EXPECT_EQ(local->getValue(state), 0);
    EXPECT_EQ(local->getName(), "f.i");
    EXPECT_FALSE(local->setValue(state, 10));
    EXPECT_TRUE(local->setValue(state, 9));
    EXPECT_EQ(local->getValue(state), 9);

    // With the full int range as bounds, increment wraps: INT_MAX + 1 reads back as INT_MIN and
    // INT_MIN - 1 as INT_MAX, and both are reported as accepted.
    Variable* any = table.addStatic(nullptr, symbol_t(), "", INT_MIN, INT_MAX);
    ASSERT_TRUE(any->setValue(state, INT_MAX));
    EXPECT_TRUE(any->increment(state, 1));
    EXPECT_EQ(any->getValue(state), INT_MIN);
    EXPECT_TRUE(any->increment(state, -1));
    EXPECT_EQ(any->getValue(state), INT_MAX);
}

TEST_F(VariableTest, NamesResolveFromTheInnermostScopeOutwards)
{
    symbol_t n = declare("n");
    symbol_t f = declare("f");
    symbol_t g = declare("g");
    symbol_t local = declare("local");
    // Scope tree: the unnamed root holds n and f, f holds block g, and g holds local.
    Variable* root = table.addConstant(nullptr, symbol_t(), 0);
    Variable* global = table.addStatic(root, n, "n", 0, 1);
    Variable* function = table.addConstant(root, f, 100);
    Variable* block = table.addConstant(function, g, 0);
    Variable* inner = table.addStatic(block, local, "local", 0, 1);

    // find walks upward through parents: inner reaches global n at root level until block gains
    // its own n, which then hides it from inner but not from function, whose chain never passes
    // block; root cannot see local, which sits below it.
    EXPECT_EQ(inner->find(n), global);
    EXPECT_EQ(block->find(n), global);
    Variable* hiding = table.addStatic(block, n, "f.n", 0, 1);
    EXPECT_EQ(inner->find(n), hiding);
    EXPECT_EQ(function->find(n), global);
    EXPECT_EQ(root->find(local), nullptr);

    // Children keep insertion order, and findChild searches one level only, so root does not find
    // g under function.
    EXPECT_EQ(block->getChildCount(), 2);
    EXPECT_EQ(block->getChild(0), inner);
    EXPECT_EQ(block->getChild(1), hiding);
    EXPECT_EQ(hiding->getParent(), block);
    EXPECT_EQ(root->findChild(g), nullptr);
}

TEST_F(VariableTest, ChildrenOutsideTheListAreNull)
{
    Variable* array = table.addConstant(nullptr, declare("a"), 0);
    for (int k = 0; k < 3; ++k)
        table.addStatic(array, symbol_t(), "a[" + std::to_string(k) + "]", 0, 1);
    EXPECT_EQ(array->getChild(2)->getName(), "a[2]");
    // Indices outside the list, negative ones included, give null instead of failing.
    for (int n : {3, 5, -1, INT_MIN})
        EXPECT_EQ(array->getChild(n), nullptr) << n;
}

// Cells laid out in one block are entries and children like any other,
// and go with the table.
TEST_F(VariableTest, CellsOfAnArrayAreConsecutiveChildren)
{
    // g takes row 0, so the three cells from addCells follow it and first is the row of a[0]; the
    // writes below show the cell range is 0 to 4.
    VariableInfo::integers().addVariable("g", 0, 1, 0);
    const int first = VariableInfo::integers().addCells("a", 3, 0, 4, 0);
    Variable* root = table.addConstant(nullptr, symbol_t(), 0);
    Variable* array = table.addConstant(root, declare("a"), 0);
    // Entries so far: root 0, array 1; the cells take 2 to 4, so g is entry 5 and e, given zero
    // cells, is entry 6 with no children.
    table.addCells(array, 3, first);
    Variable* after = table.addRegular(root, declare("g"), 0);
    table.addCells(table.addConstant(root, declare("e"), 0), 0, first);

    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(array->getChildCount(), 3);
    EXPECT_EQ(after->getTableIndex(), 5);
    EXPECT_EQ(table[6]->getChildCount(), 0);
    for (int k = 0; k < 3; ++k) {
        Variable* cell = array->getChild(k);
        ASSERT_EQ(cell, table[2 + k]);
        EXPECT_EQ(cell->getTableIndex(), 2 + k);
        EXPECT_EQ(cell->getParent(), array);
        EXPECT_EQ(cell->getName(), "a[" + std::to_string(k) + "]");
        // Each cell is a RegularVariable whose row runs on from first in step with k.
        EXPECT_EQ(static_cast<RegularVariable*>(cell)->getIndex(), first + k);
    }
    for (int n : {3, -1, INT_MIN})
        EXPECT_EQ(array->getChild(n), nullptr) << n;
    // The cells carry no symbol, so a lookup by the empty symbol finds the first cell.
    EXPECT_EQ(array->findChild(symbol_t()), array->getChild(0));
    EXPECT_EQ(root->getChild(1), after);

    // Four slots: g's row and the three cells.
    state.integers.assign(4, 0);
    Variable* cell = array->getChild(2);
    EXPECT_TRUE(cell->setValue(state, 4));
    EXPECT_FALSE(cell->setValue(state, 5));
    EXPECT_EQ(cell->getValue(state), 4);
    EXPECT_EQ(state.integers[size_t(first + 2)], 4);

    table.clear();
    EXPECT_EQ(table.size(), 0);
}

TEST_F(VariableTest, TheTableNumbersItsEntriesAndCollectsIndices)
{
    ClockInfo::addClock("t(0)");
    ClockInfo::addClock("x");
    ClockInfo::addClock("y");
    VariableInfo::integers().addVariable("i", 0, 7, 0);
    VariableInfo::integers().addVariable("j", 0, 7, 0);
    Variable* root = table.addConstant(nullptr, symbol_t(), 0);
    Variable* x = table.addClock(root, declare("x"), 1);
    Variable* i = table.addRegular(root, declare("i"), 0);
    Variable* y = table.addClock(root, declare("y"), 2);
    Variable* j = table.addRegular(root, declare("j"), 1);
    Variable* k = table.addStatic(root, declare("k"), "k", 0, 1);
    // Entries are numbered in insertion order whatever their kind: root 0, x 1, i 2, y 3, j 4, k
    // 5.
    ASSERT_EQ(table.size(), 6);
    EXPECT_EQ(table[3], y);
    EXPECT_EQ(y->getTableIndex(), 3);

    // Each collector keeps only its own kind: the clocks give clock rows 1 and 2, the regular
    // variables integer rows 0 and 1, and static k adds nothing.
    EXPECT_EQ(VariableTable::getClockIndices({x, i, y}), (std::set<int>{1, 2}));
    EXPECT_EQ(VariableTable::getRegularIndices({j, x, k, i}), (std::set<int>{0, 1}));

    std::ostringstream out;
    table.print(out);
    // One line per entry as index, colon and name; the unnamed constant root prints as const with
    // its value.
    EXPECT_EQ(out.str(), "0: const  = 0\n1: x\n2: i\n3: y\n4: j\n5: k\n");
    std::ostringstream names;
    VariableTable::printVariables(names, {k, x, i});
    // Names come out in table order, each followed by a space, whatever order they are passed in.
    EXPECT_EQ(names.str(), "x i k ");

    table.clear();
    EXPECT_EQ(table.size(), 0);
    // After clear, numbering starts again from 0.
    EXPECT_EQ(table.addConstant(nullptr, symbol_t(), 0)->getTableIndex(), 0);
}

} // namespace
