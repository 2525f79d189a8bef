#ifndef DBM_EXTRAPOLATION_H
#define DBM_EXTRAPOLATION_H

// Extrapolations of closed non-empty zones above the largest constants the
// model compares each clock with. The constants are arrays of dim plain
// integers (not raw bounds), entry 0 for the reference clock; a negative
// constant means the clock is compared with no non-negative constant.
// Each operator only widens the zone and re-closes it when needed. Nothing
// happens for dim < 2.

#include "dbm/bound.h"

#include <cstdint>

// Marks a clock that is not used at all: every bound on it is dropped.
constexpr int32_t DBM_UNUSED_CLOCK = -1073741823;

// Classic maximal-constant extrapolation.
void dbm_extrapolate_max_bounds(dbm_bound_t* dbm, uint32_t dim, const int32_t* max);

// Its extended version: a clock whose lower bound is above its constant
// loses every constraint but that lower bound.
void dbm_extrapolate_max_bounds_plus(dbm_bound_t* dbm, uint32_t dim, const int32_t* max);

// Extrapolation by lower-bound and upper-bound constants.
void dbm_extrapolate_lu_bounds(dbm_bound_t* dbm, uint32_t dim, const int32_t* lower, const int32_t* upper);

// Its extended version.
void dbm_extrapolate_lu_bounds_plus(dbm_bound_t* dbm, uint32_t dim, const int32_t* lower,
                                    const int32_t* upper);

#endif
