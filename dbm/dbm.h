#ifndef DBM_DBM_H
#define DBM_DBM_H

// The zone library core: difference-bound matrices over caller-owned word
// arrays. A zone of dimension dim (the reference clock 0 included) is a
// dim x dim row-major array; entry (i, j), at i * dim + j, bounds x_i - x_j.
//
// Unless a function says otherwise it expects a closed, non-empty zone and
// leaves it closed when it succeeds. Emptiness is reported by a false
// result; nothing here throws or allocates memory. Indices must be below
// dim. Bound arithmetic saturates instead of overflowing (see bound.h).

#include "dbm/bound.h"

#include <cstddef>
#include <cstdint>

// Results of dbm_relation and the encoded relations.
enum : int {
    DBM_DIFFERENT = 0,  // neither includes the other
    DBM_SUPERSET = 1,   // the first includes the second
    DBM_SUBSET = 2,     // the first is included in the second
    DBM_EQUAL = 3,
};

// Words of a touched set (one bit per clock) for dimension dim.
constexpr uint32_t dbm_touched_words(uint32_t dim) { return (dim + 31) / 32; }

// --- Creation and tests ---------------------------------------------------

// The unconstrained zone: every clock at least 0, nothing else.
void dbm_init(dbm_bound_t* dbm, uint32_t dim);

// Every clock equal to 0 except clock k, which is at least 0 and unbounded.
// For k = 0 (the reference clock) or k >= dim every clock is 0.
void dbm_init_zero_except(dbm_bound_t* dbm, uint32_t dim, uint32_t k);

// Whether the matrix equals what dbm_init makes.
bool dbm_is_unconstrained(const dbm_bound_t* dbm, uint32_t dim);

// Whether some diagonal entry is below DBM_ZERO_WEAK. Any matrix.
bool dbm_is_empty(const dbm_bound_t* dbm, uint32_t dim);

// Whether no clock has an upper bound (true for dim 1).
bool dbm_has_no_upper_bounds(const dbm_bound_t* dbm, uint32_t dim);

// Whether the integer valuation point[0..dim) (point[0] = 0) lies in the
// zone. Infinite entries bound nothing.
bool dbm_contains_point(const int32_t* point, const dbm_bound_t* dbm, uint32_t dim);

// The same for a valuation in double precision, with tolerance 1e-10.
bool dbm_contains_real_point(const double* point, const dbm_bound_t* dbm, uint32_t dim);

// --- Constraining ---------------------------------------------------------

// Tightens x_i - x_j by raw and restores closure. False when the zone
// becomes empty; then dbm[i][i] is -1.
bool dbm_constrain_one(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw);

// Tightens x_i - x_j by raw without closing, and marks i and j in the
// touched set (dbm_touched_words(dim) words) when it stored the bound.
// False when the bound contradicts the opposite entry; no mark is written
// then. Close afterwards with dbm_close_touched.
bool dbm_constrain_touched(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw,
                           uint32_t* touched);

// Applies the constraints in order and closes over the touched clocks.
// False when the zone becomes empty: the matrix is then partly tightened
// and not closed (or, when the closure found the emptiness, some diagonal
// entry is at most 0). n = 0 is true.
bool dbm_constrain_list(dbm_bound_t* dbm, uint32_t dim, const dbm_constraint_t* constraints, size_t n);

// The same with the clock indices of each constraint mapped through table
// (clock table[i] - clock table[j]).
bool dbm_constrain_list_indexed(dbm_bound_t* dbm, uint32_t dim, const uint32_t* table,
                                const dbm_constraint_t* constraints, size_t n);

// --- Closure --------------------------------------------------------------

// Floyd-Warshall closure of any matrix. False as soon as a row's diagonal
// entry drops to 0 or below (the zone is empty; later pivots are not
// applied).
bool dbm_close(dbm_bound_t* dbm, uint32_t dim);

// The same passes, but only for the pivots set in the touched set, in
// increasing order. Closes a matrix that was closed before the entries of
// the touched clocks' rows and columns were tightened.
bool dbm_close_touched(dbm_bound_t* dbm, uint32_t dim, const uint32_t* touched);

// The passes of every pivot applied to the rows in the set only. Closes a
// matrix that was closed before some entries of those rows were loosened
// (every other row is then already closed); the result of dbm_close.
bool dbm_close_loosened_rows(dbm_bound_t* dbm, uint32_t dim, const uint32_t* rows);

// One closure pass with pivot k.
bool dbm_close_pivot(dbm_bound_t* dbm, uint32_t dim, uint32_t k);

// Restores closure after the single entry (i, j) of a closed matrix was
// tightened; the caller has checked that the zone is still non-empty.
void dbm_close_entry(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j);

// --- Delay and past -------------------------------------------------------

// The future of the zone: no clock keeps an upper bound.
void dbm_up(dbm_bound_t* dbm, uint32_t dim);

// The past of the zone: the lower bounds of the clocks drop as far as the
// other constraints and x >= 0 allow.
void dbm_down(dbm_bound_t* dbm, uint32_t dim);

// --- Clock updates (1 <= k < dim, j < dim) ---------------------------------

// x_k := v (v >= 0).
void dbm_reset_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k, int32_t v);

// Forgets everything about x_k except x_k >= 0.
void dbm_free_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k);

// x_k := x_j.
void dbm_copy_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k, uint32_t j);

// x_k := x_k + v. The caller keeps x_k >= 0 (it closes or constrains the
// zone when v may be negative).
void dbm_shift_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k, int32_t v);

// x_k := x_j + v (k != j).
void dbm_assign_clock_plus(dbm_bound_t* dbm, uint32_t dim, uint32_t k, uint32_t j, int32_t v);

// Removes the lower bounds of x_k (x_k >= 0 stays).
void dbm_free_lower_bounds(dbm_bound_t* dbm, uint32_t dim, uint32_t k);

// Removes the upper bounds of x_k: every entry (k, j), j != k, becomes
// DBM_INFINITY, so x_k may grow beyond every other clock.
void dbm_free_upper_bounds(dbm_bound_t* dbm, uint32_t dim, uint32_t k);

// Whether x_k is bounded above against some clock: an entry (k, j), j != k,
// is finite. Any matrix.
bool dbm_has_upper_bound(const dbm_bound_t* dbm, uint32_t dim, uint32_t k);

// Keeps only the lower bounds of the clocks (row 0); closed result.
void dbm_keep_lower_bounds(dbm_bound_t* dbm, uint32_t dim);

// Makes every finite upper bound non-strict and re-closes when one was
// strict; the closure's result is returned (true otherwise).
bool dbm_weaken_upper_bounds(dbm_bound_t* dbm, uint32_t dim);
// The same for the lower bounds of the clocks (row 0).
bool dbm_weaken_lower_bounds(dbm_bound_t* dbm, uint32_t dim);

// --- Two zones ------------------------------------------------------------

// dst := dst intersected with src. False when empty; then some dst[i][i]
// is -1 (found while scanning) or at most 0 (found by the closure).
bool dbm_intersect(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim);

// dst := dst within src's upper bounds on the clocks (the entries (i, 0)),
// closed. False when empty, as dbm_intersect.
bool dbm_intersect_upper_bounds(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim);

// dst := the past of dst within horizon's upper bounds: dst cut to the
// entries (i, 0) of horizon, then its past (dbm_down). False when the cut
// leaves nothing; dst is then empty, as dbm_intersect leaves it.
//
// It is the part of a zone Z from which a delay reaches dst without
// crossing an invariant, provided that the invariants are upper bounds and
// differences, that Z lies within them and that horizon is Z delayed
// within them (Z itself when Z may not delay): a delay keeps Z's lower
// bounds and differences, so of what it reaches only the upper bounds need
// a check, and the invariants hold all along a delay exactly where they
// hold at its end.
bool dbm_past_within(dbm_bound_t* dst, const dbm_bound_t* horizon, uint32_t dim);

// A quick disjointness test (dim >= 2): false when some entry of one zone
// contradicts the opposite entry of the other. True does not prove that
// the zones meet.
bool dbm_may_intersect(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim);

// dst := the smallest zone containing dst and src (entrywise maximum).
void dbm_convex_hull(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim);

// The inclusion relation of two closed non-empty zones: DBM_EQUAL,
// DBM_SUPERSET (a includes b), DBM_SUBSET (a is included in b) or
// DBM_DIFFERENT. dim < 2 is DBM_EQUAL.
int dbm_relation(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim);

#endif
