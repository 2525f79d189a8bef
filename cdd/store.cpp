/*
 * Manages the node memory of the diagrams: per-size managers hand out nodes from free lists filled
 * by 64 KB blocks, each aligned to its size so that a node's manager is found by masking its
 * address. Each (manager, level) pair has a hashed unique table whose bucket is the top bits of
 * the hash and whose chains end in the manager's sentinel. Dead nodes stay in their tables until a
 * collection, started by allocation or cdd_collect, moves those of every manager to the free
 * lists. The node stack is kept at least as large as all nodes together.
 */
#include "cdd/store.h"

#include "cdd/cache.h"
#include "cdd/error.h"
#include "cdd/state.h"

#include "base/hash.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// A new table has 256 buckets, indexed by the top 8 bits of the hash (32 - 24); each doubling
// lowers the shift by one.
constexpr uint32_t TABLE_CAPACITY = 1024;
constexpr uint32_t TABLE_SHIFT = 24;
constexpr uint32_t TABLE_BUCKETS = 256;

// XOR of the two 32-bit halves of a reference.
uint32_t fold(cdd_ref_t r) { return uint32_t(uint64_t(r)) ^ uint32_t(uint64_t(r) >> 32); }

uint32_t hash_pairs(const void* payload, uint32_t width)
{
    // The payload is hashed as width * sizeof(cdd_pair_t) / 4 words, padding included.
    return base_hash32(static_cast<const uint32_t*>(payload), width * sizeof(cdd_pair_t) / sizeof(uint32_t),
                       width);
}

uint32_t hash_bool(const void* payload, uint32_t)
{
    const cdd_ref_t* children = static_cast<const cdd_ref_t*>(payload);
    // low and high are weighted differently, so swapping them changes the hash.
    return (fold(children[1]) + fold(children[0]) * 0xc00005u) * 4256249u;
}

uint64_t processor_microseconds() { return uint64_t(double(std::clock()) * 1e6 / CLOCKS_PER_SEC); }

cdd_manager_t* create_manager(uint32_t width)
{
    // Every failure path frees what was made before it; cdd_out_of_memory then reports and throws.
    auto* manager = new (std::nothrow) cdd_manager_t{};
    if (manager == nullptr) {
        cdd_out_of_memory();
    }
    manager->width = width;
    manager->nodeSize = width == 0 ? CDD_BOOL_NODE_SIZE : cdd_diff_node_size(width);
    manager->hash = width == 0 ? hash_bool : hash_pairs;
    manager->sentinel = static_cast<cdd_node_t*>(std::calloc(1, manager->nodeSize));
    if (manager->sentinel == nullptr) {
        delete manager;
        cdd_out_of_memory();
    }
    try {
        // One table slot per level, null until cdd_unique_table makes it.
        manager->tables.assign(cdd_state.levels.size(), nullptr);
    } catch (const std::bad_alloc&) {
        std::free(manager->sentinel);
        delete manager;
        cdd_out_of_memory();
    }
    return manager;
}

// Keeps room in the node stack for every node of the store plus a margin,
// so that a revival or a walk (which push each node at most once) never
// has to grow it half-way. False when no memory can be had.
bool reserve_node_stack(size_t moreNodes)
{
    // Counts every node of the store plus the block about to be added; growing to at least double
    // the old size keeps successive blocks from resizing each time.
    size_t nodes = moreNodes + 64;
    for (cdd_manager_t* each : cdd_managers()) {
        nodes += each->total;
    }
    if (cdd_state.nodeStack.size() >= nodes) {
        return true;
    }
    try {
        cdd_state.nodeStack.resize(std::max(nodes, 2 * cdd_state.nodeStack.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Links a new block's nodes into the free list in address order, before
// the previous free list. False when no memory can be had.
bool add_block(cdd_manager_t* manager)
{
    size_t count = (CDD_BLOCK_SIZE - sizeof(cdd_block_t)) / manager->nodeSize;
    // Reserved before the block is taken, so a failure leaves the manager as it was.
    if (!reserve_node_stack(count)) {
        return false;
    }
    // Aligned to its own size, so cdd_manager_of finds this header by masking a node's address.
    void* memory = std::aligned_alloc(CDD_BLOCK_SIZE, CDD_BLOCK_SIZE);
    if (memory == nullptr) {
        return false;
    }
    auto* block = static_cast<cdd_block_t*>(memory);
    block->next = manager->blockList;
    block->manager = manager;
    manager->blockList = block;

    char* first = static_cast<char*>(memory) + sizeof(cdd_block_t);
    cdd_node_t* next = manager->freeList;
    // Built backwards so that the list runs in address order. Example: with count 3, node2 links
    // to the old list, node1 to node2, node0 to node1, and node0 becomes the head.
    for (size_t k = count; k-- > 0;) {
        auto* node = reinterpret_cast<cdd_node_t*>(first + k * manager->nodeSize);
        node->next = next;
        // info 0 means level 0, count 0, not dead.
        node->info = 0;
        node->padding = 0;
        next = node;
    }
    manager->freeList = next;
    manager->free += count;
    manager->total += count;
    manager->blocks++;
    return true;
}

// Moves the manager's dead nodes from its tables to its free list.
void free_dead(cdd_manager_t* manager)
{
    for (cdd_unique_table_t* table : manager->tables) {
        if (table == nullptr || table->dead == 0) {
            continue;
        }
        for (uint32_t b = 0; b < table->buckets; ++b) {
            cdd_node_t** link = &table->bucket[b];
            // Unlinks through the pointer to the link, so the successor of a removed node is
            // examined next without advancing.
            while (*link != manager->sentinel) {
                cdd_node_t* node = *link;
                if (cdd_node_is_dead(node)) {
                    *link = node->next;
                    node->info = 0;
                    node->next = manager->freeList;
                    manager->freeList = node;
                } else {
                    link = &node->next;
                }
            }
        }
        // Every dead node of the table was unlinked above.
        table->keys -= table->dead;
        table->dead = 0;
    }
    manager->free += manager->dead;
    manager->dead = 0;
    manager->collections++;
}

} // namespace

cdd_manager_t* cdd_diff_manager(uint32_t n)
{
    return n < cdd_state.diffManagers.size() ? cdd_state.diffManagers[n] : nullptr;
}

cdd_manager_t* cdd_diff_manager_make(uint32_t n)
{
    if (n >= cdd_state.diffManagers.size()) {
        try {
            // New slots are null; a slot stays null when create_manager throws.
            cdd_state.diffManagers.resize(n + 1, nullptr);
        } catch (const std::bad_alloc&) {
            cdd_out_of_memory();
        }
    }
    cdd_manager_t*& manager = cdd_state.diffManagers[n];
    if (manager == nullptr) {
        manager = create_manager(n);
    }
    return manager;
}

cdd_manager_t* cdd_bool_manager_make()
{
    if (cdd_state.boolManager == nullptr) {
        cdd_state.boolManager = create_manager(0);
    }
    return cdd_state.boolManager;
}

cdd_unique_table_t* cdd_unique_table(cdd_manager_t* manager, uint32_t level)
{
    cdd_unique_table_t*& table = manager->tables[level];
    if (table == nullptr) {
        auto* made = new (std::nothrow) cdd_unique_table_t{};
        auto** bucket = static_cast<cdd_node_t**>(std::malloc(TABLE_BUCKETS * sizeof(cdd_node_t*)));
        if (made == nullptr || bucket == nullptr) {
            delete made;
            std::free(bucket);
            cdd_out_of_memory();
        }
        made->level = level;
        made->capacity = TABLE_CAPACITY;
        made->shift = TABLE_SHIFT;
        made->buckets = TABLE_BUCKETS;
        made->bucket = bucket;
        for (uint32_t k = 0; k < TABLE_BUCKETS; ++k) {
            // Every bucket starts as an empty chain holding only the sentinel.
            bucket[k] = manager->sentinel;
        }
        table = made;
    }
    return table;
}

cdd_node_t* cdd_manager_alloc(cdd_manager_t* manager)
{
    if (manager->freeList == nullptr) {
        // Collects only when more than 20 % of the nodes are dead: total 1000 with dead 201
        // collects, while dead 200 adds a block. A manager with total 0 always adds a block.
        if (manager->dead * 100 > manager->total * 20) {
            cdd_manager_collect(manager);
        }
        if (manager->freeList == nullptr && !add_block(manager)) {
            cdd_out_of_memory();
        }
    }
    cdd_node_t* node = manager->freeList;
    manager->freeList = node->next;
    manager->free--;
    manager->live++;
    return node;
}

void cdd_manager_collect(cdd_manager_t* manager)
{
    // The hook may drop references: the caches are cleared after it.
    if (cdd_state.precollectHook != nullptr) {
        cdd_state.precollectHook();
    }
    cdd_cache_clear_dead();
    uint64_t start = processor_microseconds();
    // Every manager's dead nodes go at once: a dead node of one manager may
    // hang over dead nodes of another, and reviving it needs them.
    for (cdd_manager_t* each : cdd_managers()) {
        // The requesting manager always goes through free_dead, so its collection count rises even
        // when it had no dead nodes.
        if (each == manager || each->dead > 0) {
            free_dead(each);
        }
    }
    uint64_t time = processor_microseconds() - start;
    manager->collectTime += time;
    cdd_state.collectTime += time;
    cdd_state.collections++;
    if (cdd_state.collectHandler != nullptr) {
        cdd_collect_info_t info{manager->total, manager->free, time, cdd_state.collectTime, cdd_state.collections};
        cdd_state.collectHandler(&info);
    }
}

void cdd_unique_table_rehash(cdd_manager_t* manager, cdd_unique_table_t* table)
{
    // At shift 0 the bucket index already uses every hash bit.
    if (table->shift == 0) {
        return;
    }
    uint64_t start = processor_microseconds();
    uint32_t buckets = table->buckets * 2;
    auto** bucket = static_cast<cdd_node_t**>(std::malloc(size_t(buckets) * sizeof(cdd_node_t*)));
    if (bucket == nullptr) {
        return;
    }
    uint32_t shift = table->shift - 1;
    size_t payloadOffset = sizeof(cdd_node_t);
    for (uint32_t b = 0; b < table->buckets; ++b) {
        // Old bucket b held the nodes with hash >> old shift == b, so the next lower bit sends
        // each to 2b or 2b+1: from shift 24 to 23, bucket 5 splits into 10 and 11. Appending
        // through tail pointers keeps each chain in its old order.
        cdd_node_t** tails[2] = {&bucket[2 * b], &bucket[2 * b + 1]};
        for (cdd_node_t* node = table->bucket[b]; node != manager->sentinel;) {
            cdd_node_t* next = node->next;
            const void* payload = reinterpret_cast<const char*>(node) + payloadOffset;
            uint32_t side = (manager->hash(payload, manager->width) >> shift) & 1;
            *tails[side] = node;
            tails[side] = &node->next;
            node = next;
        }
        *tails[0] = manager->sentinel;
        *tails[1] = manager->sentinel;
    }
    std::free(table->bucket);
    table->bucket = bucket;
    table->buckets = buckets;
    // Capacity doubles with the buckets, keeping the allowed keys per bucket the same.
    table->capacity *= 2;
    table->shift = shift;
    uint64_t time = processor_microseconds() - start;
    cdd_state.rehashes++;
    cdd_state.rehashTime += time;
    if (cdd_state.rehashHandler != nullptr) {
        cdd_rehash_info_t info{table->level, table->buckets, table->keys, table->capacity, cdd_state.rehashes,
                               time, cdd_state.rehashTime};
        cdd_state.rehashHandler(&info);
    }
}

void cdd_collect()
{
    for (cdd_manager_t* manager : cdd_managers()) {
        // Needs at most 5 % free and over 20 % dead: total 1000, free 50 and dead 201 collects.
        // One collection is enough, as it frees the dead nodes of every manager.
        if (manager->total * 5 >= manager->free * 100 && manager->dead * 100 > manager->total * 20) {
            cdd_manager_collect(manager);
            return;
        }
    }
}

size_t cdd_manager_range_t::slots() { return cdd_state.diffManagers.size() + 1; }

cdd_manager_t* cdd_manager_range_t::at(size_t slot)
{
    return slot == 0 ? cdd_state.boolManager : cdd_state.diffManagers[slot - 1];
}

cdd_manager_range_t cdd_managers() { return {}; }

void cdd_manager_free(cdd_manager_t* manager)
{
    for (cdd_unique_table_t* table : manager->tables) {
        if (table != nullptr) {
            std::free(table->bucket);
            delete table;
        }
    }
    // Nodes live inside blocks, so freeing the blocks releases them all; aligned_alloc memory is
    // released with std::free.
    for (cdd_block_t* block = manager->blockList; block != nullptr;) {
        cdd_block_t* next = block->next;
        std::free(block);
        block = next;
    }
    std::free(manager->sentinel);
    delete manager;
}
