#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }

    static void clearAll()
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
        ChannelInfo::clear();
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
    }
};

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
    ClockInfo::print(out);
    EXPECT_EQ(out.str(), "ClockInfo:\n  Clock #0  t(0) (0)\n  Clock #1  x (1)\n"
                         "  Clock #2  y (2)\n  Clock #3  #tau (3)\n");
}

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
    EXPECT_EQ(metas.addVariable("#depth", 0, 2147483647, 0), 0);
    try {
        metas.addVariable("#depth", 0, 1, 0);
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Duplicate variables added to VariableInfo.");
    }
    EXPECT_EQ(metas.size(), 1);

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
    EXPECT_THROW(integers.addVariable("a[7]", 0, 1, 0), RuntimeError);
    EXPECT_EQ(integers.findVariable("a[7]"), 7);
    EXPECT_EQ(integers.findVariable("a[999]"), 999);
    EXPECT_EQ(integers.findVariable("a[1000]"), -1);

    integers.clear();
    EXPECT_EQ(integers.findVariable("a[7]"), -1);
    EXPECT_EQ(integers.addVariable("a[7]", 0, 1, 0), 0);
    EXPECT_EQ(integers.getVariableByName("a[7]").index, 0);
}

TEST_F(TablesTest, ChannelsStartAtOneAndCountUrgentOnes)
{
    EXPECT_EQ(ChannelInfo::addChannel(false, false, "a", 0), 1);
    EXPECT_EQ(ChannelInfo::addChannel(true, true, "b", 0), 2);
    EXPECT_EQ(ChannelInfo::urgentCount(), 1);
    EXPECT_TRUE(ChannelInfo::byId(2).broadcast);

    std::ostringstream out;
    ChannelInfo::print(out);
    EXPECT_EQ(out.str(), "Number of channels: 2\n  a (false, 1)\n  b (true, 2)\n  ");

    ChannelInfo::clear();
    EXPECT_EQ(ChannelInfo::size(), 0);
    EXPECT_EQ(ChannelInfo::urgentCount(), 0);
}

} // namespace
