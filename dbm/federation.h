#ifndef DBM_FEDERATION_H
#define DBM_FEDERATION_H

// Unions of zones of one dimension (federations), held as singly linked
// lists of zone nodes. A list is a pointer to its first node, null for the
// empty list; every member is a closed, non-empty zone unless a function
// says otherwise.
//
// Nodes come from a node allocator made for the dimension, and nodes that
// an operation removes go back to its free list, never to the heap. Every
// list and federation handed to a function with an allocator must be made
// of that allocator's nodes.
//
// Failures (only exhausted memory) are reported by an ok flag (set true on
// entry, false on failure) or by -1 instead of 0. After a failure every
// node the operation took is on the free list again; what happens to a
// federation changed in place is said per function. Nothing here throws.

#include "dbm/bound.h"

#include <cstddef>
#include <cstdint>

// One member: the link to the next node and, after it, the dim x dim
// bounds of one zone.
struct dbm_node_t {
    dbm_node_t* next;

    dbm_bound_t* zone() { return reinterpret_cast<dbm_bound_t*>(this + 1); }
    const dbm_bound_t* zone() const { return reinterpret_cast<const dbm_bound_t*>(this + 1); }
};

// A federation: its list and the dimension of its zones.
struct dbm_fed_t {
    dbm_node_t* first;
    uint32_t dim;
};

// Nodes of one dimension: a free list in front of the heap.
struct dbm_node_allocator_t {
    dbm_node_t* free_list;
    size_t node_bytes;
    // Nodes it may still take from the heap (SIZE_MAX: no limit). Lowering
    // it caps the memory of the federations it serves.
    size_t heap_budget;
};

// --- Nodes -----------------------------------------------------------------

// An allocator for zones of dimension dim, with an empty free list.
dbm_node_allocator_t dbm_list_make_allocator(uint32_t dim);

// A node from the free list or the heap; null when none can be had. Its
// next link and zone are not initialised.
dbm_node_t* dbm_list_alloc_node(dbm_node_allocator_t* allocator);

// Puts the whole chain (null is nothing) in front of the free list.
void dbm_list_free_nodes(dbm_node_allocator_t* allocator, dbm_node_t* chain);

// Returns every node of the free list to the heap.
void dbm_list_release_allocator(dbm_node_allocator_t* allocator);

// Number of nodes of a list.
size_t dbm_list_length(const dbm_node_t* list);

// --- Construction and copying -----------------------------------------------

// A federation holding a copy of the zone; its list is empty when no node
// could be had.
dbm_fed_t dbm_fed_from_dbm(const dbm_bound_t* dbm, uint32_t dim, dbm_node_allocator_t* allocator);

// A node holding a copy of the zone (next null), or null.
dbm_node_t* dbm_list_copy_dbm(const dbm_bound_t* dbm, uint32_t dim, dbm_node_allocator_t* allocator);
dbm_node_t* dbm_list_copy_dbm_checked(const dbm_bound_t* dbm, uint32_t dim, bool* ok,
                                      dbm_node_allocator_t* allocator);

// A copy of the whole list in the same order (null on failure).
dbm_node_t* dbm_list_copy(const dbm_node_t* list, uint32_t dim, bool* ok, dbm_node_allocator_t* allocator);

// The federation takes the dimension and copies of the list's zones,
// reusing its own nodes in order. On -1 it is empty.
int dbm_fed_assign_list(dbm_fed_t* federation, const dbm_node_t* list, uint32_t dim,
                        dbm_node_allocator_t* allocator);

// Puts the unconstrained zone in front. On -1 nothing changed.
int dbm_fed_add_init(dbm_fed_t* federation, dbm_node_allocator_t* allocator);

// Puts in front the zone where every clock is 0 except clock k (k < dim),
// or where every clock is 0 (k >= dim). On -1 nothing changed.
int dbm_fed_add_zero(dbm_fed_t* federation, uint32_t k, dbm_node_allocator_t* allocator);

// --- Tests and relations --------------------------------------------------

// Whether some member equals the zone word for word.
bool dbm_list_contains_equal(const dbm_node_t* list, const dbm_bound_t* dbm, uint32_t dim);

// Whether dbm_may_intersect holds with some member.
bool dbm_list_may_intersect(const dbm_node_t* list, const dbm_bound_t* dbm, uint32_t dim);

// Whether the constraint x_i - x_j bounded by raw meets some member.
bool dbm_list_may_satisfy(const dbm_node_t* list, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw);

// Whether some member bounds no clock from above.
bool dbm_list_has_unbounded(const dbm_node_t* list, uint32_t dim);

// Whether some member contains the valuation.
bool dbm_list_contains_point(const int32_t* point, const dbm_node_t* list, uint32_t dim);
bool dbm_list_contains_real_point(const double* point, const dbm_node_t* list, uint32_t dim);

// The OR of dbm_relation(dbm, member) over the members; DBM_SUPERSET for
// the empty list.
int dbm_list_relation_bits(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim);

// Whether the zone is included in (or equal to) a single member.
bool dbm_list_includes_dbm(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim);

// The relation of the zone to the union of the list, as dbm_relation
// answers it: DBM_SUBSET is set when the zone lies in the union,
// DBM_SUPERSET when it includes every member. The empty list answers
// DBM_SUPERSET; any other list of dimension 1, DBM_EQUAL. On failure 0.
int dbm_relation_fed(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim, bool* ok,
                     dbm_node_allocator_t* allocator);

// Whether the two lists are the same set of valuations. Different
// dimensions are never equal. On failure false.
bool dbm_fed_equal(const dbm_node_t* a, uint32_t dim_a, const dbm_node_t* b, uint32_t dim_b, bool* ok,
                   dbm_node_allocator_t* allocator);

// --- Set operations ----------------------------------------------------------

// Union with subsumption; consumes the list. A zone of the list that is
// included in a member is freed, members included in it are freed, and it
// goes in front otherwise. Answers whether a zone was added.
bool dbm_fed_union_list(dbm_fed_t* federation, dbm_node_t* list, dbm_node_allocator_t* freed);

// The same with copies of the list's zones; the list stays. On failure the
// federation is empty.
bool dbm_fed_union_copy(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* allocator,
                        bool* ok);

// A new list of the non-empty intersections of the zone with each member,
// in member order.
dbm_node_t* dbm_list_intersect_dbm(const dbm_bound_t* dbm, uint32_t dim, const dbm_node_t* list, bool* ok,
                                   dbm_node_allocator_t* allocator);

// A new list of the non-empty pairwise intersections.
dbm_node_t* dbm_list_intersect_list(const dbm_node_t* a, const dbm_node_t* b, uint32_t dim, bool* ok,
                                    dbm_node_allocator_t* allocator);

// Intersects every member with the zone in place and removes the empty
// ones. Answers whether members remain.
bool dbm_fed_intersect_dbm(dbm_fed_t* federation, const dbm_bound_t* dbm, dbm_node_allocator_t* allocator);

// The federation becomes its intersection with the union of the list. On
// -1 it is unchanged.
int dbm_fed_intersect_list(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* allocator);

// dbm := the convex hull of dbm and every member.
void dbm_list_convex_hull(dbm_bound_t* dbm, uint32_t dim, const dbm_node_t* list);

// The first member becomes the hull of all, the others are freed.
void dbm_fed_convex_hull(dbm_fed_t* federation, dbm_node_allocator_t* allocator);

// --- Subtraction -------------------------------------------------------------
//
// A difference comes out as closed non-empty pieces that may overlap.
// bits and n are the minimal constraints of the subtrahend b and their
// count (dbm_minimal_constraints).

// Whether some constraint of b's minimal graph contradicts a.
bool dbm_is_disjoint_minimal(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, const uint32_t* bits,
                             uint32_t n);

// a minus b: for each minimal constraint of b tighter than a, in bit
// order, a copy of a cut to its complement, put in front of the result.
dbm_node_t* dbm_subtract_minimal(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, bool* ok,
                                 dbm_node_allocator_t* allocator, const uint32_t* bits, uint32_t n);

// a minus b; empty for dim < 2.
dbm_node_t* dbm_subtract(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, bool* ok,
                         dbm_node_allocator_t* allocator);

// Every member minus the zone, concatenated.
dbm_fed_t dbm_list_subtract_dbm(const dbm_node_t* list, uint32_t dim, const dbm_bound_t* dbm, bool* ok,
                                dbm_node_allocator_t* allocator);

// a minus the union of b (a copy of a for an empty b).
dbm_fed_t dbm_list_subtract_list(const dbm_node_t* a, uint32_t dim, const dbm_node_t* b, bool* ok,
                                 dbm_node_allocator_t* allocator);

// The zone minus the union of the list.
dbm_node_t* dbm_subtract_fed(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim, bool* ok,
                             dbm_node_allocator_t* allocator);

// In place: members disjoint from the zone stay, the others are replaced
// by their pieces. On -1 the federation is empty.
int dbm_fed_subtract_dbm(dbm_fed_t* federation, const dbm_bound_t* dbm, dbm_node_allocator_t* allocator);

// In place: subtracts every zone of the list. On -1 the federation is
// empty.
int dbm_fed_subtract_list(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* allocator);

// --- Reduction -----------------------------------------------------------------

// Removes the members that dbm_is_empty finds empty (any matrices).
void dbm_fed_remove_empty(dbm_fed_t* federation, dbm_node_allocator_t* freed);

// Removes every member included in some zone of the list. Answers whether
// members remain.
bool dbm_fed_remove_included(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* freed);

// Removes every member included in a single other member (of equal
// members the last stays).
void dbm_fed_reduce(dbm_fed_t* federation, dbm_node_allocator_t* allocator);

// Removes every member covered by the union of the others. On -1 the
// federation is the same union, perhaps not fully reduced.
int dbm_fed_reduce_expensive(dbm_fed_t* federation, dbm_node_allocator_t* allocator);

// --- Member-wise zone operations -------------------------------------------------
//
// Each applies the single-zone operation of dbm.h or extrapolation.h to
// every member of a chain, with the same preconditions.

void dbm_list_up(dbm_node_t* list, uint32_t dim);
void dbm_list_down(dbm_node_t* list, uint32_t dim);
void dbm_list_free_clock(dbm_node_t* list, uint32_t dim, uint32_t k);
void dbm_list_reset_clock(dbm_node_t* list, uint32_t dim, uint32_t k, int32_t v);
void dbm_list_copy_clock(dbm_node_t* list, uint32_t dim, uint32_t k, uint32_t j);
void dbm_list_shift_clock(dbm_node_t* list, uint32_t dim, uint32_t k, int32_t v);
void dbm_list_assign_clock_plus(dbm_node_t* list, uint32_t dim, uint32_t k, uint32_t j, int32_t v);
void dbm_list_keep_lower_bounds(dbm_node_t* list, uint32_t dim);
void dbm_list_free_lower_bounds(dbm_node_t* list, uint32_t dim, uint32_t k);
void dbm_list_weaken_upper_bounds(dbm_node_t* list, uint32_t dim);

void dbm_list_extrapolate_max_bounds(dbm_node_t* list, uint32_t dim, const int32_t* max);
void dbm_list_extrapolate_max_bounds_plus(dbm_node_t* list, uint32_t dim, const int32_t* max);
void dbm_list_extrapolate_lu_bounds(dbm_node_t* list, uint32_t dim, const int32_t* lower, const int32_t* upper);
void dbm_list_extrapolate_lu_bounds_plus(dbm_node_t* list, uint32_t dim, const int32_t* lower,
                                         const int32_t* upper);

// Constraining removes the members that become empty; each answers
// whether members remain. The list forms do nothing for dim < 2.
bool dbm_fed_constrain_one(dbm_fed_t* federation, uint32_t i, uint32_t j, dbm_bound_t raw,
                           dbm_node_allocator_t* freed);
bool dbm_fed_constrain_list(dbm_fed_t* federation, const dbm_constraint_t* constraints, size_t n,
                            dbm_node_allocator_t* freed);
bool dbm_fed_constrain_list_indexed(dbm_fed_t* federation, const uint32_t* table,
                                    const dbm_constraint_t* constraints, size_t n, dbm_node_allocator_t* freed);

// --- Timed predecessors -------------------------------------------------------------

// The federation becomes the valuations that can delay into it without
// passing through any zone of the list bad (the delay's end included).
// On -1 the federation is empty.
int dbm_fed_predt(dbm_fed_t* federation, const dbm_node_t* bad, dbm_node_allocator_t* allocator);

#endif
