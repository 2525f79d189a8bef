/*
 * Subtracts zones from zones and federations using the minimal constraints of the zone being
 * removed. For each such constraint a member does not already satisfy, a copy of the member is cut
 * down to that constraint's complement. MinimalConstraints computes the constraints once per
 * subtracted zone into a bit matrix, which is reused for every member. Subtracting a list is a
 * chain of single-zone subtractions, and the relation, equality and expensive reduction functions
 * are built on that chain. On allocation failure, partial results are freed and ok is set false or
 * -1 is returned.
 */
#include "dbm/dbm.h"
#include "dbm/federation.h"
#include "dbm/federation_detail.h"
#include "dbm/minimal.h"
#include "dbm/scratch.h"

#include <bit>

using dbm_detail::ListBuilder;
using dbm_detail::remove_node;

namespace {

// Calls visit(i, j) for the first n set bits of a dim x dim bit matrix, in
// bit order, until it answers false; answers whether all were visited.
template <class Visit>
bool for_each_constraint(const uint32_t* bits, uint32_t dim, uint32_t n, Visit visit)
{
    // n counts the bits still to visit, so it must not exceed the number of set bits. rest &= rest
    // - 1 clears the lowest set bit. For dim 3, bit 5 of word 0 is the constraint (1, 2).
    for (uint32_t word = 0; n != 0; ++word) {
        for (uint32_t rest = bits[word]; rest != 0 && n != 0; rest &= rest - 1, --n) {
            uint32_t index = word * 32 + uint32_t(std::countr_zero(rest));
            if (!visit(index / dim, index % dim)) {
                return false;
            }
        }
    }
    return true;
}

// The minimal constraints of a zone, on the stack up to 256 clocks.
class MinimalConstraints {
public:
    // bits_ is declared before n_, so it is built first and n_ can count into it. Without storage,
    // n_ is 0.
    MinimalConstraints(const dbm_bound_t* zone, uint32_t dim)
        : bits_(dbm_bit_matrix_words(dim)), n_(bits_.ok() ? dbm_minimal_constraints(zone, dim, bits_.get()) : 0)
    {
    }
    bool ok() const { return bits_.ok(); }
    const uint32_t* bits() { return bits_.get(); }
    uint32_t n() const { return n_; }

private:
    dbm_detail::ScratchWords<dbm_bit_matrix_words(dbm_detail::scratch_dim)> bits_;
    uint32_t n_;
};

// a minus b for b's minimal constraints: a copy of a when they are
// disjoint, else the pieces.
dbm_node_t* subtract_with(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, bool* ok,
                          dbm_node_allocator_t* allocator, MinimalConstraints& minimal)
{
    // A disjoint b removes nothing, so the result is a plain copy of a.
    if (dbm_is_disjoint_minimal(a, b, dim, minimal.bits(), minimal.n())) {
        return dbm_list_copy_dbm_checked(a, dim, ok, allocator);
    }
    return dbm_subtract_minimal(a, b, dim, ok, allocator, minimal.bits(), minimal.n());
}

} // namespace

bool dbm_is_disjoint_minimal(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, const uint32_t* bits,
                             uint32_t n)
{
    // The zones are disjoint as soon as dbm_bounds_contradict finds one of b's minimal bounds on
    // x_i - x_j at odds with a's bound on the reverse difference. for_each_constraint stops at
    // that bound and answers false.
    return !for_each_constraint(bits, dim, n, [&](uint32_t i, uint32_t j) {
        return !dbm_bounds_contradict(b[i * dim + j], a[j * dim + i]);
    });
}

dbm_node_t* dbm_subtract_minimal(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, bool* ok,
                                 dbm_node_allocator_t* allocator, const uint32_t* bits, uint32_t n)
{
    *ok = true;
    dbm_node_t* pieces = nullptr;
    // Makes one piece for each minimal constraint of b that is tighter than a's own entry, namely
    // a with that constraint reversed. Pieces are not made disjoint from one another and may
    // overlap. If a meets every constraint, a lies in b and the result is empty with ok true.
    bool all = for_each_constraint(bits, dim, n, [&](uint32_t i, uint32_t j) {
        dbm_bound_t bound = b[i * dim + j];
        if (bound >= a[i * dim + j]) {
            return true;  // a satisfies it: no piece outside it
        }
        dbm_node_t* piece = dbm_list_copy_dbm(a, dim, allocator);
        if (piece == nullptr) {
            return false;
        }
        // The complement x_j - x_i < -c; a piece of a zone that already
        // lies in it is the zone itself.
        dbm_bound_t complement = dbm_bound_negate(bound);
        dbm_bound_t* zone = piece->zone();
        if (complement < zone[j * dim + i]) {
            zone[j * dim + i] = complement;
            dbm_close_entry(zone, dim, j, i);
        }
        piece->next = pieces;
        pieces = piece;
        return true;
    });
    // A failed copy drops the pieces already made, so the caller gets either all pieces or none.
    if (!all) {
        dbm_list_free_nodes(allocator, pieces);
        *ok = false;
        return nullptr;
    }
    return pieces;
}

dbm_node_t* dbm_subtract(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim, bool* ok,
                         dbm_node_allocator_t* allocator)
{
    *ok = true;
    // With fewer than two clocks the difference is taken as empty without looking at a or b.
    if (dim < 2) {
        return nullptr;
    }
    MinimalConstraints minimal(b, dim);
    if (!minimal.ok()) {
        *ok = false;
        return nullptr;
    }
    return subtract_with(a, b, dim, ok, allocator, minimal);
}

dbm_fed_t dbm_list_subtract_dbm(const dbm_node_t* list, uint32_t dim, const dbm_bound_t* dbm, bool* ok,
                                dbm_node_allocator_t* allocator)
{
    *ok = true;
    // An empty list, or fewer than two clocks, gives an empty federation with ok true.
    if (dim < 2 || list == nullptr) {
        return {nullptr, dim};
    }
    MinimalConstraints minimal(dbm, dim);
    *ok = minimal.ok();
    ListBuilder result;
    // The loop stops at the first failure, and the partial result is then discarded so the
    // returned federation is empty.
    for (; list != nullptr && *ok; list = list->next) {
        result.append_list(subtract_with(list->zone(), dbm, dim, ok, allocator, minimal));
    }
    if (!*ok) {
        result.discard(allocator);
    }
    return {result.take(), dim};
}

int dbm_fed_subtract_dbm(dbm_fed_t* federation, const dbm_bound_t* dbm, dbm_node_allocator_t* allocator)
{
    const uint32_t dim = federation->dim;
    if (federation->first == nullptr) {
        return 0;
    }
    if (dim < 2) {
        dbm_list_free_nodes(allocator, federation->first);
        federation->first = nullptr;
        return 0;
    }
    MinimalConstraints minimal(dbm, dim);
    bool ok = minimal.ok();
    // If dbm's minimal constraints could not be had, ok is false and no member is visited.
    for (dbm_node_t** link = &federation->first; *link != nullptr && ok;) {
        const dbm_bound_t* member = (*link)->zone();
        if (dbm_is_disjoint_minimal(member, dbm, dim, minimal.bits(), minimal.n())) {
            link = &(*link)->next;
            continue;
        }
        // When the member lies inside dbm there are no pieces and the member simply disappears. On
        // failure pieces is null, the member is still removed, and the loop ends.
        dbm_node_t* pieces = dbm_subtract_minimal(member, dbm, dim, &ok, allocator, minimal.bits(), minimal.n());
        remove_node(link, allocator);
        // Advancing link past each spliced piece keeps the loop from subtracting dbm again from
        // pieces that already lie outside it.
        while (pieces != nullptr) {  // each piece in place, the link after it
            dbm_node_t* piece = pieces;
            pieces = pieces->next;
            piece->next = *link;
            *link = piece;
            link = &piece->next;
        }
    }
    // After a failure the whole federation is freed, so callers see it empty along with -1.
    if (!ok) {
        dbm_list_free_nodes(allocator, federation->first);
        federation->first = nullptr;
        return -1;
    }
    return 0;
}

int dbm_fed_subtract_list(dbm_fed_t* federation, const dbm_node_t* list, dbm_node_allocator_t* allocator)
{
    // Stops early once the federation is empty. A failure leaves the federation empty.
    for (; list != nullptr && federation->first != nullptr; list = list->next) {
        if (dbm_fed_subtract_dbm(federation, list->zone(), allocator) != 0) {
            return -1;
        }
    }
    return 0;
}

dbm_fed_t dbm_list_subtract_list(const dbm_node_t* a, uint32_t dim, const dbm_node_t* b, bool* ok,
                                 dbm_node_allocator_t* allocator)
{
    if (b == nullptr) {
        return {dbm_list_copy(a, dim, ok, allocator), dim};
    }
    // The first zone of b is subtracted into new nodes, so a never changes, and the rest of b is
    // then subtracted from that result in place. On failure the returned federation is empty and
    // ok is false.
    dbm_fed_t result = dbm_list_subtract_dbm(a, dim, b->zone(), ok, allocator);
    if (*ok && dbm_fed_subtract_list(&result, b->next, allocator) != 0) {
        *ok = false;
    }
    return result;
}

dbm_node_t* dbm_subtract_fed(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim, bool* ok,
                             dbm_node_allocator_t* allocator)
{
    if (list == nullptr) {
        // With nothing to subtract, the result is a copy of dbm.
        return dbm_list_copy_dbm_checked(dbm, dim, ok, allocator);
    }
    *ok = true;
    if (dim < 2) {
        return nullptr;
    }
    dbm_fed_t rest = dbm_fed_from_dbm(dbm, dim, allocator);
    // A null first node from dbm_fed_from_dbm is treated as failure, the same as a failed
    // subtraction.
    if (rest.first == nullptr || dbm_fed_subtract_list(&rest, list, allocator) != 0) {
        *ok = false;
        return nullptr;
    }
    return rest.first;
}

// --- Relations ---------------------------------------------------------------------

int dbm_relation_fed(const dbm_bound_t* dbm, const dbm_node_t* list, uint32_t dim, bool* ok,
                     dbm_node_allocator_t* allocator)
{
    *ok = true;
    // An empty list is included in any zone.
    if (list == nullptr) {
        return DBM_SUPERSET;
    }
    if (dim < 2) {
        return DBM_EQUAL;
    }
    // includes_all tracks whether dbm includes every member, and in_one whether some member
    // includes dbm. Several members together can cover dbm when none does alone, which needs the
    // subtraction. For one clock x, dbm 0 ≤ x ≤ 4 against members 0 ≤ x ≤ 2 and 2 ≤ x ≤ 4 leaves
    // nothing after subtraction and includes both members, so both bits are set.
    bool includes_all = true;
    bool in_one = false;
    for (const dbm_node_t* member = list; member != nullptr; member = member->next) {
        int relation = dbm_relation(dbm, member->zone(), dim);
        in_one |= (relation & DBM_SUBSET) != 0;
        includes_all &= (relation & DBM_SUPERSET) != 0;
    }
    bool covered = in_one;
    if (!covered) {
        dbm_node_t* rest = dbm_subtract_fed(dbm, list, dim, ok, allocator);
        if (!*ok) {
            // ok is false here and the relation is not known.
            return DBM_DIFFERENT;
        }
        covered = rest == nullptr;
        dbm_list_free_nodes(allocator, rest);
    }
    return (covered ? DBM_SUBSET : 0) | (includes_all ? DBM_SUPERSET : 0);
}

namespace {

// Whether a minus b is empty; false with ok false on failure.
bool covered_by(const dbm_node_t* a, const dbm_node_t* b, uint32_t dim, bool* ok, dbm_node_allocator_t* allocator)
{
    dbm_fed_t rest = dbm_list_subtract_list(a, dim, b, ok, allocator);
    bool empty = *ok && rest.first == nullptr;
    dbm_list_free_nodes(allocator, rest.first);
    return empty;
}

} // namespace

bool dbm_fed_equal(const dbm_node_t* a, uint32_t dim_a, const dbm_node_t* b, uint32_t dim_b, bool* ok,
                   dbm_node_allocator_t* allocator)
{
    *ok = true;
    // The same list, or two empty ones, is equal without any subtraction.
    if (a == b) {
        return true;
    }
    if (dim_a != dim_b) {
        return false;
    }
    if (dim_a < 2) {
        // With fewer than two clocks any two non-empty federations are taken as the same set, so
        // only emptiness is compared.
        return (a == nullptr) == (b == nullptr);
    }
    // The lists are equal when each covers the other. The second check runs only if the first
    // answered true, and a failure answers false with ok false.
    return covered_by(a, b, dim_a, ok, allocator) && covered_by(b, a, dim_a, ok, allocator);
}

// Removes each member covered by the union of the other members still present, found by
// subtracting them all from a copy of it. A member is dropped only when the members then remaining
// cover it, so the union never shrinks. This costs one chain of subtractions per member.
int dbm_fed_reduce_expensive(dbm_fed_t* federation, dbm_node_allocator_t* allocator)
{
    const uint32_t dim = federation->dim;
    for (dbm_node_t** link = &federation->first; *link != nullptr;) {
        dbm_node_t* member = *link;
        dbm_fed_t rest = dbm_fed_from_dbm(member->zone(), dim, allocator);
        if (rest.first == nullptr) {
            // A failed copy returns -1 with the federation as it stands, and members already
            // removed stay removed.
            return -1;
        }
        for (const dbm_node_t* other = federation->first; other != nullptr && rest.first != nullptr;
             other = other->next) {
            if (other != member && dbm_fed_subtract_dbm(&rest, other->zone(), allocator) != 0) {
                return -1;  // rest is empty after the failure
            }
        }
        // An empty rest means the other members cover this one entirely.
        if (rest.first == nullptr) {
            remove_node(link, allocator);
        } else {
            dbm_list_free_nodes(allocator, rest.first);
            link = &member->next;
        }
    }
    return 0;
}
