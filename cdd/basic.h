#ifndef CDD_BASIC_H
#define CDD_BASIC_H

// Basic diagrams over raw bounds. An interval (low, up) holds the values v
// with low < v <= up in the order of raw bounds; DBM_MINUS_INFINITY (any raw
// value below -0x7ffffffd) and DBM_INFINITY are the open ends. Results
// carry no reference. Out of memory throws std::bad_alloc.

#include "cdd/node.h"

#include <cstdint>

// The bound of the complementary half-space, 1 - b, with DBM_INFINITY and
// DBM_MINUS_INFINITY mapped onto each other.
dbm_bound_t cdd_negate_bound(dbm_bound_t b);

// Whether b stands for DBM_MINUS_INFINITY.
inline bool cdd_is_minus_infinity(dbm_bound_t b) { return b < -0x7ffffffd; }

// The tightest finite bound whose negation a diagram also holds finitely:
// less than -1073741822 (its negation is at most 1073741822).
constexpr dbm_bound_t CDD_BOUND_TIGHTEST = -0x7ffffffc;

// A zone's entry as a diagram holds it: a tighter bound (a constant at or
// below -1073741823, which a zone may hold) is loosened to
// CDD_BOUND_TIGHTEST; every other entry is kept.
inline dbm_bound_t cdd_loosen_bound(dbm_bound_t b) { return b < CDD_BOUND_TIGHTEST ? CDD_BOUND_TIGHTEST : b; }

// The boolean variable of a boolean level.
cdd_ref_t cdd_bool_var(uint32_t level);

// low < v <= up on a clock-difference level; cdd_false for an empty
// interval, cdd_true for the full one.
cdd_ref_t cdd_make_interval(uint32_t level, dbm_bound_t low, dbm_bound_t up);

// v <= up on a clock-difference level.
cdd_ref_t cdd_upper_bound(uint32_t level, dbm_bound_t up);

// low < x_i - x_j <= up, for any two distinct clocks.
cdd_ref_t cdd_interval_clocks(uint32_t i, uint32_t j, dbm_bound_t low, dbm_bound_t up);

// x_i - x_j <= up, for any two distinct clocks.
cdd_ref_t cdd_bound_clocks(uint32_t i, uint32_t j, dbm_bound_t up);

// cdd and low < v <= up on a level; cdd itself for the full interval.
cdd_ref_t cdd_and_interval(cdd_ref_t cdd, uint32_t level, dbm_bound_t low, dbm_bound_t up);

// --- For the library's operations ------------------------------------------

// inside restricted to low < v <= up on a clock-difference level above
// inside's own (outside the interval false). inside must be referenced; the
// result may carry no reference.
cdd_ref_t cdd_interval_over(uint32_t level, dbm_bound_t low, dbm_bound_t up, cdd_ref_t inside);

#endif
