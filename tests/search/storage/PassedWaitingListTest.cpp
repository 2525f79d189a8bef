/*
 * Tests of passed-waiting lists, which pair a set of stored states with an order for handing
 * waiting ones out. Put answers whether a state is new and queues it; get hands out a reference
 * that the caller retrieves into a blank state and then releases. The fixture's helpers make these
 * calls in a search's order: configure, start and clear, then put and get. Each reference is
 * released with discard set when its state's store flag is 0. Further tests check the queue and
 * priority orders and the factories on their own.
 */
#include "StorageFixture.h"

#include "search/storage/BitStateHashingPassedWaitingList.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/storage/PriorityOrder.h"
#include "search/storage/QueueOrder.h"
#include "search/storage/SimplePassedWaitingList.h"
#include "search/storage/StateOrderFactories.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using List = std::unique_ptr<PassedWaitingList>;

// Priority functions over the first integer a: with minusA the largest a comes out first, with
// plainA the smallest.
int minusA(const GlobalState* s) { return -s->getIntegers()->values()[0]; }
int plainA(const GlobalState* s) { return s->getIntegers()->values()[0]; }

class PassedWaitingListTest : public StorageFixture {
protected:
    // Configured, started and cleared as the search does it.
    List ready(PassedWaitingList* list, int bits = 4096)
    {
        configure(*list);
        list->setProperty(option::PASSEDSIZE, &bits);
        list->setProperty(option::PRIORITYFUNCTION, reinterpret_cast<void*>(&minusA));
        list->start();
        // Clear follows start, in the order the search uses, so each list begins empty.
        list->clear();
        return List(list);
    }

    // The next waiting state, released with discard = not its store flag;
    // null when none is left.
    GlobalState* next(PassedWaitingList& list)
    {
        GlobalStateReference* ref = nullptr;
        if (!list.get(&ref))
            return nullptr;
        GlobalState* s = blank();
        ref->retrieve(s);
        // A store flag of 0 asks the list to discard the state, so a later put of it is new again.
        ref->release(!s->getStoreFlag());
        return s;
    }

    // Searches the graph 0 -> 1, 2; 1 -> 3; 2 -> 3, 4 (states told apart
    // by a) and answers the order in which the states come out.
    std::vector<int> explore(PassedWaitingList& list)
    {
        // State 3 is reached from both 1 and 2; its second put is not new, so it comes out once.
        const std::map<int, std::vector<int>> edges = {{0, {1, 2}}, {1, {3}}, {2, {3, 4}}};
        std::vector<int> order;
        list.put(zoned(0, 1, 1));
        while (GlobalState* s = next(list)) {
            int a = s->getVariables()[0];
            order.push_back(a);
            if (auto out = edges.find(a); out != edges.end())
                for (int successor : out->second)
                    list.put(zoned(successor, 1, 1));
        }
        return order;
    }

    static size_t bytesInUse(PassedWaitingList& list)
    {
        // Both casts throw std::bad_cast unless the list is a simple list over a DBMStateSet.
        auto& simple = dynamic_cast<SimplePassedWaitingList<const void*>&>(list);
        return dynamic_cast<DBMStateSet&>(simple.set()).pool().bytesInUse();
    }
};

TEST_F(PassedWaitingListTest, TheOrderDecidesHowTheGraphIsSearched)
{
    const std::vector<int> breadthFirst = {0, 1, 2, 3, 4};
    // Depth first: 0 pushes 1 and 2, 2 comes out and pushes 3 and 4, then 4, 3 and 1 follow, and
    // 1's successor 3 is already passed.
    const std::vector<int> depthFirst = {0, 2, 4, 3, 1};
    struct Case {
        const char* name;
        std::function<PassedWaitingList*(int)> make;
    };
    // The first factory argument picks the order (0 breadth first, 1 depth first, 2 by priority);
    // the second picks what the case name says.
    const Case lists[] = {
        {"zones", [](int order) { return createSimplePassedWaitingList(order, 0); }},
        {"hulls", [](int order) { return createSimplePassedWaitingList(order, 1); }},
        {"bits", [](int order) { return createBitStateHashingPassedWaitingList(order); }},
    };
    for (const Case& c : lists) {
        EXPECT_EQ(explore(*ready(c.make(0))), breadthFirst) << c.name;
        EXPECT_EQ(explore(*ready(c.make(1))), depthFirst) << c.name;
        // Priority -a: the largest a first.
        EXPECT_EQ(explore(*ready(c.make(2))), depthFirst) << c.name;
    }
}

TEST_F(PassedWaitingListTest, ALargerStateTakesOverTheWaitingKey)
{
    List list = ready(createSimplePassedWaitingList(0, 0));
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    // The zone of (1,5,5) covers that of (1,2,2), so it is new and takes over the waiting entry
    // instead of adding one; the size stays 1.
    EXPECT_TRUE(list->put(zoned(1, 5, 5)));
    EXPECT_FALSE(list->put(zoned(1, 4, 4)));
    EXPECT_EQ(list->size(), 1);
    GlobalState* s = next(*list);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->equals(zoned(1, 5, 5)));
    EXPECT_EQ(next(*list), nullptr);
    EXPECT_FALSE(list->put(zoned(1, 5, 5)));  // explored and kept
}

TEST_F(PassedWaitingListTest, StaleKeysCountUntilGetSkipsThemAndNoneStaysLocked)
{
    List list = ready(createSimplePassedWaitingList(1, 0));
    ASSERT_TRUE(list->put(zoned(1, 1, 3)));
    // Neither zone includes the other, so both are new and wait under keys of their own.
    ASSERT_TRUE(list->put(zoned(1, 3, 1)));
    // Covers both: one key now reaches it, the other is stale.
    ASSERT_TRUE(list->put(zoned(1, 3, 3)));
    // The stale key still counts in size until get meets it.
    EXPECT_EQ(list->size(), 2);
    GlobalState* s = next(*list);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->equals(zoned(1, 3, 3)));
    EXPECT_EQ(list->size(), 1);
    // Get skips the stale key and finds nothing else, which empties the list.
    EXPECT_EQ(next(*list), nullptr);
    EXPECT_EQ(list->size(), 0);
    // Clearing frees every entry that no key holds: all of them.
    list->clear();
    EXPECT_EQ(bytesInUse(*list), 0u);
}

TEST_F(PassedWaitingListTest, ADiscardedStateIsNewAgain)
{
    List list = ready(createSimplePassedWaitingList(0, 0));
    GlobalState* transient = zoned(1, 2, 2);
    // Store flag 0 marks the state to be dropped once it is taken out of the list.
    transient->setStoreFlag(0);
    ASSERT_TRUE(list->put(transient));
    ASSERT_TRUE(list->put(zoned(2, 2, 2)));
    ASSERT_NE(next(*list), nullptr);  // store flag 0: discarded
    ASSERT_NE(next(*list), nullptr);
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    // The stored state (2,2,2) stays passed, unlike the discarded one.
    EXPECT_FALSE(list->put(zoned(2, 2, 2)));
}

TEST_F(PassedWaitingListTest, TheBitStateListSkipsWhatItsBitsRemember)
{
    List list = ready(createBitStateHashingPassedWaitingList(0));
    ASSERT_TRUE(list->put(zoned(1, 2, 2)));
    ASSERT_NE(next(*list), nullptr);
    // The stored copy is gone: the state is new again, but get skips it.
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    // The new copy waits, but its bits were set when the first copy was explored.
    EXPECT_EQ(list->size(), 1);
    EXPECT_EQ(next(*list), nullptr);
    EXPECT_EQ(list->size(), 0);
    // The skipped copy stays in the set and covers equal and smaller
    // states; a larger zone replaces it and hashes elsewhere.
    EXPECT_FALSE(list->put(zoned(1, 1, 2)));
    EXPECT_TRUE(list->put(zoned(1, 3, 3)));
    EXPECT_NE(next(*list), nullptr);
    // The bit-state list offers no enumeration.
    EXPECT_EQ(list->enumerate(), nullptr);
}

TEST_F(PassedWaitingListTest, OneBitForAllSkipsStatesNeverExplored)
{
    List list = ready(createBitStateHashingPassedWaitingList(0), 1);
    ASSERT_TRUE(list->put(zoned(1, 2, 2)));
    ASSERT_NE(next(*list), nullptr);
    // The single bit was set when (1,2,2) was explored, so this state is queued as new but skipped
    // by get.
    EXPECT_TRUE(list->put(zoned(7, 9, 9)));
    EXPECT_EQ(next(*list), nullptr);
}

TEST_F(PassedWaitingListTest, WithoutBitsTheBitStateListNeverSkips)
{
    // Set up like ready but without PASSEDSIZE or a priority function.
    List list(createBitStateHashingPassedWaitingList(0));
    configure(*list);
    list->start();
    list->clear();
    ASSERT_TRUE(list->put(zoned(1, 2, 2)));
    ASSERT_NE(next(*list), nullptr);
    EXPECT_TRUE(list->put(zoned(1, 2, 2)));
    EXPECT_NE(next(*list), nullptr);
    // Nothing is skipped, so the graph comes out breadth first, as it does with the other lists.
    EXPECT_EQ(explore(*list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(PassedWaitingListTest, TheEnumerationHandsOutEveryStoredState)
{
    for (int kind : {0, 1}) {
        List list = ready(createSimplePassedWaitingList(0, kind));
        explore(*list);
        GlobalState* transient = zoned(9, 1, 1);
        transient->setStoreFlag(0);
        // A discarded state on top of the explored graph, so the enumeration has to leave 9 out.
        list->put(transient);
        ASSERT_NE(next(*list), nullptr);

        std::unique_ptr<pipeline::Source<GlobalStateReference*>> states(list->enumerate());
        ASSERT_NE(states, nullptr);
        std::multiset<int> seen;
        GlobalStateReference* ref = nullptr;
        while (states->get(&ref)) {
            GlobalState* s = blank();
            ref->retrieve(s);
            // Releasing enumerated references with discard set still leaves the states passed, as
            // the put of 3 below checks.
            ref->release(true);
            seen.insert(s->getVariables()[0]);
        }
        EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3, 4})) << kind;
        EXPECT_FALSE(list->put(zoned(3, 1, 1)));
    }
}

TEST(StateOrderTest, AQueueKeepsItsOrderAcrossWrapAndGrowth)
{
    QueueOrder<int> queue;
    std::vector<int> out;
    int next = 0;
    // Each round pushes 30 more keys than the last and pops 40, so the queue both grows and wraps;
    // 550 keys in all, with 350 left for the final drain.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 50 + 30 * round; ++i)
            queue.push(nullptr, next++);
        for (int i = 0; i < 40; ++i) {
            int key = -1;
            ASSERT_TRUE(queue.pop(&key));
            out.push_back(key);
        }
    }
    int key = -1;
    while (queue.pop(&key))
        out.push_back(key);
    ASSERT_EQ(int(out.size()), next);
    for (int i = 0; i < next; ++i)
        ASSERT_EQ(out[size_t(i)], i);
    EXPECT_EQ(queue.size(), 0);
}

class PriorityOrderTest : public StorageFixture {};

TEST_F(PriorityOrderTest, TheSmallestPriorityFirstTheNewestFirstWithinOne)
{
    PriorityOrder<int> order;
    order.setProperty(option::PRIORITYFUNCTION, reinterpret_cast<void*>(&plainA));
    // Priorities of keys 0 to 4: the two 2s come out newest first (3, then 1), then the two 5s (2,
    // then 0), then the 9 (4).
    const int priorities[] = {5, 2, 5, 2, 9};
    for (int key = 0; key < 5; ++key)
        order.push(zoned(priorities[key], 1, 1), key);
    EXPECT_EQ(order.size(), 5);
    std::vector<int> out;
    int key = -1;
    while (order.pop(&key))
        out.push_back(key);
    EXPECT_EQ(out, (std::vector<int>{3, 1, 2, 0, 4}));
    EXPECT_EQ(order.size(), 0);
}

TEST(StateOrderFactoryTest, UnknownOrdersAndKindsMakeNothing)
{
    // Order 3, pair order -1, kind 2 and bit-state order 7 are outside what the factories accept,
    // so each returns null.
    EXPECT_EQ(std::unique_ptr<StateOrder<const void*>>(createStateOrder(3)), nullptr);
    EXPECT_EQ(std::unique_ptr<StateOrder<BitKey>>(createPairStateOrder(-1)), nullptr);
    EXPECT_EQ(List(createSimplePassedWaitingList(3, 0)), nullptr);
    EXPECT_EQ(List(createSimplePassedWaitingList(0, 2)), nullptr);
    EXPECT_EQ(List(createBitStateHashingPassedWaitingList(7)), nullptr);
    std::unique_ptr<StateOrder<const void*>> stack(createStateOrder(1));
    // The clone is independent: pushes on it leave the original empty, and as a stack it pops the
    // last key pushed first.
    std::unique_ptr<StateOrder<const void*>> copy(stack->clone());
    int a = 0;
    int b = 0;
    copy->push(nullptr, &a);
    copy->push(nullptr, &b);
    const void* key = nullptr;
    ASSERT_TRUE(copy->pop(&key));
    EXPECT_EQ(key, &b);
    EXPECT_EQ(stack->size(), 0);
}

} // namespace
