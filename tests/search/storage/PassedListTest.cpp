/*
 * Tests of the passed lists on their own: put answers whether a state is new to the list, and
 * clear makes every state new again. The bit-state list keeps only a table of hashed bits sized by
 * PASSEDSIZE, so it can take a state never seen for one already explored. These tests pin down
 * when that table exists and when it is kept or rebuilt.
 */
#include "StorageFixture.h"

#include "search/storage/BitStatePassedList.h"
#include "search/storage/PassedListFactories.h"

#include <memory>

namespace {

class PassedListTest : public StorageFixture {
protected:
    // Configures and starts the list, then takes ownership of it.
    std::unique_ptr<PassedList> started(PassedList* list)
    {
        configure(*list);
        list->start();
        return std::unique_ptr<PassedList>(list);
    }
    std::unique_ptr<BitStatePassedList> bitState(int bits)
    {
        auto list = std::make_unique<BitStatePassedList>();
        list->setProperty(option::PASSEDSIZE, &bits);
        list->start();
        return list;
    }
};

TEST_F(PassedListTest, AStateIsNewOnlyTheFirstTime)
{
    for (auto factory : {createDBMPassedList, createConvexHullPassedList, createBitStatePassedList}) {
        auto list = started(factory());
        EXPECT_TRUE(list->put(zoned(1, 2, 3)));
        EXPECT_FALSE(list->put(zoned(1, 2, 3)));
        EXPECT_TRUE(list->put(zoned(2, 2, 3)));
        list->clear();
        EXPECT_TRUE(list->put(zoned(1, 2, 3)));
    }
}

TEST_F(PassedListTest, ASimpleListRecognisesInclusion)
{
    auto list = started(createDBMPassedList());
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    EXPECT_FALSE(list->put(zoned(1, 1, 2)));
    EXPECT_TRUE(list->put(zoned(1, 3, 2)));
    EXPECT_FALSE(list->put(zoned(1, 2, 2)));
}

TEST_F(PassedListTest, BitStateHashingTakesTheZoneIntoAccountAndMayAnswerMaybe)
{
    auto list = bitState(65536);
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    EXPECT_TRUE(list->put(zoned(1, 1, 2)));  // an included zone is another state
    // One bit for everything: a state never seen counts as explored.
    auto tiny = bitState(1);
    EXPECT_TRUE(tiny->put(zoned(1, 2, 2)));
    // With a single bit every state hashes to the same bit, so the second, different state is
    // reported as seen.
    EXPECT_FALSE(tiny->put(zoned(2, 5, 5)));
}

TEST_F(PassedListTest, ATableOfNoBitsTakesEveryStateAsNew)
{
    auto list = bitState(0);
    // Zero bits give no table at all; put then answers true every time, and clear still has to
    // work.
    EXPECT_FALSE(list->table().exists());
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    list->clear();
}

TEST_F(PassedListTest, ANewSizeDropsTheBitsTheSameSizeKeepsThem)
{
    auto list = bitState(1000);
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    int same = 1000;
    // Restarting with an unchanged size keeps the table, so the state stays seen.
    list->setProperty(option::PASSEDSIZE, &same);
    list->start();
    EXPECT_FALSE(list->put(zoned(1, 2, 2)));
    int other = 2000;
    list->setProperty(option::PASSEDSIZE, &other);
    // A different size drops the table at once; start then builds a new one of 2000 bits in which
    // nothing is set.
    EXPECT_FALSE(list->table().exists());
    list->start();
    EXPECT_EQ(list->table().bitCount(), 2000u);
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
}

TEST_F(PassedListTest, ClearingAnUnstartedBitStateListDoesNothing)
{
    BitStatePassedList list;
    list.clear();
    EXPECT_FALSE(list.table().exists());
    // Before start the table already has its default size of 65536 bits but no storage.
    EXPECT_EQ(list.table().bitCount(), 65536u);
    list.start();
    EXPECT_TRUE(list.table().exists());
}

} // namespace
