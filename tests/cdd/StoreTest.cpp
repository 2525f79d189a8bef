/*
 * Tests the node store under the diagrams: the layout of clock and boolean levels, and unique
 * tables that make equal nodes one node. It also covers complement normalisation, and reference
 * counts whose dead nodes can be revived until a collection frees them. Further tests cover growth
 * of tables, blocks and the node stack, and error codes printed to stderr. Most tests take and
 * drop raw references with cdd_ref and cdd_drop_ref, then end with check_store given exactly the
 * references still held. Nodes are kept in managers by width, reached through cdd_diff_manager.
 * Lifecycle tests run outside the fixture to call cdd_init and cdd_done themselves.
 */
#include "CddTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace cdd_testing;

namespace {

class CddStoreTest : public Library {
protected:
    CddStoreTest() : Library(3) {}

    // The node [(false, up), (true, INF)] ^ 1 on a level: v <= up.
    cdd_ref_t upper(uint32_t level, dbm_bound_t up) { return cdd_upper_bound(level, up); }
};

TEST_F(CddStoreTest, ClockLevelsFollowTheDifferenceIndex)
{
    ASSERT_EQ(cdd_level_count(), 3u);
    EXPECT_EQ(cdd_clock_count(), 3u);
    // Difference levels are ordered by the larger clock, then the smaller: (1,0), (2,0), (2,1).
    const uint32_t expected[3][2] = {{1, 0}, {2, 0}, {2, 1}};
    for (uint32_t level = 0; level < 3; ++level) {
        const cdd_level_info_t* info = cdd_level_info(level);
        EXPECT_EQ(info->type, uint32_t(CDD_LEVEL_CLOCK));
        EXPECT_EQ(info->clock_i, expected[level][0]);
        EXPECT_EQ(info->clock_j, expected[level][1]);
        EXPECT_EQ(info->diff_index, level);
        EXPECT_EQ(cdd_diff_level(info->clock_i, info->clock_j), level);
    }
    // Adding one clock appends its three differences with the existing clocks as levels 3 to 5,
    // and the call is expected to return 4.
    EXPECT_EQ(cdd_add_clock_levels(1), 4u);
    EXPECT_EQ(cdd_level_count(), 6u);
    EXPECT_EQ(cdd_diff_level(3, 2), 5u);
    // Boolean levels come after the clock levels, starting at 6, so level 7 is the second.
    EXPECT_EQ(cdd_add_bool_levels(2), 6u);
    EXPECT_EQ(cdd_level_info(7)->type, uint32_t(CDD_LEVEL_BOOL));
}

TEST_F(CddStoreTest, BooleanNodesAreUniqueAndComplementNormalised)
{
    uint32_t b = cdd_add_bool_levels(2);
    cdd_ref_t x = cdd_bool_var(b);
    cdd_ref_t y = cdd_bool_var(b + 1);
    // Equal children make no node: the result collapses to the child.
    EXPECT_EQ(cdd_make_bool_node(b, y, y), y);
    cdd_ref_t node = cdd_make_bool_node(b, y, cdd_true);
    EXPECT_EQ(cdd_make_bool_node(b, y, cdd_true), node);
    EXPECT_FALSE(cdd_is_complemented(node));
    // A complemented low gives the complement of the node of the complements.
    cdd_ref_t negated = cdd_make_bool_node(b, y ^ 1, cdd_false);
    EXPECT_EQ(negated, node ^ 1);
    // The stored node keeps an uncomplemented low child, and the complement sits on the returned
    // reference.
    EXPECT_EQ(cdd_bool_children(cdd_node(negated))[0] & 1, 0u);
    EXPECT_EQ(x, cdd_bool_var(b));
}

TEST_F(CddStoreTest, DiffNodesAreUniqueAndOnePairIsItsChild)
{
    cdd_ref_t inner = upper(2, le(1));
    // Counted so inner stays alive while it serves as a child. It is dropped at the end, after
    // which nothing is held.
    cdd_ref(inner);
    cdd_pair_t pairs[2] = {{inner ^ 1, le(3), 0}, {cdd_false, DBM_INFINITY, 0}};
    cdd_ref_t a = cdd_make_diff_node(0, pairs, 2);
    // The unique table returns the existing node for equal level and pairs.
    EXPECT_EQ(cdd_make_diff_node(0, pairs, 2), a);
    EXPECT_EQ(cdd_node_width(cdd_node(a)), 2u);
    // Padding left uninitialised by a caller makes no second node.
    cdd_pair_t untidy[2] = {{inner ^ 1, le(3), 0xdeadbeef}, {cdd_false, DBM_INFINITY, 7}};
    EXPECT_EQ(cdd_make_diff_node(0, untidy, 2), a);
    cdd_pair_t single = {inner, DBM_INFINITY, 0};
    // A single pair covers the whole range, so no node is made and the child itself comes back.
    EXPECT_EQ(cdd_make_diff_node(0, &single, 1), inner);
    cdd_drop_ref(inner);
    EXPECT_EQ(check_store({}), "");
}

TEST_F(CddStoreTest, NodesWiderThanTheMaximumReportTheWidthError)
{
    std::vector<cdd_pair_t> pairs;
    for (int k = 0; k < 65; ++k) {
        pairs.push_back({k % 2 ? cdd_true : cdd_false, k == 64 ? DBM_INFINITY : le(k), 0});
    }
    testing::internal::CaptureStderr();
    // 65 pairs exceed the maximum of 64: the call returns 0 and prints error -21.
    EXPECT_EQ(cdd_make_diff_node(0, pairs.data(), 65), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CDD Error: -21\n");
    EXPECT_NE(cdd_make_diff_node(0, pairs.data(), 64), 0u);
}

TEST_F(CddStoreTest, DroppedNodeIsRevivedUntilACollection)
{
    cdd_ref_t a = upper(0, le(5));
    cdd_node_t* node = cdd_node(a);
    cdd_ref(a);
    cdd_drop_ref(a);
    // A count back at zero marks the node dead and counts it in the width-2 manager, but the node
    // stays findable.
    EXPECT_TRUE(cdd_node_is_dead(node));
    EXPECT_EQ(cdd_diff_manager(2)->dead, 1u);
    // Making the same node finds and revives it instead of building a new one.
    EXPECT_EQ(upper(0, le(5)), a);
    EXPECT_FALSE(cdd_node_is_dead(node));
    EXPECT_EQ(cdd_diff_manager(2)->dead, 0u);
    EXPECT_EQ(check_store({}), "");

    cdd_ref(a);
    cdd_drop_ref(a);
    // After a collection the dead node is freed, leaving no live or dead node.
    collect_all();
    EXPECT_EQ(cdd_diff_manager(2)->dead, 0u);
    EXPECT_EQ(cdd_diff_manager(2)->live, 0u);
    EXPECT_EQ(check_store({}), "");
}

TEST_F(CddStoreTest, ReferenceGainedByADeadNodeBringsItsChildrenBack)
{
    cdd_ref_t inner = upper(2, le(1));
    cdd_ref(inner);
    cdd_ref_t outer = cdd_and_interval(inner, 0, DBM_MINUS_INFINITY, le(4));
    cdd_ref(outer);
    cdd_drop_ref(inner);
    cdd_drop_ref(outer);
    // inner's own count is gone, and outer's death took the reference held through its pair, so
    // inner is dead too.
    EXPECT_TRUE(cdd_node_is_dead(cdd_node(inner)));
    cdd_ref(outer);
    // Reviving outer takes its reference to inner back, so inner revives with it.
    EXPECT_FALSE(cdd_node_is_dead(cdd_node(inner)));
    collect_all();
    EXPECT_EQ(check_store({outer}), "");
    cdd_drop_ref(outer);
}

TEST_F(CddStoreTest, CollectingOneManagerFreesTheDeadOfEveryManager)
{
    // A width-3 parent over a width-2 child, both dead: collecting the
    // width-2 manager must not leave the parent revivable over a freed child.
    cdd_ref_t child = upper(2, le(1));
    cdd_ref(child);
    cdd_ref_t parent = cdd_and_interval(child, 0, le(0), le(4));
    cdd_ref(parent);
    ASSERT_EQ(cdd_node_width(cdd_node(parent)), 3u);
    cdd_drop_ref(child);
    cdd_drop_ref(parent);
    // Only the width-2 manager is collected, yet the width-3 parent must be freed too. Otherwise
    // it could be revived with a pair pointing to a freed child.
    cdd_manager_collect(cdd_diff_manager(2));
    EXPECT_EQ(check_store({}), "");
    EXPECT_EQ(cdd_diff_manager(3)->dead, 0u);
    CDD again(cdd_and_interval(CDD(upper(2, le(1))).ref(), 0, le(0), le(4)));
    EXPECT_EQ(check_store({again.ref()}), "");
    // Rebuilding gives two fresh nodes, parent and child.
    EXPECT_EQ(cdd_count_nodes(again.ref()), 2);
}

TEST_F(CddStoreTest, SaturatedCountsAndTheTerminalNeverGoDown)
{
    cdd_ref_t a = upper(1, lt(2));
    for (int k = 0; k < 1100; ++k) {
        cdd_ref(a);
    }
    // After 1100 references the count has reached CDD_COUNT_SATURATED. From there it is frozen, so
    // the drops change nothing.
    EXPECT_EQ(cdd_node_count(cdd_node(a)), CDD_COUNT_SATURATED);
    for (int k = 0; k < 1100; ++k) {
        cdd_drop_ref(a);
    }
    EXPECT_EQ(cdd_node_count(cdd_node(a)), CDD_COUNT_SATURATED);
    cdd_drop_ref(cdd_true);
    cdd_drop_ref(cdd_false);
    // Terminals are saturated, so dropping them leaves their counts as they are.
    EXPECT_EQ(cdd_node_count(cdd_node(cdd_false)), CDD_COUNT_SATURATED);
    EXPECT_EQ(cdd_level_of(cdd_true), CDD_TERMINAL_LEVEL);
}

TEST_F(CddStoreTest, DropFromACountOfZeroReportsAndRestoresTheStack)
{
    cdd_ref_t a = upper(0, le(7));
    testing::internal::CaptureStderr();
    // The node's count is already zero, as nothing took a reference.
    cdd_drop_ref(a);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CDD Error: -4\n");
    // The node stack used by the drop is back at its bottom after the error.
    EXPECT_EQ(cdd_state.nodeTop, 0u);
    EXPECT_EQ(check_store({}), "");
}

TEST_F(CddStoreTest, SecondInitIsRefused)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(cdd_init(64, 10000, 10000), CDD_ERROR_INITIALISED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CDD Error: -5\n");
    // The refused call leaves the running store, with its three levels, as it was.
    EXPECT_EQ(cdd_level_count(), 3u);
}

TEST(CddStoreLifecycle, InitRejectsSizesThatAreNotPositiveAndRestartsCleanly)
{
    testing::internal::CaptureStderr();
    // A first size of 0 is refused with CDD_ERROR_MEMORY, and nothing is initialised.
    EXPECT_EQ(cdd_init(0, 10, 10), CDD_ERROR_MEMORY);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cdd_is_initialised());
    // cdd_done is called on a store that never started, and again after a finished one. Neither
    // call prints or fails here.
    cdd_done();
    ASSERT_EQ(cdd_init(4, 16, 1), 0);
    cdd_set_collect_handler(nullptr);
    cdd_add_clock_levels(2);
    EXPECT_NE(cdd_upper_bound(0, le(3)), cdd_true);
    cdd_done();
    EXPECT_FALSE(cdd_is_initialised());
    cdd_done();
}

TEST_F(CddStoreTest, CountsOfNodesAndEdges)
{
    cdd_ref_t inner = upper(2, le(1));
    cdd_ref(inner);
    cdd_ref_t d = cdd_and_interval(inner, 0, le(2), le(4));
    cdd_ref(d);
    // d and inner are the two nodes. d's interval has three pairs and inner two, so there are 3 +
    // 2 = 5 edges.
    EXPECT_EQ(cdd_count_nodes(d), 2);
    EXPECT_EQ(cdd_count_edges(d), 5);
    // A terminal counts as no node.
    EXPECT_EQ(cdd_count_nodes(cdd_true), 0);
    testing::internal::CaptureStderr();
    // Reference 0 is the null reference, and each call reports error -18.
    EXPECT_EQ(cdd_count_nodes(0), CDD_ERROR_NULL);
    EXPECT_EQ(cdd_count_edges(0), CDD_ERROR_NULL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CDD Error: -18\nCDD Error: -18\n");
    // d still holds inner through its pair, so the store stays consistent with d alone listed.
    cdd_drop_ref(inner);
    EXPECT_EQ(check_store({d}), "");
    cdd_drop_ref(d);
}

TEST_F(CddStoreTest, TablesDoubleAndKeepEveryNodeFindable)
{
    std::vector<cdd_ref_t> nodes;
    for (int c = 0; c < 5000; ++c) {
        cdd_ref_t r = upper(0, le(c));
        cdd_ref(r);
        nodes.push_back(r);
    }
    cdd_unique_table_t* table = cdd_diff_manager(2)->tables[0];
    // 5000 keys forced the width-2 table on level 0 to grow past 256 buckets.
    EXPECT_GT(table->buckets, 256u);
    EXPECT_EQ(table->keys, 5000u);
    for (int c = 0; c < 5000; ++c) {
        // Every node is found again after the rehashes.
        EXPECT_EQ(upper(0, le(c)), nodes[c]);
    }
    EXPECT_EQ(check_store(nodes), "");
    for (cdd_ref_t r : nodes) {
        cdd_drop_ref(r);
    }
}

TEST_F(CddStoreTest, AllocationCollectsWhenAFifthIsDeadAndGrowsOtherwise)
{
    cdd_manager_t* manager = cdd_diff_manager_make(2);
    std::vector<cdd_ref_t> kept;
    int c = 0;
    // Fill the first block with nodes that die.
    while (manager->blocks < 1 || manager->free > 0) {
        cdd_ref_t r = upper(0, le(c++));
        cdd_ref(r);
        cdd_drop_ref(r);
    }
    size_t total = manager->total;
    EXPECT_EQ(manager->dead, total);
    // The next node reuses a collected one instead of a new block.
    cdd_ref_t r = upper(1, le(1));
    EXPECT_EQ(manager->blocks, 1u);
    EXPECT_EQ(manager->collections, 1u);
    cdd_ref(r);
    kept.push_back(r);
    // With everything live, the store grows.
    while (manager->free > 0) {
        cdd_ref_t live = upper(1, le(c++));
        cdd_ref(live);
        kept.push_back(live);
    }
    kept.push_back(upper(2, le(0)));
    cdd_ref(kept.back());
    // The next allocation therefore adds a second block.
    EXPECT_EQ(manager->blocks, 2u);
    EXPECT_EQ(check_store(kept), "");
    for (cdd_ref_t k : kept) {
        cdd_drop_ref(k);
    }
}

TEST_F(CddStoreTest, CollectionHandlerAndHookAreCalled)
{
    static int hooks;
    static size_t reportedFree;
    hooks = 0;
    cdd_set_precollect_hook([] { ++hooks; });
    cdd_set_collect_handler([](const cdd_collect_info_t* info) { reportedFree = info->free; });
    cdd_ref_t r = upper(0, le(1));
    cdd_ref(r);
    cdd_drop_ref(r);
    collect_all();
    EXPECT_EQ(hooks, 2);  // the boolean manager and width 2
    // Every width-2 node was dead, so after the collection the handler reports all of them free.
    EXPECT_EQ(reportedFree, cdd_diff_manager(2)->total);
    cdd_set_precollect_hook(nullptr);
}

TEST_F(CddStoreTest, HookThatDropsReferencesLeavesNoStaleCacheEntry)
{
    CDD a(upper(0, le(3)));
    CDD b(upper(1, le(5)));
    static cdd_ref_t released;
    released = cdd_apply(a.ref(), b.ref(), CDD_AND);
    cdd_ref(released);
    // The hook gives up the only reference to the cached result.
    cdd_set_precollect_hook([] {
        cdd_drop_ref(released);
        released = 0;
    });
    // The collection runs the hook, which drops the only reference to the cached result.
    collect_all();
    cdd_set_precollect_hook(nullptr);
    // The same apply must rebuild the result rather than return the freed reference from the
    // cache.
    CDD again(cdd_apply(a.ref(), b.ref(), CDD_AND));
    EXPECT_EQ(check_store({a.ref(), b.ref(), again.ref()}), "");
    // The result has two nodes, one on level 0 and one on level 1.
    EXPECT_EQ(cdd_count_nodes(again.ref()), 2);
}

// Enough clocks for a chain of wide nodes, and a small work stack.
class CddWideStoreTest : public Library {
protected:
    // 12 clocks give 12 * 11 / 2 = 66 difference levels, enough for the 60-node chain.
    CddWideStoreTest() : Library(12, 64, 10000, 1) {}
};

TEST_F(CddWideStoreTest, DroppingManyWideNodesNeverGrowsTheNodeStack)
{
    // 60 nodes of 64 pairs: false and true alternating, then the next node.
    cdd_ref_t below = cdd_true;
    std::vector<cdd_pair_t> pairs(64);
    // Levels count down from 59 to 0, so each new node sits above the one made before it and takes
    // that node as its last child.
    for (uint32_t level = 60; level-- > 0;) {
        for (uint32_t k = 0; k < 63; ++k) {
            pairs[k] = cdd_pair_t{k % 2 == 0 ? cdd_false : cdd_true, le(int32_t(k)), 0};
        }
        pairs[63] = cdd_pair_t{below, DBM_INFINITY, 0};
        below = cdd_make_diff_node(level, pairs.data(), 64);
    }
    CDD chain(below);
    ASSERT_EQ(cdd_count_nodes(chain.ref()), 60);
    size_t stack = cdd_state.nodeStack.size();
    // Dropping the root leaves all 60 nodes of the chain dead, and the node stack must keep its
    // size through the cascade.
    chain = CDD();
    EXPECT_EQ(cdd_state.nodeStack.size(), stack);
    EXPECT_EQ(cdd_diff_manager(64)->dead, 60u);
    EXPECT_EQ(check_store({}), "");
}

TEST(CddStoreText, VersionAndDefaultHandlerTexts)
{
    EXPECT_EQ(cdd_version(), 2);
    EXPECT_STREQ(cdd_version_string(), "XR CDD package release 0.2");
    // The time fields print in seconds: 200000 as 0.2s and 1500000 as 1.5s.
    cdd_collect_info_t info{1365, 1000, 200000, 1500000, 3};
    testing::internal::CaptureStderr();
    cdd_print_collect_info(&info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Garbage collection #3: 1365 nodes / 1000 free / 0.2s / 1.5s total\n");
    // Likewise, 0 prints as 0.0s and 100000 as 0.1s in the rehash line.
    cdd_rehash_info_t rehash{4, 512, 1025, 2048, 1, 0, 100000};
    testing::internal::CaptureStderr();
    cdd_print_rehash_info(&rehash);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Rehash #1: level 4 / 512 buckets / 1025 keys / 2048 max / 0.0s / 0.1s total\n");
}

} // namespace
