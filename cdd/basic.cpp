/*
 * Builds the elementary diagrams: boolean variables, and single intervals on a clock-difference
 * level. An interval is a difference node of at most three pairs, each pair a child and the bound
 * up to which it applies. A constraint on x_i - x_j with i < j lives on the level of x_j - x_i,
 * with its bounds negated and swapped.
 */
#include "cdd/basic.h"

#include "cdd/apply.h"
#include "cdd/levels.h"
#include "cdd/make.h"
#include "cdd/refs.h"

// Infinity and minus infinity are handled first so that 1 - b is only applied to finite bounds.
// For example, b = 7 gives -6.
dbm_bound_t cdd_negate_bound(dbm_bound_t b)
{
    if (b == DBM_INFINITY) {
        return DBM_MINUS_INFINITY;
    }
    if (cdd_is_minus_infinity(b)) {
        return DBM_INFINITY;
    }
    return 1 - b;
}

cdd_ref_t cdd_interval_over(uint32_t level, dbm_bound_t low, dbm_bound_t up, cdd_ref_t inside)
{
    bool bounded_below = !cdd_is_minus_infinity(low);
    // A bounded interval with low >= up holds no value, as does one over cdd_false.
    if (inside == cdd_false || (bounded_below && low >= up)) {
        return cdd_false;
    }
    if (!bounded_below && up == DBM_INFINITY) {
        return inside;
    }
    // false below low, inside up to up, and false above it. Finite bounds on both ends give three
    // pairs, and an open end drops its false pair.
    cdd_pair_t pairs[3];
    uint32_t n = 0;
    if (bounded_below) {
        pairs[n++] = cdd_pair_t{cdd_false, low, 0};
    }
    pairs[n++] = cdd_pair_t{inside, up, 0};
    if (up != DBM_INFINITY) {
        pairs[n++] = cdd_pair_t{cdd_false, DBM_INFINITY, 0};
    }
    return cdd_make_diff_node_normalised(level, pairs, n);
}

cdd_ref_t cdd_bool_var(uint32_t level) { return cdd_hand_out(cdd_make_bool_node(level, cdd_false, cdd_true)); }

cdd_ref_t cdd_make_interval(uint32_t level, dbm_bound_t low, dbm_bound_t up)
{
    return cdd_hand_out(cdd_interval_over(level, low, up, cdd_true));
}

cdd_ref_t cdd_upper_bound(uint32_t level, dbm_bound_t up)
{
    if (cdd_is_minus_infinity(up)) {
        return cdd_false;
    }
    return cdd_make_interval(level, DBM_MINUS_INFINITY, up);
}

cdd_ref_t cdd_interval_clocks(uint32_t i, uint32_t j, dbm_bound_t low, dbm_bound_t up)
{
    if (j < i) {
        return cdd_make_interval(cdd_diff_level(i, j), low, up);
    }
    // For i < j, low < x_i - x_j <= up becomes -up <= x_j - x_i < -low, expressed through negated
    // bounds.
    return cdd_make_interval(cdd_diff_level(j, i), cdd_negate_bound(up), cdd_negate_bound(low));
}

cdd_ref_t cdd_bound_clocks(uint32_t i, uint32_t j, dbm_bound_t up)
{
    if (j < i) {
        return cdd_upper_bound(cdd_diff_level(i, j), up);
    }
    // For i < j, x_i - x_j <= up is the complement of x_j - x_i <= cdd_negate_bound(up), hence the
    // complemented upper bound.
    return cdd_upper_bound(cdd_diff_level(j, i), cdd_negate_bound(up)) ^ 1;
}

cdd_ref_t cdd_and_interval(cdd_ref_t cdd, uint32_t level, dbm_bound_t low, dbm_bound_t up)
{
    if (cdd_is_minus_infinity(low) && up == DBM_INFINITY) {
        return cdd;
    }
    cdd_ref_t interval = cdd_make_interval(level, low, up);
    // The interval is referenced across the apply, and the result is referenced while the interval
    // is dropped, so that neither can be reclaimed in between.
    cdd_ref(interval);
    cdd_ref_t result = cdd_apply(cdd, interval, CDD_AND);
    cdd_ref(result);
    cdd_drop_ref(interval);
    cdd_release(result);
    return result;
}
