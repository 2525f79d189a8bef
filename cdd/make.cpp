/*
 * Makes diagram nodes unique. Each manager keeps a table per level whose buckets hold chains
 * sorted in descending key order. find_or_make hashes the key and searches the chain. It either
 * revives an equal node or allocates one, copies the key behind the header, links it in and
 * references its children. Boolean nodes keep their low child regular and diff nodes their first
 * child, with any complement moved onto the returned edge, so complemented variants share one
 * node.
 */
#include "cdd/make.h"

#include "cdd/error.h"
#include "cdd/refs.h"
#include "cdd/state.h"
#include "cdd/store.h"
#include "cdd/workstack.h"

#include <cstring>
#include <new>

namespace {

// > 0 when the node's key is greater than key, 0 when equal.
int compare(const cdd_manager_t* manager, const cdd_node_t* node, const void* key)
{
    // The key is stored directly after the node header.
    const void* payload = node + 1;
    if (manager->width != 0) {
        // Diff keys compare as raw bytes, padding included, so the padding must be zero.
        return std::memcmp(payload, key, manager->width * sizeof(cdd_pair_t));
    }
    const cdd_ref_t* a = static_cast<const cdd_ref_t*>(payload);
    const cdd_ref_t* b = static_cast<const cdd_ref_t*>(key);
    if (a[0] != b[0]) {
        return a[0] > b[0] ? 1 : -1;
    }
    return a[1] == b[1] ? 0 : (a[1] > b[1] ? 1 : -1);
}

// The link before which key belongs in its chain (the chain is sorted in
// descending key order, so the search stops at the first node not greater).
cdd_node_t** find_link(cdd_manager_t* manager, cdd_unique_table_t* table, uint32_t hash, const void* key)
{
    // The bucket is chosen by the top bits of the hash.
    cdd_node_t** link = &table->bucket[hash >> table->shift];
    while (*link != manager->sentinel && compare(manager, *link, key) > 0) {
        link = &(*link)->next;
    }
    return link;
}

template <class Visit>
void for_each_key_child(const cdd_manager_t* manager, const void* key, Visit visit)
{
    if (manager->width == 0) {
        const cdd_ref_t* children = static_cast<const cdd_ref_t*>(key);
        visit(children[0]);
        visit(children[1]);
    } else {
        const cdd_pair_t* pairs = static_cast<const cdd_pair_t*>(key);
        for (uint32_t k = 0; k < manager->width; ++k) {
            visit(pairs[k].child);
        }
    }
}

cdd_node_t* find_or_make(cdd_manager_t* manager, uint32_t level, const void* key, size_t keySize)
{
    cdd_unique_table_t* table = cdd_unique_table(manager, level);
    uint32_t hash = manager->hash(key, manager->width);
    cdd_node_t** link = find_link(manager, table, hash, key);
    if (*link != manager->sentinel && compare(manager, *link, key) == 0) {
        cdd_node_t* found = *link;
        // An equal node may be dead and awaiting collection, so it is revived before reuse.
        cdd_revive(cdd_node_ref(found));
        return found;
    }

    // Children are referenced before the allocation, which may collect; they stay referenced by
    // the new node, and are released again if allocation fails.
    for_each_key_child(manager, key, [](cdd_ref_t child) { cdd_ref(child); });
    cdd_node_t* node;
    try {
        uint32_t collections = manager->collections;
        node = cdd_manager_alloc(manager);
        // A collection during allocation can unlink nodes from the chain, so the insertion point
        // is searched again.
        if (manager->collections != collections) {
            link = find_link(manager, table, hash, key);
        }
    } catch (const std::bad_alloc&) {
        for_each_key_child(manager, key, [](cdd_ref_t child) { cdd_drop_ref(child); });
        throw;
    }
    node->info = level;
    node->padding = 0;
    std::memcpy(node + 1, key, keySize);
    node->next = *link;
    *link = node;
    // The table is rehashed once its keys exceed its capacity.
    if (++table->keys > table->capacity) {
        cdd_unique_table_rehash(manager, table);
    }
    return node;
}

} // namespace

cdd_ref_t cdd_make_bool_node(uint32_t level, cdd_ref_t low, cdd_ref_t high)
{
    // Equal children make the test redundant.
    if (low == high) {
        return low;
    }
    // low is stored regular and its complement moves to the edge: low 7 and high 10 give key {6,
    // 11}, and the returned reference has bit 0 set.
    cdd_ref_t complement = low & 1;
    cdd_ref_t key[2] = {low ^ complement, high ^ complement};
    cdd_manager_t* manager = cdd_bool_manager_make();
    return cdd_node_ref(find_or_make(manager, level, key, sizeof(key))) ^ complement;
}

cdd_ref_t cdd_make_diff_node(uint32_t level, const cdd_pair_t* pairs, uint32_t n)
{
    // A width above the maximum is reported and 0 returned, whereas cdd_make_diff_node_grow raises
    // the maximum instead.
    if (n > cdd_state.maxWidth) {
        cdd_error(CDD_ERROR_WIDTH);
        return 0;
    }
    // The caller's padding may hold anything: the key is hashed and
    // compared as bytes, so it is copied with the padding cleared.
    cdd_pair_frame frame;
    for (uint32_t k = 0; k < n; ++k) {
        cdd_pair_push(pairs[k].child, pairs[k].bound);
    }
    return cdd_make_diff_node_grow(level, frame.pairs(), n);
}

cdd_ref_t cdd_make_diff_node_grow(uint32_t level, const cdd_pair_t* pairs, uint32_t n)
{
    // A single interval covers every value, so the node is just its child.
    if (n == 1) {
        return pairs[0].child;
    }
    if (n > cdd_state.maxWidth) {
        cdd_state.maxWidth = n;
    }
    cdd_manager_t* manager = cdd_diff_manager_make(n);
    return cdd_node_ref(find_or_make(manager, level, pairs, n * sizeof(cdd_pair_t)));
}

cdd_ref_t cdd_make_diff_node_normalised(uint32_t level, cdd_pair_t* pairs, uint32_t n)
{
    // Flips the caller's pairs in place so the first child is regular, and complements the result
    // to match.
    cdd_ref_t complement = pairs[0].child & 1;
    if (complement != 0) {
        for (uint32_t k = 0; k < n; ++k) {
            pairs[k].child ^= 1;
        }
    }
    return cdd_make_diff_node_grow(level, pairs, n) ^ complement;
}
