/*
 * Checks the DBM and convex-hull state sets, and the hash table beneath them, through small
 * hand-built states whose outcomes are traced by hand. The fixture builds states with zoned(a, x,
 * y), a discrete part a with upper bounds x and y on the two clocks, and with state() for fuller
 * states. Each test feeds a fresh set a sequence of insert, insertOnPath, leavePath, unlock,
 * remove and clear calls. It then checks insert's answer, size(), what retrieve rebuilds through a
 * key, and the pool's bytes in use. Keys handed out lock their entries, so tests unlock them once
 * done with them.
 */
#include "StorageFixture.h"

#include "search/storage/ConvexHullStateSet.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/StateHashTable.h"

#include <map>
#include <memory>
#include <set>

namespace {

using Key = const void*;
// insert's answers as plain numbers: covered by a stored entry, stored anew, or stored anew and
// locked under a handed-out key.
constexpr int COVERED = 0;
constexpr int NEW = 1;
// Three is the NEW bit together with the key bit, the answer a new keyed entry gives.
constexpr int KEYED = 3;

// Cost function that reads the first meta value, the depth the tests pass to state(), so a lower
// depth counts as cheaper.
int depthCost(const GlobalState* s) { return s->getMetas()->values()[0]; }

class StateSetTest : public StorageFixture {
protected:
    // A configured exact set; reduce chooses the REDUCE property, and the tests run with it both
    // on and off.
    std::unique_ptr<DBMStateSet> dbmSet(bool reduce = true)
    {
        auto set = std::make_unique<DBMStateSet>();
        configure(*set);
        set->setProperty(option::REDUCE, &reduce);
        return set;
    }
    std::unique_ptr<ConvexHullStateSet> hullSet()
    {
        auto set = std::make_unique<ConvexHullStateSet>();
        configure(*set);
        return set;
    }
    // The x and y upper bounds of a state's zone.
    static std::pair<dbm_bound_t, dbm_bound_t> uppers(const GlobalState* s)
    {
        // Clock 1 and clock 2 against the reference clock 0, so zoned(1, 3, 3) gives the pair
        // (le(3), le(3)).
        return {s->getZone()->bound(1, 0), s->getZone()->bound(2, 0)};
    }
    static dbm_bound_t le(int c) { return dbm_bound_weak(c); }
    // The bytes of the entry that holds the state alone.
    size_t bytesOfOne(GlobalState* s)
    {
        // Measured in a fresh set so the pool holds exactly one entry; tests compare pool sizes
        // against this value to show forwarded or dropped entries were freed.
        auto set = dbmSet();
        set->insert(s, false, nullptr, false);
        return set->pool().bytesInUse();
    }
};

TEST_F(StateSetTest, TheSameStateTwiceIsCoveredTheSecondTime)
{
    std::unique_ptr<AbstractStateSet> sets[] = {dbmSet(), dbmSet(false), hullSet()};
    for (auto& set : sets) {
        Key first = nullptr;
        Key second = nullptr;
        EXPECT_EQ(set->insert(zoned(1, 2, 3), true, &first, false), KEYED);
        // The second key stays null because a covered insert stores nothing and hands out no key.
        EXPECT_EQ(set->insert(zoned(1, 2, 3), true, &second, false), COVERED);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(set->size(), 1u);
        // Releases the lock the first key holds before the set is destroyed.
        set->unlock(first);
    }
}

TEST_F(StateSetTest, RetrieveGivesBackEveryPartOfTheState)
{
    // Odd and even process counts fill the 16-bit location words
    // differently; a cost word shifts what follows it.
    for (int processes : {1, 2, 3, 4}) {
        makeSystem(processes);
        for (bool reduce : {true, false}) {
            for (int depth : {0, 5}) {
                // With depth 5 the cost word is present and shifts the words after it; with 0 and
                // no cost function it is absent.
                GlobalState::setCostFunction(depth ? depthCost : nullptr);
                auto set = dbmSet(reduce);
                // The process count sets how many location values the state carries, and
                // makeSystem must run before it is built.
                GlobalState* s = state({2, 1, 0, 2}, -7, 40000, 4, 6, depth);
                region::constrain(s->getZone(), 1, 2, -1, true);
                s->setTraceId(17);
                s->setStoreFlag(1);
                Key key = nullptr;
                ASSERT_EQ(set->insert(s, true, &key, false), KEYED);
                GlobalState* out = blank();
                set->retrieve(key, out);
                EXPECT_TRUE(out->equals(s)) << processes << " processes, reduce " << reduce;
                EXPECT_EQ(out->getMetas()->values()[0], depth);
                EXPECT_EQ(out->getTraceId(), 17);
                EXPECT_EQ(out->getStoreFlag(), 1);
                // Changing a variable makes a new discrete part, so the second insert is stored
                // and keyed again, and retrieve must report the new store flag rather than the old
                // one.
                s->setStoreFlag(0);
                s->getVariables()[0] = 8;
                ASSERT_EQ(set->insert(s, true, &key, false), KEYED);
                set->retrieve(key, out);
                EXPECT_EQ(out->getStoreFlag(), 0);
                EXPECT_EQ(out->getVariables()[0], 8);
            }
        }
    }
}

TEST_F(StateSetTest, LocationIdsTakeHalfAWordEach)
{
    // Location ids are 16 bits, two to a 32-bit word, so the word count is the process count
    // halved and rounded up: five processes need three words.
    for (auto [processes, words] : {std::pair{1, 1u}, {2, 1u}, {3, 2u}, {4, 2u}, {5, 3u}}) {
        makeSystem(processes);
        EXPECT_EQ(dbmSet()->locationWords(), words) << processes;
    }
}

TEST_F(StateSetTest, IncludedStatesAreCoveredAndLargerOnesReplaceUnlockedEntries)
{
    // Trace: (2,2) is stored, (1,2) fits inside it and is covered, a = 2 sits in another chain,
    // and (1,3) is unrelated to (2,2), giving 3 entries.
    auto set = dbmSet();
    EXPECT_EQ(set->insert(zoned(1, 2, 2), false, nullptr, false), NEW);
    EXPECT_EQ(set->insert(zoned(1, 1, 2), false, nullptr, false), COVERED);
    EXPECT_EQ(set->insert(zoned(2, 1, 1), false, nullptr, false), NEW);  // other integers
    EXPECT_EQ(set->insert(zoned(1, 1, 3), false, nullptr, false), NEW);  // unrelated zone
    EXPECT_EQ(set->size(), 3u);
    // Includes both zones of a = 1: both leave, one entry holds the union.
    EXPECT_EQ(set->insert(zoned(1, 3, 3), false, nullptr, false), NEW);
    // The a = 2 entry and the new (3,3) entry remain.
    EXPECT_EQ(set->size(), 2u);
    EXPECT_EQ(set->insert(zoned(1, 2, 2), false, nullptr, false), COVERED);
    EXPECT_EQ(set->insert(zoned(1, 1, 3), false, nullptr, false), COVERED);
}

TEST_F(StateSetTest, AStateOnThePathCoversNothingAndTakesOutWhatItIncludesOnLeaving)
{
    auto set = dbmSet();
    const void* finished = nullptr;
    GlobalState* small = zoned(1, 2, 2);
    // insertOnPath always hands back a key; leavePath with the same state finishes the entry,
    // after which it covers like any other.
    EXPECT_EQ(set->insertOnPath(small, &finished), NEW);
    ASSERT_NE(finished, nullptr);
    set->leavePath(finished, small);
    EXPECT_EQ(set->insertOnPath(zoned(1, 1, 1), &finished), COVERED);
    EXPECT_EQ(finished, nullptr);

    // A larger state goes onto the path: the finished one it includes
    // goes on covering, and what only the larger one covers is new.
    const void* onPath = nullptr;
    GlobalState* large = zoned(1, 3, 3);
    EXPECT_EQ(set->insertOnPath(large, &onPath), NEW);
    ASSERT_NE(onPath, nullptr);
    // Covered by the finished (2,2), not by the on-path (3,3).
    EXPECT_EQ(set->insert(zoned(1, 1, 2), false, nullptr, false), COVERED);
    EXPECT_EQ(set->insert(zoned(1, 1, 3), false, nullptr, false), NEW);
    // small, large and (1,3) are stored.
    EXPECT_EQ(set->size(), 3u);

    set->leavePath(onPath, large);
    // On leaving, large removes the entries it includes, small and (1,3), so only large is left.
    EXPECT_EQ(set->size(), 1u);
    EXPECT_EQ(set->insert(zoned(1, 2, 3), false, nullptr, false), COVERED);
}

TEST_F(StateSetTest, MetaValuesAreNeitherHashedNorCompared)
{
    auto set = dbmSet();
    EXPECT_EQ(set->insert(state({}, 1, 2, 3, 3, 0), false, nullptr, false), NEW);
    // The metas differ only in depth, so the zone test alone decides and the second state is
    // covered.
    EXPECT_EQ(set->insert(state({}, 1, 2, 3, 3, 9), false, nullptr, false), COVERED);
    EXPECT_EQ(set->insert(state({1}, 1, 2, 3, 3, 0), false, nullptr, false), NEW);  // other location
    EXPECT_EQ(set->insert(state({}, 1, 3, 3, 3, 0), false, nullptr, false), NEW);   // other integer
}

TEST_F(StateSetTest, ALockedDominatedEntryForwardsItsKeyToTheLargerState)
{
    auto set = dbmSet();
    Key waiting = nullptr;
    ASSERT_EQ(set->insert(zoned(1, 2, 2), true, &waiting, false), KEYED);
    Key none = nullptr;
    // (5,5) dominates the locked (2,2). The set moves the lock and the old key over to the new
    // entry instead of handing out a fresh key, so none stays null.
    EXPECT_EQ(set->insert(zoned(1, 5, 5), true, &none, false), NEW);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(set->size(), 1u);
    EXPECT_TRUE(set->isStored(waiting));
    GlobalState* out = blank();
    set->retrieve(waiting, out);
    EXPECT_EQ(uppers(out), std::pair(le(5), le(5)));

    // The new entry is locked under the old key: enlarging it again
    // forwards once more, and the key still reaches the latest state.
    EXPECT_EQ(set->insert(zoned(1, 7, 7), true, &none, false), NEW);
    set->retrieve(waiting, out);
    EXPECT_EQ(uppers(out), std::pair(le(7), le(7)));

    set->unlock(waiting);
    EXPECT_EQ(set->size(), 1u);
    EXPECT_EQ(set->insert(zoned(1, 7, 7), false, nullptr, false), COVERED);
    Key after = nullptr;
    // After unlock no lock is left to forward, so a dominating insert that asks for a key gets
    // one.
    EXPECT_EQ(set->insert(zoned(1, 9, 9), true, &after, false), KEYED);  // no forward left over
    set->unlock(after);
    // Only the one stored entry is left: the forwarded ones were freed.
    EXPECT_EQ(set->pool().bytesInUse(), bytesOfOne(zoned(1, 9, 9)));
}

TEST_F(StateSetTest, OnlyTheNewestDominatedEntryForwardsTheOtherIsFreedOnUnlock)
{
    auto set = dbmSet();
    Key older = nullptr;
    Key newer = nullptr;
    // (1,3) and (3,1) are unrelated, so both stay stored, each locked under its own key.
    ASSERT_EQ(set->insert(zoned(1, 1, 3), true, &older, false), KEYED);
    ASSERT_EQ(set->insert(zoned(1, 3, 1), true, &newer, false), KEYED);
    // The chain lists the newest entry first, so it is the forward target.
    Key none = nullptr;
    EXPECT_EQ(set->insert(zoned(1, 3, 3), true, &none, false), NEW);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(set->isStored(newer));
    // The older dominated entry is taken out of the chain but kept allocated while its key is
    // locked.
    EXPECT_FALSE(set->isStored(older));
    GlobalState* out = blank();
    set->retrieve(newer, out);
    EXPECT_EQ(uppers(out), std::pair(le(3), le(3)));
    EXPECT_EQ(set->size(), 1u);

    // Unlocking frees the entry left out, then the forwarded one.
    size_t before = set->pool().bytesInUse();
    set->unlock(older);
    // The drop equals one entry, because any single entry here has the same layout and therefore
    // the same size.
    EXPECT_EQ(before - set->pool().bytesInUse(), bytesOfOne(zoned(1, 1, 3)));
    set->unlock(newer);
    // The pool now holds only the live (3,3) entry that newer was forwarded to.
    EXPECT_EQ(set->pool().bytesInUse(), bytesOfOne(zoned(1, 3, 3)));
    EXPECT_EQ(set->size(), 1u);
    set->clear();
    EXPECT_EQ(set->size(), 0u);
    EXPECT_EQ(set->pool().bytesInUse(), 0u);
}

TEST_F(StateSetTest, RemovingThroughAForwardedKeyRemovesTheLiveEntry)
{
    auto set = dbmSet();
    Key waiting = nullptr;
    ASSERT_EQ(set->insert(zoned(1, 2, 2), true, &waiting, false), KEYED);
    Key none = nullptr;
    ASSERT_EQ(set->insert(zoned(1, 5, 5), true, &none, false), NEW);
    // waiting was forwarded to (5,5), so remove takes out the live entry, not the dead (2,2) one.
    set->remove(waiting);
    EXPECT_FALSE(set->isStored(waiting));
    EXPECT_EQ(set->size(), 0u);
    set->unlock(waiting);
    // The remaining lock held the forwarded entry in the pool; unlocking frees it, leaving zero
    // bytes.
    EXPECT_EQ(set->pool().bytesInUse(), 0u);
    EXPECT_EQ(set->insert(zoned(1, 2, 2), false, nullptr, false), NEW);
}

TEST_F(StateSetTest, ACostFunctionKeepsCheaperIncludedStates)
{
    GlobalState::setCostFunction(depthCost);
    auto set = dbmSet();
    Key key = nullptr;
    ASSERT_EQ(set->insert(state({}, 1, 0, 5, 5, 4), true, &key, false), KEYED);
    // Included but cheaper: new, both entries stay.
    EXPECT_EQ(set->insert(state({}, 1, 0, 2, 2, 1), false, nullptr, false), NEW);
    EXPECT_EQ(set->size(), 2u);
    // Included and not cheaper than one of them: covered.
    EXPECT_EQ(set->insert(state({}, 1, 0, 2, 2, 4), false, nullptr, false), COVERED);
    // (2,2) at cost 4 is no cheaper than (5,5) at cost 4, and (1,1) at cost 1 is no cheaper than
    // (2,2) at cost 1.
    EXPECT_EQ(set->insert(state({}, 1, 0, 1, 1, 1), false, nullptr, false), COVERED);
    // An equal zone at a lower cost replaces the waiting entry, and the
    // key reaches the cheaper state.
    EXPECT_EQ(set->insert(state({}, 1, 0, 5, 5, 3), false, nullptr, false), NEW);
    // The cost-4 entry is dominated and forwarded, while (2,2) at cost 1 stays because it is
    // cheaper than 3.
    EXPECT_EQ(set->size(), 2u);
    GlobalState* out = blank();
    set->retrieve(key, out);
    EXPECT_EQ(out->getMetas()->values()[0], 3);
    // A larger zone at a higher cost replaces nothing.
    EXPECT_EQ(set->insert(state({}, 1, 0, 6, 6, 9), false, nullptr, false), NEW);
    EXPECT_EQ(set->size(), 3u);
    set->unlock(key);
}

TEST_F(StateSetTest, ClearKeepsMarkedAndLockedEntries)
{
    auto set = dbmSet();
    Key locked = nullptr;
    // A mark on an insert marks the entry that stores the state, or, when the state is covered,
    // the entry that covers it.
    set->insert(zoned(1, 2, 2), false, nullptr, true);    // marked
    set->insert(zoned(2, 2, 2), true, &locked, false);    // locked
    set->insert(zoned(3, 2, 2), false, nullptr, false);   // neither
    set->insert(zoned(4, 1, 1), false, nullptr, true);
    // Dominating the marked (1,1) passes its mark on to the new (2,2) entry.
    set->insert(zoned(4, 2, 2), false, nullptr, false);   // takes the mark over
    set->insert(zoned(5, 2, 2), false, nullptr, false);
    set->insert(zoned(5, 1, 1), false, nullptr, true);    // marks the covering entry
    set->clear();
    // Kept after clear: a = 1 and a = 4 marked, a = 2 locked, and a = 5, whose covering entry was
    // marked.
    EXPECT_EQ(set->size(), 4u);
    EXPECT_TRUE(set->isStored(locked));
    for (int a : {1, 2, 4, 5})
        EXPECT_EQ(set->insert(zoned(a, 2, 2), false, nullptr, false), COVERED) << a;
    EXPECT_EQ(set->insert(zoned(3, 2, 2), false, nullptr, false), NEW);
    set->unlock(locked);
}

TEST_F(StateSetTest, TheConvexHullSetWidensOneEntryPerDiscretePart)
{
    auto set = hullSet();
    Key key = nullptr;
    ASSERT_EQ(set->insert(zoned(1, 1, 3), true, &key, false), KEYED);
    GlobalState* other = zoned(1, 3, 1);
    Key again = nullptr;
    // Still locked: enlarged, no key.
    EXPECT_EQ(set->insert(other, true, &again, false), NEW);
    EXPECT_EQ(again, nullptr);
    // insert also writes the hull back into the offered state, so the caller goes on with (3,3).
    EXPECT_EQ(uppers(other), std::pair(le(3), le(3)));  // the offered state holds the hull
    EXPECT_EQ(set->size(), 1u);
    GlobalState* out = blank();
    set->retrieve(key, out);
    EXPECT_TRUE(out->equals(zoned(1, 3, 3)));
    EXPECT_EQ(set->insert(zoned(1, 2, 2), true, &again, false), COVERED);
    set->unlock(key);
    // Unlocked: enlarging hands the entry out again.
    EXPECT_EQ(set->insert(zoned(1, 4, 4), true, &again, false), KEYED);
    // The same entry, now widened to (4,4), is locked again under its old key.
    EXPECT_EQ(again, key);
    set->retrieve(again, out);
    EXPECT_EQ(uppers(out), std::pair(le(4), le(4)));
    set->unlock(again);
    EXPECT_EQ(set->insert(zoned(1, 5, 5), false, nullptr, false), NEW);
    EXPECT_EQ(set->size(), 1u);
    // The zone (1,1) lies inside the stored (5,5), and the meta 6 plays no part.
    EXPECT_EQ(set->insert(state({}, 1, 0, 1, 1, 6), false, nullptr, false), COVERED);  // meta only
}

// The path's state is the hull, not the one offered, exactly when the
// hull is larger than it; the exact set never widens.
TEST_F(StateSetTest, OnlyAHullLargerThanTheOfferedStateIsWidenedOnThePath)
{
    // Answer bit telling the caller that the state it offered was replaced by a strictly larger
    // hull.
    constexpr int WIDENED = StateSet<Key>::WIDENED;
    auto set = hullSet();
    Key key = nullptr;
    GlobalState* first = zoned(1, 1, 3);
    EXPECT_EQ(set->insertOnPath(first, &key), NEW);
    set->leavePath(key, first);
    GlobalState* larger = zoned(1, 2, 3);
    // The hull of (1,3) and (2,3) is (2,3) itself, no larger than what was offered, so there is no
    // WIDENED bit and the bounds stay as given.
    EXPECT_EQ(set->insertOnPath(larger, &key), NEW);
    EXPECT_EQ(uppers(larger), std::pair(le(2), le(3)));
    set->leavePath(key, larger);
    GlobalState* unrelated = zoned(1, 3, 1);
    // The hull of (2,3) and (3,1) is (3,3), larger than (3,1), so the offered state is widened.
    EXPECT_EQ(set->insertOnPath(unrelated, &key), NEW | WIDENED);
    EXPECT_EQ(uppers(unrelated), std::pair(le(3), le(3)));
    // On the path the entry covers nothing: a new entry, not widened.
    GlobalState* below = zoned(1, 1, 4);
    Key second = nullptr;
    // The part's only entry is on the path, so (1,4) is neither covered nor widened into it and
    // needs a second entry.
    EXPECT_EQ(set->insertOnPath(below, &second), NEW);
    EXPECT_EQ(uppers(below), std::pair(le(1), le(4)));
    EXPECT_EQ(set->size(), 2u);
    set->leavePath(second, below);
    set->leavePath(key, unrelated);

    auto exact = dbmSet();
    GlobalState* one = zoned(1, 1, 3);
    EXPECT_EQ(exact->insertOnPath(one, &key), NEW);
    exact->leavePath(key, one);
    GlobalState* two = zoned(1, 3, 1);
    EXPECT_EQ(exact->insertOnPath(two, &key), NEW);
    // The exact set stores (3,1) as offered and leaves its bounds unchanged.
    EXPECT_EQ(uppers(two), std::pair(le(3), le(1)));
    exact->leavePath(key, two);
}

TEST_F(StateSetTest, TheTableGrowsAtThe8193rdEntryAndEnumeratesEachOnce)
{
    std::unique_ptr<AbstractStateSet> sets[] = {dbmSet(), hullSet()};
    for (auto& set : sets) {
        for (int a = 0; a < 8192; ++a)
            ASSERT_EQ(set->insert(zoned(a, 1, 1), false, nullptr, false), NEW);
        EXPECT_EQ(set->table().bucketCount(), 4096u);
        ASSERT_EQ(set->insert(zoned(8192, 1, 1), false, nullptr, false), NEW);
        EXPECT_EQ(set->table().bucketCount(), 8192u);
        EXPECT_EQ(set->size(), 8193u);

        std::set<int> seen;
        auto entries = set->enumerator();
        Key key = nullptr;
        GlobalState* out = blank();
        while (entries->next(&key)) {
            set->retrieve(key, out);
            // variables()[0] is the a each state was built with, so a repeat shows an entry
            // enumerated twice after the split.
            EXPECT_TRUE(seen.insert(out->getVariables()[0]).second);
        }
        EXPECT_EQ(seen.size(), 8193u);
        // Lookups still find entries that moved to new buckets in the growth.
        EXPECT_EQ(set->insert(zoned(4000, 1, 1), false, nullptr, false), COVERED);
    }
}

TEST_F(StateSetTest, AnEmptySetEnumeratesNothing)
{
    auto set = dbmSet();
    Key key = nullptr;
    EXPECT_FALSE(set->enumerator()->next(&key));
}

TEST_F(StateSetTest, ACloneIsEmptyAndConfiguredAlike)
{
    auto set = dbmSet(false);
    set->insert(zoned(1, 2, 2), false, nullptr, false);
    // The clone shares the configuration but none of the entries, so (1,2,2) is new in it.
    std::unique_ptr<StateSet<Key>> copy(set->clone());
    Key key = nullptr;
    GlobalState* s = state({1}, 3, 4, 2, 5);
    ASSERT_EQ(copy->insert(s, true, &key, false), KEYED);
    EXPECT_EQ(copy->insert(zoned(1, 2, 2), false, nullptr, false), NEW);
    GlobalState* out = blank();
    copy->retrieve(key, out);
    EXPECT_TRUE(out->equals(s));
    copy->unlock(key);
}

// Entries with hashes chosen to fall into given buckets of a small table.
TEST(StateHashTableTest, ChainsListTheNewestFirstAndGrowingReversesEachSplitChain)
{
    StateHashTable table(1);  // 2 buckets, bucket = top bit, grows after 4 entries
    // Entries are linked through their next fields, so the table only chains these local objects
    // and never owns them.
    StateSetEntry e[5] = {};
    // Top bits 00, 01, 00, 01: all in bucket 0 now; after growth e0, e2 in
    // bucket 0 and e1, e3 in bucket 1.
    const uint32_t hashes[5] = {0x00000001, 0x40000002, 0x00000003, 0x40000004, 0x80000005};
    for (int i = 0; i < 4; ++i) {
        e[i].hash = hashes[i];
        table.insert(&e[i]);
    }
    EXPECT_EQ(table.bucketCount(), 2u);
    // Each insert goes to the front of its bucket's chain, which gives the order e3, e2, e1, e0.
    EXPECT_EQ(table.bucket(0), &e[3]);
    EXPECT_EQ(e[3].next, &e[2]);
    EXPECT_EQ(e[2].next, &e[1]);
    EXPECT_EQ(e[1].next, &e[0]);

    e[4].hash = hashes[4];
    // The fifth entry passes twice the bucket count, and the table doubles to 4 buckets indexed by
    // the top two bits.
    table.insert(&e[4]);
    ASSERT_EQ(table.bucketCount(), 4u);
    EXPECT_EQ(table.size(), 5u);
    // Bucket 0 read e2, e0 before the split, and the split reverses it to e0, e2.
    EXPECT_EQ(table.bucket(0), &e[0]);
    EXPECT_EQ(e[0].next, &e[2]);
    EXPECT_EQ(e[2].next, nullptr);
    EXPECT_EQ(table.bucket(1), &e[1]);
    EXPECT_EQ(e[1].next, &e[3]);
    EXPECT_EQ(table.bucket(2), &e[4]);

    // findNext walks from the given entry to the first whose hash matches, returning null when
    // none does.
    EXPECT_EQ(StateHashTable::findNext(0x00000003, table.bucket(0)), &e[2]);
    EXPECT_EQ(StateHashTable::findNext(0x00000009, table.bucket(0)), nullptr);

    table.remove(&e[0]);
    EXPECT_EQ(table.bucket(0), &e[2]);
    // remove also clears the removed entry's next link.
    EXPECT_EQ(e[0].next, nullptr);
    EXPECT_EQ(table.takeChain(1), &e[1]);
    // takeChain detaches the whole chain of bucket 1, e1 and e3, and takes both out of the count:
    // 4 minus 2 leaves 2.
    EXPECT_EQ(table.size(), 2u);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.bucket(2), nullptr);
}

} // namespace
