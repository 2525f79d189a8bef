#include "dbm/dbm.h"
#include "dbm/federation.h"
#include "dbm/federation_detail.h"

// A valuation x can delay into a convex zone g avoiding a convex zone b
// exactly when it never meets b on its way (x in g's past but not in b's)
// or it reaches a point of g that is still before b (x in the past of g
// within b's past, minus b). For convex g the valuations that avoid every
// bad zone are the intersection of those that avoid each one: of two
// delays into g that avoid b1 and b2, the shorter avoids both.

using dbm_detail::ListBuilder;

namespace {

// A node holding a copy of the zone; null when none could be had.
dbm_node_t* copy_of(const dbm_bound_t* zone, uint32_t dim, bool* ok, dbm_node_allocator_t* allocator)
{
    return dbm_list_copy_dbm_checked(zone, dim, ok, allocator);
}

// The valuations of past (the past of g) that can delay into g without
// meeting b.
dbm_node_t* avoiding(const dbm_bound_t* g, const dbm_bound_t* past, const dbm_bound_t* b, uint32_t dim, bool* ok,
                     dbm_node_allocator_t* allocator)
{
    dbm_node_t* bad_past = copy_of(b, dim, ok, allocator);
    if (bad_past == nullptr) {
        return nullptr;
    }
    dbm_down(bad_past->zone(), dim);
    dbm_node_t* result = dbm_subtract(past, bad_past->zone(), dim, ok, allocator);
    dbm_node_t* before = *ok ? copy_of(g, dim, ok, allocator) : nullptr;
    if (before != nullptr && dbm_intersect(before->zone(), bad_past->zone(), dim)) {
        dbm_node_t* pieces = dbm_subtract(before->zone(), b, dim, ok, allocator);
        dbm_list_down(pieces, dim);
        dbm_detail::prepend_list(&result, pieces);
    }
    dbm_list_free_nodes(allocator, bad_past);
    dbm_list_free_nodes(allocator, before);
    if (!*ok) {
        dbm_list_free_nodes(allocator, result);
        return nullptr;
    }
    return result;
}

// The timed predecessors of the member g avoiding every bad zone.
dbm_node_t* predecessors(const dbm_bound_t* g, uint32_t dim, const dbm_node_t* bad, bool* ok,
                         dbm_node_allocator_t* allocator)
{
    dbm_node_t* past = copy_of(g, dim, ok, allocator);
    if (past == nullptr) {
        return nullptr;
    }
    dbm_down(past->zone(), dim);
    dbm_fed_t reach = {copy_of(past->zone(), dim, ok, allocator), dim};
    for (; bad != nullptr && reach.first != nullptr && *ok; bad = bad->next) {
        dbm_node_t* allowed = avoiding(g, past->zone(), bad->zone(), dim, ok, allocator);
        dbm_node_t* both = *ok ? dbm_list_intersect_list(reach.first, allowed, dim, ok, allocator) : nullptr;
        dbm_list_free_nodes(allocator, allowed);
        dbm_list_free_nodes(allocator, reach.first);
        reach.first = both;
        dbm_fed_reduce(&reach, allocator);
    }
    dbm_list_free_nodes(allocator, past);
    if (!*ok) {
        dbm_list_free_nodes(allocator, reach.first);
        return nullptr;
    }
    return reach.first;
}

} // namespace

int dbm_fed_predt(dbm_fed_t* federation, const dbm_node_t* bad, dbm_node_allocator_t* allocator)
{
    const uint32_t dim = federation->dim;
    if (bad == nullptr) {
        dbm_list_down(federation->first, dim);
        return 0;
    }
    bool ok = true;
    ListBuilder result;
    for (const dbm_node_t* g = federation->first; g != nullptr && ok; g = g->next) {
        result.append_list(predecessors(g->zone(), dim, bad, &ok, allocator));
    }
    dbm_list_free_nodes(allocator, federation->first);
    federation->first = nullptr;
    if (!ok) {
        result.discard(allocator);
        return -1;
    }
    federation->first = result.take();
    return 0;
}
