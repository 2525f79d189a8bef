/*
 * Lifts single-zone operations to federations, which are singly linked lists of zones sharing one
 * dimension. The dbm_list_ functions run their zone operation over every node in list order
 * through for_each_member and never change the list's shape. The dbm_fed_constrain_ functions run
 * through constrain_members, which unlinks and frees each member the constraint leaves empty and
 * reports whether any member remains. Removed nodes go to the freed allocator passed in.
 */
#include "dbm/dbm.h"
#include "dbm/extrapolation.h"
#include "dbm/federation.h"
#include "dbm/federation_detail.h"

using dbm_detail::remove_node;

namespace {

// Hands each node's zone to operation in list order, and an empty list does nothing. The next
// pointer is read after operation returns, so operation must not free or unlink the node.
template <class Operation>
void for_each_member(dbm_node_t* list, Operation operation)
{
    for (; list != nullptr; list = list->next) {
        operation(list->zone());
    }
}

// Applies a constraining operation to every member and removes those it
// finds empty.
template <class Constrain>
bool constrain_members(dbm_fed_t* federation, dbm_node_allocator_t* freed, Constrain constrain)
{
    // Walks by the address of each link so a removal rewrites the previous next pointer, or
    // federation->first, in place. After remove_node the link is not advanced, since it then holds
    // the node that followed.
    for (dbm_node_t** link = &federation->first; *link != nullptr;) {
        // constrain answers false for a zone it left empty, and that member is freed into freed.
        if (constrain((*link)->zone())) {
            link = &(*link)->next;
        } else {
            remove_node(link, freed);
        }
    }
    // True when at least one member survives, so a federation that started empty answers false.
    return federation->first != nullptr;
}

} // namespace

// Each dbm_list_ function below passes dim and its other arguments unchanged to the zone operation
// of the same name for every member. No member is checked for emptiness or removed.
void dbm_list_up(dbm_node_t* list, uint32_t dim)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_up(zone, dim); });
}

void dbm_list_down(dbm_node_t* list, uint32_t dim)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_down(zone, dim); });
}

void dbm_list_free_clock(dbm_node_t* list, uint32_t dim, uint32_t k)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_free_clock(zone, dim, k); });
}

void dbm_list_reset_clock(dbm_node_t* list, uint32_t dim, uint32_t k, int32_t v)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_reset_clock(zone, dim, k, v); });
}

void dbm_list_copy_clock(dbm_node_t* list, uint32_t dim, uint32_t k, uint32_t j)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_copy_clock(zone, dim, k, j); });
}

void dbm_list_shift_clock(dbm_node_t* list, uint32_t dim, uint32_t k, int32_t v)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_shift_clock(zone, dim, k, v); });
}

void dbm_list_assign_clock_plus(dbm_node_t* list, uint32_t dim, uint32_t k, uint32_t j, int32_t v)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_assign_clock_plus(zone, dim, k, j, v); });
}

void dbm_list_keep_lower_bounds(dbm_node_t* list, uint32_t dim)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_keep_lower_bounds(zone, dim); });
}

void dbm_list_free_lower_bounds(dbm_node_t* list, uint32_t dim, uint32_t k)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_free_lower_bounds(zone, dim, k); });
}

void dbm_list_weaken_upper_bounds(dbm_node_t* list, uint32_t dim)
{
    // Weakening only widens a non-empty zone, so the closure cannot fail.
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_weaken_upper_bounds(zone, dim); });
}

void dbm_list_extrapolate_max_bounds(dbm_node_t* list, uint32_t dim, const int32_t* max)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_extrapolate_max_bounds(zone, dim, max); });
}

void dbm_list_extrapolate_max_bounds_plus(dbm_node_t* list, uint32_t dim, const int32_t* max)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_extrapolate_max_bounds_plus(zone, dim, max); });
}

void dbm_list_extrapolate_lu_bounds(dbm_node_t* list, uint32_t dim, const int32_t* lower, const int32_t* upper)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_extrapolate_lu_bounds(zone, dim, lower, upper); });
}

void dbm_list_extrapolate_lu_bounds_plus(dbm_node_t* list, uint32_t dim, const int32_t* lower,
                                         const int32_t* upper)
{
    for_each_member(list, [&](dbm_bound_t* zone) { dbm_extrapolate_lu_bounds_plus(zone, dim, lower, upper); });
}

// raw is passed as is to dbm_constrain_one for each member. A false answer means every member
// became empty and the federation is now empty.
bool dbm_fed_constrain_one(dbm_fed_t* federation, uint32_t i, uint32_t j, dbm_bound_t raw,
                           dbm_node_allocator_t* freed)
{
    const uint32_t dim = federation->dim;
    return constrain_members(federation, freed,
                             [&](dbm_bound_t* zone) { return dbm_constrain_one(zone, dim, i, j, raw); });
}

bool dbm_fed_constrain_list(dbm_fed_t* federation, const dbm_constraint_t* constraints, size_t n,
                            dbm_node_allocator_t* freed)
{
    const uint32_t dim = federation->dim;
    // With fewer than two clocks the constraints are not applied at all, and the answer is only
    // whether the federation has a member.
    if (dim < 2) {
        return federation->first != nullptr;
    }
    return constrain_members(federation, freed,
                             [&](dbm_bound_t* zone) { return dbm_constrain_list(zone, dim, constraints, n); });
}

// table goes with constraints to dbm_constrain_list_indexed for each member. Otherwise this
// behaves as dbm_fed_constrain_list, including the early answer for fewer than two clocks.
bool dbm_fed_constrain_list_indexed(dbm_fed_t* federation, const uint32_t* table,
                                    const dbm_constraint_t* constraints, size_t n, dbm_node_allocator_t* freed)
{
    const uint32_t dim = federation->dim;
    if (dim < 2) {
        return federation->first != nullptr;
    }
    return constrain_members(federation, freed, [&](dbm_bound_t* zone) {
        return dbm_constrain_list_indexed(zone, dim, table, constraints, n);
    });
}
