/*
 * Implements set operations on federations, which are singly linked lists of zones of one
 * dimension. It covers union that skips included zones and drops members a new zone includes,
 * intersection with a zone or a list, convex hull, and removal of empty or redundant members.
 * In-place edits walk the list by link address so remove_node can unlink a member, and unlinked
 * nodes go to the given allocator. Functions that copy zones report allocation failure through ok
 * or a -1 result.
 */
#include "dbm/dbm.h"
#include "dbm/federation.h"
#include "dbm/federation_detail.h"

using dbm_detail::ListBuilder;
using dbm_detail::remove_node;

namespace {

// Compares the zone with the members in order, removing those it
// includes; answers false as soon as a member includes it (or equals it).
bool drop_members_included_in(dbm_fed_t* federation, const dbm_bound_t* zone, dbm_node_allocator_t* freed)
{
    // Dropping a member and then finding another that includes zone loses nothing. The dropped
    // member lies inside zone, which lies inside the later member, so the union is unchanged.
    for (dbm_node_t** link = &federation->first; *link != nullptr;) {
        int relation = dbm_relation(zone, (*link)->zone(), federation->dim);
        // Equal zones take this branch too, so a duplicate is never added.
        if (relation & DBM_SUBSET) {
            return false;
        }
        if (relation == DBM_SUPERSET) {
            remove_node(link, freed);
        } else {
            link = &(*link)->next;
        }
    }
    return true;
}

} // namespace

// Takes ownership of every node of list, and each node is either linked into the federation or
// freed. An empty federation adopts the list whole, without checking its members against each
// other.
bool dbm_fed_union_list(dbm_fed_t* federation, dbm_node_t* list, dbm_node_allocator_t* freed)
{
    if (federation->first == nullptr) {
        federation->first = list;
        return list != nullptr;
    }
    bool added = false;
    while (list != nullptr) {
        dbm_node_t* node = list;
        list = list->next;
        // Added nodes go to the front, so later nodes of list are also checked against earlier
        // ones and can drop them.
        if (drop_members_included_in(federation, node->zone(), freed)) {
            node->next = federation->first;
            federation->first = node;
            added = true;
        } else {
            // Cut from the rest of list so that dbm_list_free_nodes frees only this node.
            node->next = nullptr;
            dbm_list_free_nodes(freed, node);
        }
    }
    return added;
}

// Copies list into the federation, skipping zones a member already includes. If a copy cannot be
// made, the whole federation is freed and left empty with ok false. The answer is whether anything
// was added, or for an empty federation whether the copy has a member.
bool dbm_fed_union_copy(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* allocator,
                        bool* ok)
{
    if (federation->first == nullptr) {
        federation->first = dbm_list_copy(list, federation->dim, ok, allocator);
        return federation->first != nullptr;
    }
    *ok = true;
    bool added = false;
    for (; list != nullptr; list = list->next) {
        if (!drop_members_included_in(federation, list->zone(), allocator)) {
            continue;
        }
        dbm_node_t* node = dbm_list_copy_dbm(list->zone(), federation->dim, allocator);
        if (node == nullptr) {
            dbm_list_free_nodes(allocator, federation->first);
            federation->first = nullptr;
            *ok = false;
            return false;
        }
        node->next = federation->first;
        federation->first = node;
        added = true;
    }
    return added;
}

// --- Intersection ----------------------------------------------------------------

namespace {

// Appends the intersection of the two zones when it is not empty; false
// when no node could be had.
bool append_intersection(ListBuilder& result, const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim,
                         dbm_node_allocator_t* allocator)
{
    // A copy of a is intersected in place, so neither input changes. An empty intersection is
    // freed and still counts as success.
    dbm_node_t* node = dbm_list_copy_dbm(a, dim, allocator);
    if (node == nullptr) {
        return false;
    }
    if (dbm_intersect(node->zone(), b, dim)) {
        result.append(node);
    } else {
        dbm_list_free_nodes(allocator, node);
    }
    return true;
}

} // namespace

// Returns, as new nodes in list order, the non-empty intersections of dbm with each member. On
// failure nothing is returned and ok is false.
dbm_node_t* dbm_list_intersect_dbm(const dbm_bound_t* dbm, uint32_t dim, const dbm_node_t* list, bool* ok,
                                   dbm_node_allocator_t* allocator)
{
    *ok = true;
    ListBuilder result;
    for (; list != nullptr; list = list->next) {
        if (!append_intersection(result, list->zone(), dbm, dim, allocator)) {
            result.discard(allocator);
            *ok = false;
            return nullptr;
        }
        if (dim < 2) {
            break;  // the single valuation: one member says it all
        }
    }
    return result.take();
}

// Pairs every member of a with every member of b, giving up to the product of their lengths
// without any reduction. Two lists of two members each give at most four zones.
dbm_node_t* dbm_list_intersect_list(const dbm_node_t* a, const dbm_node_t* b, uint32_t dim, bool* ok,
                                    dbm_node_allocator_t* allocator)
{
    *ok = true;
    ListBuilder result;
    for (; a != nullptr; a = a->next) {
        for (const dbm_node_t* other = b; other != nullptr; other = other->next) {
            if (!append_intersection(result, a->zone(), other->zone(), dim, allocator)) {
                result.discard(allocator);
                *ok = false;
                return nullptr;
            }
        }
    }
    return result.take();
}

// Narrows each member in place to its intersection with dbm and removes the members left empty.
bool dbm_fed_intersect_dbm(dbm_fed_t* federation, const dbm_bound_t* dbm, dbm_node_allocator_t* allocator)
{
    for (dbm_node_t** link = &federation->first; *link != nullptr;) {
        if (dbm_intersect((*link)->zone(), dbm, federation->dim)) {
            link = &(*link)->next;
        } else {
            remove_node(link, allocator);
        }
    }
    return federation->first != nullptr;
}

int dbm_fed_intersect_list(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* allocator)
{
    // Intersecting with an empty list empties the federation.
    if (list == nullptr) {
        dbm_list_free_nodes(allocator, federation->first);
        federation->first = nullptr;
        return 0;
    }
    ListBuilder result;
    // Every member of list except the last is intersected with copies of the federation's members.
    // The last one reuses the federation's own nodes, so a failure before it leaves the federation
    // as it was. For list L1, L2, L3 and members F1, F2, the result holds the non-empty copies
    // Fi∩L1 and Fi∩L2, then Fi∩L3 made in place, up to six zones.
    for (; list->next != nullptr; list = list->next) {
        bool ok;
        result.append_list(dbm_list_intersect_dbm(list->zone(), federation->dim, federation->first, &ok, allocator));
        if (!ok) {
            result.discard(allocator);
            return -1;
        }
    }
    dbm_fed_intersect_dbm(federation, list->zone(), allocator);
    result.append_list(federation->first);
    federation->first = result.take();
    return 0;
}

// --- Hulls -------------------------------------------------------------------------

void dbm_list_convex_hull(dbm_bound_t* dbm, uint32_t dim, const dbm_node_t* list)
{
    for (; list != nullptr; list = list->next) {
        dbm_convex_hull(dbm, list->zone(), dim);
    }
}

void dbm_fed_convex_hull(dbm_fed_t* federation, dbm_node_allocator_t* allocator)
{
    // The first member grows into the hull of all members and the rest are freed. An empty
    // federation is left alone.
    if (dbm_node_t* first = federation->first) {
        dbm_list_convex_hull(first->zone(), federation->dim, first->next);
        dbm_list_free_nodes(allocator, first->next);
        first->next = nullptr;
    }
}

// --- Reduction ---------------------------------------------------------------------

void dbm_fed_remove_empty(dbm_fed_t* federation, dbm_node_allocator_t* freed)
{
    for (dbm_node_t** link = &federation->first; *link != nullptr;) {
        if (dbm_is_empty((*link)->zone(), federation->dim)) {
            remove_node(link, freed);
        } else {
            link = &(*link)->next;
        }
    }
}

bool dbm_fed_remove_included(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* freed)
{
    for (dbm_node_t** link = &federation->first; *link != nullptr;) {
        // Removes each member for which dbm_list_includes_dbm answers true against list. The
        // answer is whether any member remains.
        if (dbm_list_includes_dbm((*link)->zone(), list, federation->dim)) {
            remove_node(link, freed);
        } else {
            link = &(*link)->next;
        }
    }
    return federation->first != nullptr;
}

void dbm_fed_reduce(dbm_fed_t* federation, dbm_node_allocator_t* allocator)
{
    if (federation->first == nullptr) {
        return;
    }
    const uint32_t dim = federation->dim;
    // With fewer than two clocks all members are taken as the same zone, so only the first is
    // kept.
    if (dim < 2) {
        dbm_list_free_nodes(allocator, federation->first->next);
        federation->first->next = nullptr;
        return;
    }
    dbm_node_t** link = &federation->first;
    while (*link != nullptr) {
        const dbm_bound_t* zone = (*link)->zone();
        bool covered = false;
        // Later members strictly inside zone are removed, and if zone lies inside a later member,
        // equal ones included, zone itself is dropped. Of two equal members the later one
        // survives. Members removed before that point lay inside zone and so inside the later
        // member, so the union loses nothing.
        for (dbm_node_t** later = &(*link)->next; *later != nullptr;) {
            int relation = dbm_relation(zone, (*later)->zone(), dim);
            if (relation & DBM_SUBSET) {
                covered = true;
                break;
            }
            if (relation == DBM_SUPERSET) {
                remove_node(later, allocator);
            } else {
                later = &(*later)->next;
            }
        }
        if (covered) {
            remove_node(link, allocator);
        } else {
            link = &(*link)->next;
        }
    }
}
