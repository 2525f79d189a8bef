/*
 * Checks the static clock, channel and variable tables: numbering, lookup by name, refusal of
 * duplicates and bad positions, printing, and that clear hands back both the rows and their heap
 * storage. The tables are static, so the fixture empties all of them before and after each test
 * and no test sees rows left by another. Variable rows are found by name through an index that
 * must follow the rows, including runs of array cells added in one call. Each lookup is checked
 * against the position the add call returned.
 */
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"

#include "base/Exceptions.h"
#include "tests/Sanitized.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }

    // Clears every table the tests touch, and resets the time clock to -1 so no clock is marked as
    // the time clock.
    static void clearAll()
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
        ChannelInfo::clear();
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
    }
};

// Positions count from 0 in the order of addition; findClock answers -1 for a name never added.
TEST_F(TablesTest, ClocksAreNumberedInOrderOfAddition)
{
    EXPECT_EQ(ClockInfo::addClock("t(0)"), 0);
    EXPECT_EQ(ClockInfo::addClock("x"), 1);
    EXPECT_EQ(ClockInfo::addClock("y"), 2);
    ClockInfo::setTimeClock(ClockInfo::addClock("#tau"));
    EXPECT_EQ(ClockInfo::timeClock(), 3);
    EXPECT_EQ(ClockInfo::at(2).name, "y");
    EXPECT_EQ(ClockInfo::findClock("x"), 1);
    EXPECT_EQ(ClockInfo::findClock("z"), -1);

    std::ostringstream out;
    // Each printed line holds the position twice: as "#n" and again in parentheses after the name.
    ClockInfo::print(out);
    EXPECT_EQ(out.str(), "ClockInfo:\n  Clock #0  t(0) (0)\n  Clock #1  x (1)\n"
                         "  Clock #2  y (2)\n  Clock #3  #tau (3)\n");
}

// removeClock always throws Bug; its message is "NI: " followed by the function's signature.
TEST_F(TablesTest, RemovingAClockIsNotProvided)
{
    try {
        ClockInfo::removeClock(1);
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "NI: static void ClockInfo::removeClock(int)");
    }
}

TEST_F(TablesTest, VariablesRefuseDuplicatesAndUnknownPositions)
{
    auto& metas = VariableInfo::metas();
    // The first row of an empty table gets position 0, and a bound of 2147483647 (INT_MAX) is
    // stored and printed unchanged.
    EXPECT_EQ(metas.addVariable("#depth", 0, 2147483647, 0), 0);
    try {
        metas.addVariable("#depth", 0, 1, 0);
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Duplicate variables added to VariableInfo.");
    }
    // The refused duplicate added no row, so the size stays 1.
    EXPECT_EQ(metas.size(), 1);

    // Position -1 is below the table and 1 equals its size, so both are out of range.
    for (int position : {-1, 1}) {
        try {
            metas.getVariable(position);
            FAIL() << position;
        } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), "Index out of range in VariableInfo.");
        }
    }
    EXPECT_THROW(metas.getVariableByName("#passed mode"), RuntimeError);
    EXPECT_EQ(metas.getVariableByName("#depth").max, 2147483647);
    // integers and metas are separate tables; adding a meta row leaves integers empty.
    EXPECT_EQ(VariableInfo::integers().size(), 0);

    std::ostringstream out;
    metas.print(out);
    EXPECT_EQ(out.str(), "Variable #depth (0)\n  Domain: [0, 2147483647] = 0\n");
}

// The name index follows the rows: a refused duplicate keeps the first
// row's position, and clear frees every name.
TEST_F(TablesTest, VariableNamesAreFoundByPositionUntilCleared)
{
    auto& integers = VariableInfo::integers();
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(integers.addVariable("a[" + std::to_string(i) + "]", 0, 1, 0), i);
    // The refused "a[7]" must not move the index entry away from row 7.
    EXPECT_THROW(integers.addVariable("a[7]", 0, 1, 0), RuntimeError);
    EXPECT_EQ(integers.findVariable("a[7]"), 7);
    EXPECT_EQ(integers.findVariable("a[999]"), 999);
    EXPECT_EQ(integers.findVariable("a[1000]"), -1);

    integers.clear();
    EXPECT_EQ(integers.findVariable("a[7]"), -1);
    // After clear, numbering starts again at 0 and the name can be added again.
    EXPECT_EQ(integers.addVariable("a[7]", 0, 1, 0), 0);
    EXPECT_EQ(integers.findVariable("a[7]"), 0);
}

// What a row hands out for change holds no name, so no change can move a
// row away from the name it is found by.
template <class Row>
concept NamedRow = requires(Row row) { row.name; };
// Only the full entry carries a name, and getVariable hands out the nameless values part by
// reference.
static_assert(!NamedRow<VariableInfoValues&> && NamedRow<VariableInfoEntry>);
static_assert(std::is_same_v<decltype(VariableInfo::integers().getVariable(0)), VariableInfoValues&>);

// The cells of an array are one run of rows: named, found, iterated and
// refused as duplicates as rows added one by one would be.
TEST_F(TablesTest, CellRunsActAsRowsAddedOneByOne)
{
    auto& integers = VariableInfo::integers();
    EXPECT_EQ(integers.addVariable("g", 0, 5, 0), 0);
    // addCells answers the position of its first cell: a[0]..a[11] take 1..12, after g at 0.
    EXPECT_EQ(integers.addCells("a", 12, -3, 3, 0), 1);
    // Cell names nest, so this run makes a[2][0] and a[2][1] at 13 and 14, with no clash against
    // a[2].
    EXPECT_EQ(integers.addCells("a[2]", 2, 0, 1, 0), 13);
    // A run of zero cells adds nothing and answers the current size, 15, which "h" then takes.
    EXPECT_EQ(integers.addCells("b", 0, 0, 1, 0), 15);
    EXPECT_EQ(integers.addVariable("h", 1, 2, 0), 15);
    EXPECT_EQ(integers.size(), 16);

    struct Lookup {
        const char* name;
        int position;
    };
    // Only exact decimal subscripts inside the run are found: leading zeros, negatives, empty
    // brackets, the bare array name, indexes past the end and a subscript too large for an int all
    // miss.
    for (const Lookup& lookup : {Lookup{"g", 0}, Lookup{"a[0]", 1}, Lookup{"a[10]", 11}, Lookup{"a[11]", 12},
                                 Lookup{"a[12]", -1}, Lookup{"a[01]", -1}, Lookup{"a[-1]", -1}, Lookup{"a[]", -1},
                                 Lookup{"a", -1}, Lookup{"a[2][1]", 14}, Lookup{"a[2][2]", -1}, Lookup{"b[0]", -1},
                                 Lookup{"a[99999999999]", -1}, Lookup{"h", 15}})
        EXPECT_EQ(integers.findVariable(lookup.name), lookup.position) << lookup.name;

    std::string names;
    for (const VariableInfoEntry& row : integers.rows())
        names += row.name + "@" + std::to_string(row.index) + " ";
    EXPECT_EQ(names, "g@0 a[0]@1 a[1]@2 a[2]@3 a[3]@4 a[4]@5 a[5]@6 a[6]@7 a[7]@8 a[8]@9 a[9]@10 a[10]@11 "
                     "a[11]@12 a[2][0]@13 a[2][1]@14 h@15 ");
    EXPECT_EQ(integers.getName(11), "a[10]");
    EXPECT_THROW(integers.getName(16), RuntimeError);

    // Values change, the name stays the row's.
    VariableInfoValues& row = integers.getVariableByName("a[4]");
    // Setting min to 7 above max 3 is neither refused nor corrected; print shows it as "[7, 3]".
    row.min = 7;
    row.initialValue = 8;
    std::ostringstream out;
    integers.print(out);
    EXPECT_NE(out.str().find("Variable a[4] (5)\n  Domain: [7, 3] = 8\nVariable a[5] (6)\n"), std::string::npos);
    // Changing the values leaves the name index untouched: a[4] is still found at 5.
    EXPECT_EQ(integers.findVariable("a[4]"), 5);

    // Every clash adds nothing.
    EXPECT_THROW(integers.addCells("a", 1, 0, 1, 0), RuntimeError);
    EXPECT_THROW(integers.addVariable("a[3]", 0, 1, 0), RuntimeError);
    EXPECT_THROW(integers.addVariable("a[2][0]", 0, 1, 0), RuntimeError);
    // "c[5]" does not clash with a later run of 5 cells, which only names c[0]..c[4] at 17..21.
    EXPECT_EQ(integers.addVariable("c[5]", 0, 1, 0), 16);
    EXPECT_EQ(integers.addCells("c", 5, 0, 1, 0), 17);
    EXPECT_THROW(integers.addCells("c", 6, 0, 1, 0), RuntimeError);
    EXPECT_EQ(integers.addVariable("d[2]", 0, 1, 0), 22);
    // The clash on d[2] refuses the whole run, so d[0] is never added, as the lookup below
    // confirms.
    EXPECT_THROW(integers.addCells("d", 3, 0, 1, 0), RuntimeError);
    EXPECT_EQ(integers.addVariable("e[7]", 0, 1, 0), 23);
    EXPECT_THROW(integers.addCells("e", 100, 0, 1, 0), RuntimeError);
    // Rows 0..15, then c[5], c[0]..c[4], d[2] and e[7]: 24 in all.
    EXPECT_EQ(integers.size(), 24);
    EXPECT_EQ(integers.findVariable("d[0]"), -1);

    integers.clear();
    EXPECT_EQ(integers.findVariable("a[0]"), -1);
    EXPECT_EQ(integers.addCells("a", 2, 0, 1, 0), 0);
}

TEST_F(TablesTest, ChannelsStartAtOneAndCountUrgentOnes)
{
    // Channel ids start at 1, not 0.
    EXPECT_EQ(ChannelInfo::addChannel(false, false, "a", 0), 1);
    EXPECT_EQ(ChannelInfo::addChannel(true, true, "b", 0), 2);
    EXPECT_EQ(ChannelInfo::urgentCount(), 1);
    EXPECT_TRUE(ChannelInfo::byId(2).broadcast);

    std::ostringstream out;
    ChannelInfo::print(out);
    // The printed text ends with two spaces after the last entry.
    EXPECT_EQ(out.str(), "Number of channels: 2\n  a (false, 1)\n  b (true, 2)\n  ");

    ChannelInfo::clear();
    EXPECT_EQ(ChannelInfo::size(), 0);
    EXPECT_EQ(ChannelInfo::urgentCount(), 0);
}

// Bytes the allocator has handed out and not had back.
size_t heapInUse()
{
    // glibc's mallinfo2 reports bytes in use from the heap arenas (uordblks) and from blocks
    // mapped directly (hblkhd); the sum covers both.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A cleared table keeps none of the storage its rows took: a large model
// leaves nothing behind once it is gone or refused.
TEST_F(TablesTest, ClearingGivesTheStorageBack)
{
    // Under AddressSanitizer the counts do not reflect the table's own allocations.
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer's allocator keeps its own account";
    struct Table {
        const char* name;
        std::function<void()> fill;
        std::function<void()> clear;
    };
    const std::string longName(40, 'n');
    const Table tables[] = {
        {"integer cells", [] { VariableInfo::integers().addCells("a", 1 << 20, 0, 1, 0); },
         [] { VariableInfo::integers().clear(); }},
        {"meta rows",
         [&] {
             // 20000 names of over 40 characters take well over the 1 MiB the fill check requires.
             for (int k = 0; k < 20000; ++k)
                 VariableInfo::metas().addVariable(longName + std::to_string(k), 0, 1, 0);
         },
         [] { VariableInfo::metas().clear(); }},
        {"clocks",
         [&] {
             for (int k = 0; k < 20000; ++k)
                 ClockInfo::addClock(longName + std::to_string(k));
         },
         [] { ClockInfo::clear(); }},
        {"channels",
         [&] {
             for (int k = 0; k < 20000; ++k)
                 ChannelInfo::addChannel(false, false, longName + std::to_string(k), 0);
         },
         [] { ChannelInfo::clear(); }},
    };
    for (const Table& table : tables) {
        const size_t before = heapInUse();
        table.fill();
        // Each fill must grow the heap by more than 1 MiB (1 << 20 = 1048576 bytes) for the later
        // drop to mean anything.
        ASSERT_GT(heapInUse(), before + (1 << 20)) << table.name;
        table.clear();
        // After clear, at most 16 KiB (16 << 10 = 16384 bytes) may remain above the level before
        // the fill.
        EXPECT_LT(heapInUse(), before + (16 << 10)) << table.name;
    }
}

} // namespace
