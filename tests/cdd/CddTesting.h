#ifndef TESTS_CDD_CDD_TESTING_H
#define TESTS_CDD_CDD_TESTING_H

// Test support of the diagram library: a fixture that starts the library
// as the engine does, and a consistency check of the whole node store.

#include "cdd/cdd.h"
#include "cdd/state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace cdd_testing {

// Starts the library with `clocks` clocks (the reference clock included).
class Library : public ::testing::Test {
protected:
    explicit Library(uint32_t clocks = 4, int maxWidth = 64, int cacheSize = 10000, int stackSize = 10000)
    {
        EXPECT_EQ(cdd_init(maxWidth, cacheSize, stackSize), 0);
        cdd_set_collect_handler(nullptr);
        cdd_set_rehash_handler(nullptr);
        cdd_add_clock_levels(clocks);
    }
    ~Library() override { cdd_done(); }
};

// Collects every manager, whatever its share of dead nodes.
inline void collect_all()
{
    for (cdd_manager_t* manager : cdd_managers()) {
        cdd_manager_collect(manager);
    }
}

inline std::vector<cdd_ref_t> children_of(const cdd_node_t* node)
{
    std::vector<cdd_ref_t> children;
    uint32_t width = cdd_node_width(node);
    if (width == 0) {
        children = {cdd_bool_children(node)[0], cdd_bool_children(node)[1]};
    } else {
        for (uint32_t k = 0; k < width; ++k) {
            children.push_back(cdd_pairs(node)[k].child);
        }
    }
    return children;
}

// Checks the node store: free + live + dead = total for every manager and
// table, sorted and correctly hashed chains, no clear mark missing, no
// live node over a dead or freed child, and every live node's count equal
// to its live parents plus `handles` (the references the test holds, by
// node; saturated counts are skipped). Returns the faults found, empty
// when the store is consistent.
inline std::string check_store(const std::vector<cdd_ref_t>& handles)
{
    std::string faults;
    auto fault = [&faults](const std::string& text) { faults += text + "\n"; };
    std::map<const cdd_node_t*, long> parents;
    std::map<const cdd_node_t*, bool> inTable;  // node -> dead
    for (cdd_manager_t* manager : cdd_managers()) {
        size_t live = 0, dead = 0, free = 0;
        for (cdd_node_t* node = manager->freeList; node != nullptr; node = node->next) {
            ++free;
        }
        for (cdd_unique_table_t* table : manager->tables) {
            if (table == nullptr) {
                continue;
            }
            size_t keys = 0, tableDead = 0;
            for (uint32_t b = 0; b < table->buckets; ++b) {
                const cdd_node_t* previous = nullptr;
                for (cdd_node_t* node = table->bucket[b]; node != manager->sentinel; node = node->next) {
                    ++keys;
                    if (cdd_node_level(node) != table->level) {
                        fault("node on the wrong level");
                    }
                    if ((node->info & CDD_MARK) != 0) {
                        fault("mark left set");
                    }
                    const void* payload = node + 1;
                    if ((manager->hash(payload, manager->width) >> table->shift) != b) {
                        fault("node in the wrong bucket");
                    }
                    size_t size = manager->nodeSize - sizeof(cdd_node_t);
                    if (previous != nullptr && std::memcmp(previous + 1, payload, size) <= 0 && manager->width != 0) {
                        fault("chain not in descending order");
                    }
                    previous = node;
                    bool isDead = cdd_node_is_dead(node);
                    inTable[node] = isDead;
                    if (isDead) {
                        ++tableDead;
                        if (cdd_node_count(node) != 0) {
                            fault("dead node with a count");
                        }
                    } else {
                        for (cdd_ref_t child : children_of(node)) {
                            if (!cdd_is_terminal(child)) {
                                parents[cdd_node(child)]++;
                            }
                        }
                    }
                }
            }
            if (keys != table->keys) {
                fault("table keys differ from its nodes");
            }
            if (tableDead != table->dead) {
                fault("table dead count differs from its dead nodes");
            }
            dead += tableDead;
            live += keys - tableDead;
        }
        if (free != manager->free || live != manager->live || dead != manager->dead) {
            fault("manager counts differ: free " + std::to_string(free) + "/" + std::to_string(manager->free)
                  + " live " + std::to_string(live) + "/" + std::to_string(manager->live) + " dead "
                  + std::to_string(dead) + "/" + std::to_string(manager->dead));
        }
        if (manager->free + manager->live + manager->dead != manager->total) {
            fault("free + live + dead differs from total");
        }
    }
    std::map<const cdd_node_t*, long> expected = parents;
    for (cdd_ref_t handle : handles) {
        if (!cdd_is_terminal(handle)) {
            expected[cdd_node(handle)]++;
        }
    }
    for (const auto& [node, isDead] : inTable) {
        long count = cdd_node_count(node);
        if (isDead) {
            if (expected.count(node) != 0) {
                fault("dead node still referenced");
            }
            continue;
        }
        if (count == CDD_COUNT_SATURATED) {
            continue;
        }
        long wanted = expected.count(node) != 0 ? expected[node] : 0;
        if (count != wanted) {
            fault("count " + std::to_string(count) + " where parents and handles give " + std::to_string(wanted));
        }
    }
    for (const auto& [node, count] : expected) {
        if (inTable.count(node) == 0) {
            fault("reference to a node outside the tables");
        }
    }
    // A dead node may be revived: its children must still be there.
    for (const auto& [node, isDead] : inTable) {
        if (isDead) {
            for (cdd_ref_t child : children_of(node)) {
                if (!cdd_is_terminal(child) && inTable.count(cdd_node(child)) == 0) {
                    fault("dead node over a freed child");
                }
            }
        }
    }
    if (cdd_state.pairTop != 0 || cdd_state.nodeTop != 0) {
        fault("work stack not restored");
    }
    size_t total = 0;
    for (cdd_manager_t* manager : cdd_managers()) {
        total += manager->total;
    }
    if (cdd_state.nodeStack.size() < total) {
        fault("node stack smaller than the store: a revival could fail half-way");
    }
    return faults;
}

// The raw bounds "at most c" and "less than c".
constexpr dbm_bound_t le(int32_t c) { return dbm_bound_weak(c); }
constexpr dbm_bound_t lt(int32_t c) { return dbm_bound_strict(c); }

// Whether the integer or half-integer valuation (doubled: point2[i] = 2 x_i,
// point2[0] = 0) satisfies the diagram, by following its path.
inline bool contains_doubled(cdd_ref_t r, const std::vector<int64_t>& point2)
{
    while (!cdd_is_terminal(r)) {
        const cdd_level_info_t* info = cdd_level_info(cdd_level_of(r));
        const cdd_pair_t* pairs = cdd_pairs(cdd_node(r));
        // v = x_i - x_j satisfies raw bound b when 2v < b + (b & 1), i.e.
        // v < c or v <= c.
        int64_t v2 = point2[info->clock_i] - point2[info->clock_j];
        uint32_t k = 0;
        for (;; ++k) {
            dbm_bound_t b = pairs[k].bound;
            if (b == DBM_INFINITY) {
                break;
            }
            int64_t c2 = int64_t(b >> 1) * 2;
            if ((b & 1) ? v2 <= c2 : v2 < c2) {
                break;
            }
        }
        r = pairs[k].child ^ (r & 1);
    }
    return r == cdd_true;
}

// The same test on a zone.
inline bool zone_contains_doubled(const dbm_bound_t* dbm, uint32_t dim, const std::vector<int64_t>& point2)
{
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t b = dbm[i * dim + j];
            if (b == DBM_INFINITY) {
                continue;
            }
            int64_t v2 = point2[i] - point2[j];
            int64_t c2 = int64_t(b >> 1) * 2;
            if ((b & 1) ? v2 > c2 : v2 >= c2) {
                return false;
            }
        }
    }
    return true;
}

} // namespace cdd_testing

#endif
