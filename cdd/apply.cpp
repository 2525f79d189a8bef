/*
 * Computes the binary operations on diagrams with complement edges. Terminal rules settle the
 * trivial pairs. Otherwise the recursion splits both operands at the higher of their two levels,
 * using boolean cofactors or merged interval lists, and stores each result in a direct-mapped
 * cache keyed by the operand pair and the operation. The current operation lives in
 * cdd_state.applyOp: cdd_apply sets it for one recursion and restores it even when the recursion
 * throws. Partial results are referenced while sibling results are computed, because later
 * allocations may trigger a collection.
 */
#include "cdd/apply.h"

#include "cdd/cache.h"
#include "cdd/intervals.h"
#include "cdd/make.h"
#include "cdd/refs.h"
#include "cdd/workstack.h"

#include <algorithm>
#include <utility>

// Complement edges make b ^ 1 the negation of b, so x and not x is false, x xor x is false, x xor
// not x is true, and true xor b is b ^ 1. Returning 0 tells the caller to recurse.
cdd_ref_t cdd_apply_terminal(cdd_ref_t a, cdd_ref_t b, uint32_t op)
{
    if (op == CDD_AND) {
        if (a == b || b == cdd_true || a == cdd_false) {
            return a;
        }
        if (b == cdd_false) {
            return b;
        }
        if (a == (b ^ 1)) {
            return cdd_false;
        }
        if (a == cdd_true) {
            return b;
        }
        return 0;
    }
    if (a == b) {
        return cdd_false;
    }
    if (a == (b ^ 1)) {
        return cdd_true;
    }
    if (a == cdd_false) {
        return b;
    }
    if (b == cdd_false) {
        return a;
    }
    if (a == cdd_true) {
        return b ^ 1;
    }
    if (b == cdd_true) {
        return a ^ 1;
    }
    return 0;
}

namespace {

cdd_ref_t apply_bool(cdd_ref_t a, cdd_ref_t b, uint32_t level)
{
    cdd_ref_t a0, a1, b0, b1;
    cdd_bool_cofactors(a, level, &a0, &a1);
    cdd_bool_cofactors(b, level, &b0, &b1);
    // low is referenced before high is computed, because that second recursion may allocate and
    // collect.
    cdd_ref_t low = cdd_apply_rec(a0, b0);
    cdd_ref(low);
    cdd_ref_t high = cdd_apply_rec(a1, b1);
    cdd_ref(high);
    cdd_ref_t result = cdd_make_bool_node(level, low, high);
    cdd_drop_ref(low);
    cdd_drop_ref(high);
    return result;
}

cdd_ref_t apply_diff(cdd_ref_t a, cdd_ref_t b, uint32_t level)
{
    cdd_intervals left(a, level);
    cdd_intervals right(b, level);
    cdd_pair_frame frame;
    cdd_ref_t first = cdd_apply_rec(left.child(0), right.child(0));
    cdd_ref(first);
    cdd_ref_t previous = first;
    uint32_t i = 0;
    uint32_t j = 0;
    for (;;) {
        // Walks both interval lists in order of their upper bounds. For example, with left bounds
        // {3, INF} and right bounds {5, INF}, bound 3 advances only i, bound 5 advances only j,
        // and INF ends the walk. A child equal to the previous one extends that interval instead
        // of adding a pair.
        dbm_bound_t bound = std::min(left.bound(i), right.bound(j));
        if (bound == DBM_INFINITY) {
            break;
        }
        i += left.bound(i) == bound;
        j += right.bound(j) == bound;
        cdd_ref_t child = cdd_apply_rec(left.child(i), right.child(j));
        if (child != previous) {
            cdd_pair_push(previous, bound);
            cdd_ref(child);
            previous = child;
        }
    }
    cdd_pair_push(previous, DBM_INFINITY);

    // The node is built with its first child uncomplemented. If first carries the complement bit,
    // every child is flipped and the complement moves onto the edge that is returned.
    cdd_ref_t complement = first & 1;
    uint32_t n = frame.size();
    cdd_pair_t* pairs = frame.pairs();
    for (uint32_t k = 0; k < n; ++k) {
        pairs[k].child ^= complement;
    }
    cdd_ref_t result = cdd_make_diff_node_grow(level, pairs, n) ^ complement;
    // Drops the references taken on each distinct child once the node holds them.
    for (uint32_t k = 0; k < n; ++k) {
        cdd_drop_ref(frame.pairs()[k].child);
    }
    return result;
}

} // namespace

cdd_ref_t cdd_apply_rec(cdd_ref_t a, cdd_ref_t b)
{
    uint32_t op = cdd_state.applyOp;
    if (cdd_ref_t result = cdd_apply_terminal(a, b, op)) {
        return result;
    }
    // AND and XOR are both commutative, so ordering the operands lets one cache entry serve both
    // orders.
    if (a > b) {
        std::swap(a, b);
    }
    cdd_cache_entry_t* entry = cdd_cache_slot(cdd_state.applyCache, a, b, op);
    if (cdd_cache_holds(entry, a, b, op)) {
        return entry->result;
    }
    // Splits at the smaller level number of the two operands, and that level's type chooses
    // between boolean cofactors and difference intervals.
    uint32_t level = std::min(cdd_level_of(a), cdd_level_of(b));
    cdd_ref_t result = cdd_state.levels[level].type == CDD_LEVEL_BOOL ? apply_bool(a, b, level)
                                                                       : apply_diff(a, b, level);
    cdd_cache_store(cdd_cache_slot(cdd_state.applyCache, a, b, op), result, a, b, op);
    return result;
}

cdd_ref_t cdd_apply(cdd_ref_t a, cdd_ref_t b, uint32_t op)
{
    // std::exchange keeps the outer operation, so a call made inside the library's own operations
    // leaves theirs in place.
    uint32_t saved = std::exchange(cdd_state.applyOp, op);
    cdd_ref_t result;
    try {
        result = cdd_apply_rec(a, b);
    } catch (...) {
        cdd_state.applyOp = saved;
        throw;
    }
    cdd_state.applyOp = saved;
    return cdd_hand_out(result);
}

// Builds the disjunction as not (not positive and not negative). The result is referenced while
// positive and negative are dropped, and cdd_release then hands it out without a reference.
cdd_ref_t cdd_if_then_else(cdd_ref_t f, cdd_ref_t g, cdd_ref_t h)
{
    cdd_ref_t positive = cdd_apply(f, g, CDD_AND);
    cdd_ref(positive);
    cdd_ref_t negative = cdd_apply(f ^ 1, h, CDD_AND);
    cdd_ref(negative);
    cdd_ref_t result = cdd_apply(positive ^ 1, negative ^ 1, CDD_AND) ^ 1;
    cdd_ref(result);
    cdd_drop_ref(positive);
    cdd_drop_ref(negative);
    cdd_release(result);
    return result;
}
