/*
 * Manages the nodes of zone lists, and builds, copies and tests federations made of them. A node
 * is taken from the allocator's free list first and from the heap only while heap_budget allows,
 * and a node that is given up goes back to that free list. The construction functions get nodes
 * through dbm_list_alloc_node and fill them with copy_zone. dbm_fed_assign_list overwrites the
 * federation's own nodes in order before taking new ones. Every test except dbm_list_relation_bits
 * walks the list from its first node and stops at the first member that answers true.
 */
#include "dbm/federation.h"
#include "dbm/dbm.h"
#include "dbm/federation_detail.h"

#include "base/words.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using dbm_detail::ListBuilder;

void dbm_detail::copy_zone(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim)
{
    size_t words = size_t(dim) * dim;
    // Dimension 14 gives 196 words, copied by base_copy_words; dimension 15 gives 225 words,
    // copied with one memcpy.
    if (words < 200) {
        base_copy_words(dst, src, words);
    } else {
        std::memcpy(dst, src, words * sizeof(dbm_bound_t));
    }
}

// --- Nodes -------------------------------------------------------------------

dbm_node_allocator_t dbm_list_make_allocator(uint32_t dim)
{
    // A node is its link followed by dim * dim bounds, so dimension 3 adds 9 bounds to the header.
    // The free list starts empty, and SIZE_MAX sets no heap limit.
    return {nullptr, sizeof(dbm_node_t) + size_t(dim) * dim * sizeof(dbm_bound_t), SIZE_MAX};
}

dbm_node_t* dbm_list_alloc_node(dbm_node_allocator_t* allocator)
{
    // A reused node costs nothing from the budget.
    if (dbm_node_t* node = allocator->free_list) {
        allocator->free_list = node->next;
        return node;
    }
    if (allocator->heap_budget == 0) {
        return nullptr;
    }
    auto* node = static_cast<dbm_node_t*>(std::malloc(allocator->node_bytes));
    // SIZE_MAX is never decremented, so an unlimited allocator stays unlimited. A failed malloc
    // uses up no budget.
    if (node != nullptr && allocator->heap_budget != SIZE_MAX) {
        --allocator->heap_budget;
    }
    return node;
}

void dbm_list_free_nodes(dbm_node_allocator_t* allocator, dbm_node_t* chain)
{
    // The nodes stay reserved for this allocator and reach the heap only through
    // dbm_list_release_allocator.
    dbm_detail::prepend_list(&allocator->free_list, chain);
}

void dbm_list_release_allocator(dbm_node_allocator_t* allocator)
{
    // Only free-list nodes are returned to the heap; nodes still in lists are left alone.
    while (dbm_node_t* node = allocator->free_list) {
        allocator->free_list = node->next;
        std::free(node);
    }
}

size_t dbm_list_length(const dbm_node_t* list)
{
    size_t n = 0;
    for (; list != nullptr; list = list->next) {
        ++n;
    }
    return n;
}

// --- Construction and copying ----------------------------------------------------

dbm_node_t* dbm_list_copy_dbm(const dbm_bound_t* dbm, uint32_t dim, dbm_node_allocator_t* allocator)
{
    dbm_node_t* node = dbm_list_alloc_node(allocator);
    if (node != nullptr) {
        // A null link makes the node a one-member list that can be appended as it is.
        node->next = nullptr;
        dbm_detail::copy_zone(node->zone(), dbm, dim);
    }
    return node;
}

dbm_node_t* dbm_list_copy_dbm_checked(const dbm_bound_t* dbm, uint32_t dim, bool* ok,
                                      dbm_node_allocator_t* allocator)
{
    dbm_node_t* node = dbm_list_copy_dbm(dbm, dim, allocator);
    *ok = node != nullptr;
    return node;
}

dbm_fed_t dbm_fed_from_dbm(const dbm_bound_t* dbm, uint32_t dim, dbm_node_allocator_t* allocator)
{
    return {dbm_list_copy_dbm(dbm, dim, allocator), dim};
}

dbm_node_t* dbm_list_copy(const dbm_node_t* list, uint32_t dim, bool* ok, dbm_node_allocator_t* allocator)
{
    *ok = true;
    ListBuilder copy;
    for (; list != nullptr; list = list->next) {
        dbm_node_t* node = dbm_list_copy_dbm(list->zone(), dim, allocator);
        if (node == nullptr) {
            // The nodes copied so far go back to the free list, so a failed copy keeps no nodes.
            copy.discard(allocator);
            *ok = false;
            return nullptr;
        }
        copy.append(node);
    }
    return copy.take();
}

int dbm_fed_assign_list(dbm_fed_t* federation, const dbm_node_t* list, uint32_t dim,
                        dbm_node_allocator_t* allocator)
{
    federation->dim = dim;
    // The federation already holds exactly this list, so only the dimension is set.
    if (list == federation->first) {
        return 0;
    }
    // link walks the federation's own nodes and extends the chain only when they run out. For
    // example, assigning a one-node list to a three-node federation overwrites the first node, and
    // the other two are freed at the end.
    dbm_node_t** link = &federation->first;
    for (; list != nullptr; list = list->next) {
        if (*link == nullptr) {
            dbm_node_t* node = dbm_list_alloc_node(allocator);
            if (node == nullptr) {
                // Every node of the federation is freed, the ones already overwritten included, so
                // the federation is left empty.
                dbm_list_free_nodes(allocator, federation->first);
                federation->first = nullptr;
                return -1;
            }
            node->next = nullptr;
            *link = node;
        }
        dbm_detail::copy_zone((*link)->zone(), list->zone(), dim);
        link = &(*link)->next;
    }
    // The surplus nodes after the last copied zone go back to the free list, and the null link
    // ends the list there.
    dbm_list_free_nodes(allocator, *link);
    *link = nullptr;
    return 0;
}

namespace {

// Puts a new node in front of the federation and answers its zone, or
// null when no node could be had.
dbm_bound_t* push_front(dbm_fed_t* federation, dbm_node_allocator_t* allocator)
{
    dbm_node_t* node = dbm_list_alloc_node(allocator);
    if (node == nullptr) {
        return nullptr;
    }
    node->next = federation->first;
    federation->first = node;
    return node->zone();
}

} // namespace

int dbm_fed_add_init(dbm_fed_t* federation, dbm_node_allocator_t* allocator)
{
    dbm_bound_t* zone = push_front(federation, allocator);
    if (zone == nullptr) {
        return -1;
    }
    dbm_init(zone, federation->dim);
    return 0;
}

int dbm_fed_add_zero(dbm_fed_t* federation, uint32_t k, dbm_node_allocator_t* allocator)
{
    dbm_bound_t* zone = push_front(federation, allocator);
    if (zone == nullptr) {
        return -1;
    }
    // dbm_init_zero_except makes every clock 0 for k >= dim.
    dbm_init_zero_except(zone, federation->dim, k);
    return 0;
}

// --- Tests -----------------------------------------------------------------------

bool dbm_list_contains_equal(const dbm_node_t* list, const dbm_bound_t* dbm, uint32_t dim)
{
    for (; list != nullptr; list = list->next) {
        if (base_equal_words(list->zone(), dbm, size_t(dim) * dim)) {
            return true;
        }
    }
    return false;
}

bool dbm_list_may_intersect(const dbm_node_t* list, const dbm_bound_t* dbm, uint32_t dim)
{
    for (; list != nullptr; list = list->next) {
        if (dbm_may_intersect(list->zone(), dbm, dim)) {
            return true;
        }
    }
    return false;
}

bool dbm_list_may_satisfy(const dbm_node_t* list, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw)
{
    for (; list != nullptr; list = list->next) {
        const dbm_bound_t* zone = list->zone();
        // The member meets the constraint when its bound on x_i - x_j is already at most raw, or
        // when its opposite bound on x_j - x_i is above the negation of raw, which leaves room
        // between the two.
        if (zone[i * dim + j] <= raw || dbm_bound_negate(raw) < zone[j * dim + i]) {
            return true;
        }
    }
    return false;
}

bool dbm_list_has_unbounded(const dbm_node_t* list, uint32_t dim)
{
    for (; list != nullptr; list = list->next) {
        if (dbm_has_no_upper_bounds(list->zone(), dim)) {
            return true;
        }
    }
    return false;
}

bool dbm_list_contains_point(const int32_t* point, const dbm_node_t* list, uint32_t dim)
{
    for (; list != nullptr; list = list->next) {
        if (dbm_contains_point(point, list->zone(), dim)) {
            return true;
        }
    }
    return false;
}

bool dbm_list_contains_real_point(const double* point, const dbm_node_t* list, uint32_t dim)
{
    for (; list != nullptr; list = list->next) {
        if (dbm_contains_real_point(point, list->zone(), dim)) {
            return true;
        }
    }
    return false;
}

int dbm_list_relation_bits(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim)
{
    if (list == nullptr) {
        // The zone includes every member of an empty list.
        return DBM_SUPERSET;
    }
    int bits = 0;
    for (; list != nullptr; list = list->next) {
        // Each member's relation bits are ORed in, so one member that is not a subset keeps
        // DBM_SUBSET out only if no other member sets it.
        bits |= dbm_relation(dbm, list->zone(), dim);
    }
    return bits;
}

bool dbm_list_includes_dbm(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim)
{
    for (; list != nullptr; list = list->next) {
        // The zone must lie in a single member. A zone covered only by several members together
        // answers false.
        if (dbm_relation(dbm, list->zone(), dim) & DBM_SUBSET) {
            return true;
        }
    }
    return false;
}
