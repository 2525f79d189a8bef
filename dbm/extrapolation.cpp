#include "dbm/extrapolation.h"
#include "dbm/dbm.h"
#include "dbm/minimal.h"
#include "dbm/touched.h"
#include "dbm/vectorised.h"

// A clock marked by the plus operators keeps only its lower bound: its
// whole row is DBM_INFINITY afterwards, so the second step, which only
// looks at finite entries, has nothing to drop there and passes over it.

namespace {

// Whether the finite entry's constant is above c (DBM_INFINITY is not).
inline bool constant_above(dbm_bound_t raw, int32_t c)
{
    return raw != DBM_INFINITY && dbm_bound_constant(raw) > c;
}

// Whether the entry's constant is below -c.
inline bool constant_below_minus(dbm_bound_t raw, int32_t c)
{
    return int64_t(dbm_bound_constant(raw)) < -int64_t(c);
}

// The bound (-c, <), or DBM_ZERO_WEAK for a negative c: what a lower bound
// above c widens to.
inline dbm_bound_t widened_lower(int32_t c)
{
    return c < 0 ? DBM_ZERO_WEAK : dbm_bound_saturate(-2 * int64_t(c));
}

// The strict bound (-c, <) for a non-negative c.
inline dbm_bound_t strict_minus(int32_t c)
{
    return dbm_bound_saturate(-2 * int64_t(c));
}

// The shared scheme of the two classic operators: ceiling[i] drops large
// entries of row i, floor[j] widens tight entries of column j.
void extrapolate_classic(dbm_bound_t* dbm, uint32_t dim, const int32_t* ceiling, const int32_t* floor)
{
    if (dim < 2) {
        return;
    }
    bool changed = false;
    for (uint32_t i = 1; i < dim; ++i) {
        if (constant_below_minus(dbm[i], floor[i])) {
            dbm[i] = widened_lower(floor[i]);
            changed |= floor[i] != DBM_UNUSED_CLOCK;
        }
    }
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t* row = dbm + i * dim;
        for (uint32_t j = 0; j < dim; ++j) {
            if (j == i) {
                continue;
            }
            if (floor[j] == DBM_UNUSED_CLOCK) {
                row[j] = row[0];
            } else if (constant_above(row[j], ceiling[i])) {
                row[j] = DBM_INFINITY;
                changed |= ceiling[i] != DBM_UNUSED_CLOCK;
            } else if (constant_below_minus(row[j], floor[j])) {
                row[j] = strict_minus(floor[j]);
                changed = true;
            }
        }
    }
    if (changed) {
        dbm_close(dbm, dim);
    }
}

// The entries of row i but the diagonal whose constant is above c become
// DBM_INFINITY; whether any did. Branch-free so that it vectorises.
inline bool drop_above(dbm_bound_t* row, uint32_t dim, uint32_t i, int32_t c)
{
    uint32_t dropped = 0;
    for (uint32_t j = 0; j < dim; ++j) {
        dbm_bound_t raw = row[j];
        uint32_t drop = uint32_t(j != i) & uint32_t(raw != DBM_INFINITY) & uint32_t(dbm_bound_constant(raw) > c);
        row[j] = drop ? DBM_INFINITY : raw;
        dropped |= drop;
    }
    return dropped != 0;
}

// Step 2 of the plus operators: every finite entry of row i whose constant
// is above ceiling[i] becomes DBM_INFINITY; the rows changed are marked.
// The rows in freed, unbounded already, are passed over (when the set could
// hold them).
DBM_VECTORISED bool drop_large_entries(dbm_bound_t* dbm, uint32_t dim, const int32_t* ceiling,
                                       dbm_detail::TouchedSet& freed, dbm_detail::TouchedSet& rows)
{
    bool changed = false;
    for (uint32_t i = 1; i < dim; ++i) {
        if (freed.fits() && dbm_bit_is_set(freed.words(), i)) {
            continue;
        }
        if (drop_above(dbm + i * dim, dim, i, ceiling[i])) {
            rows.mark(i);
            changed = true;
        }
    }
    return changed;
}

void free_row(dbm_bound_t* dbm, uint32_t dim, uint32_t i)
{
    dbm_bound_t* row = dbm + i * dim;
    for (uint32_t j = 0; j < dim; ++j) {
        row[j] = DBM_INFINITY;
    }
    row[i] = DBM_ZERO_WEAK;
}

void free_column_below_row0(dbm_bound_t* dbm, uint32_t dim, uint32_t i)
{
    for (uint32_t r = 1; r < dim; ++r) {
        dbm[r * dim + i] = DBM_INFINITY;
    }
    dbm[i * dim + i] = DBM_ZERO_WEAK;
}

// What the plus operators changed in a closed zone: rows loosened by step
// 2, rows freed in full, and clocks whose column was freed below row 0 (a
// new bound of -x_i in row 0).
struct PlusChanges {
    explicit PlusChanges(uint32_t dim) : loosened(dim), rows(dim), columns(dim) {}

    dbm_detail::TouchedSet loosened;
    dbm_detail::TouchedSet rows;  // freed
    dbm_detail::TouchedSet columns;
    bool any = false;
};

// Row j's entries of the freed columns (lower[i] finite: the bound of -x_i)
// become x_j's upper bound `upper` plus lower[i]; the others stay.
inline void fill_freed_columns(dbm_bound_t* __restrict row, const dbm_bound_t* __restrict lower,
                               dbm_bound_t upper, uint32_t dim)
{
    for (uint32_t i = 0; i < dim; ++i) {
        dbm_bound_t bound = lower[i];
        dbm_bound_t sum = upper == DBM_INFINITY ? DBM_INFINITY : dbm_bound_add_finite(upper, bound);
        row[i] = bound != DBM_INFINITY ? sum : row[i];
    }
}

// The closure the plus operators end with. Every change only loosens. A
// freed row has no path leaving it, and a clock with a freed column is
// entered only from the reference clock, where the entry it replaced was
// already at least as tight, so neither lies on a tighter path. Hence only
// the loosened rows need closing (over every pivot; the other rows are
// still closed), and then x_j - x_i of a freed column is x_j's upper bound
// plus the bound of -x_i. A zone too wide for the sets is closed in full.
DBM_VECTORISED void close_after_plus(dbm_bound_t* dbm, uint32_t dim, PlusChanges& changes)
{
    if (!changes.any) {
        return;
    }
    if (!changes.columns.fits()) {
        dbm_close(dbm, dim);
        return;
    }
    dbm_close_loosened_rows(dbm, dim, changes.loosened.words());
    dbm_bound_t lower[dbm_detail::TouchedSet::capacity];
    bool any_column = false;
    lower[0] = DBM_INFINITY;
    for (uint32_t i = 1; i < dim; ++i) {
        bool freed = dbm_bit_is_set(changes.columns.words(), i);
        lower[i] = freed ? dbm[i] : DBM_INFINITY;
        any_column |= freed;
    }
    if (!any_column) {
        return;
    }
    // A row without upper bound has every freed column unbounded already.
    for (uint32_t j = 1; j < dim; ++j) {
        dbm_bound_t* row = dbm + j * dim;
        if (row[0] == DBM_INFINITY) {
            continue;
        }
        dbm_bound_t diagonal = row[j];
        fill_freed_columns(row, lower, row[0], dim);
        row[j] = diagonal;
    }
}

} // namespace

void dbm_extrapolate_max_bounds(dbm_bound_t* dbm, uint32_t dim, const int32_t* max)
{
    extrapolate_classic(dbm, dim, max, max);
}

void dbm_extrapolate_lu_bounds(dbm_bound_t* dbm, uint32_t dim, const int32_t* lower, const int32_t* upper)
{
    extrapolate_classic(dbm, dim, lower, upper);
}

DBM_VECTORISED void dbm_extrapolate_max_bounds_plus(dbm_bound_t* dbm, uint32_t dim, const int32_t* max)
{
    if (dim < 2) {
        return;
    }
    PlusChanges changes(dim);
    for (uint32_t i = 1; i < dim; ++i) {
        if (constant_below_minus(dbm[i], max[i])) {
            dbm[i] = widened_lower(max[i]);
            free_row(dbm, dim, i);
            free_column_below_row0(dbm, dim, i);
            changes.rows.mark(i);
            changes.columns.mark(i);
            changes.any = true;
        }
    }
    changes.any |= drop_large_entries(dbm, dim, max, changes.rows, changes.loosened);
    close_after_plus(dbm, dim, changes);
}

DBM_VECTORISED void dbm_extrapolate_lu_bounds_plus(dbm_bound_t* dbm, uint32_t dim, const int32_t* lower,
                                                   const int32_t* upper)
{
    if (dim < 2) {
        return;
    }
    PlusChanges changes(dim);
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t lower_bound = dbm[i];
        bool row = constant_below_minus(lower_bound, lower[i]);
        bool column = constant_below_minus(lower_bound, upper[i]);
        if (row) {
            free_row(dbm, dim, i);
            changes.rows.mark(i);
        }
        if (column) {
            dbm[i] = widened_lower(upper[i]);
            free_column_below_row0(dbm, dim, i);
            changes.columns.mark(i);
        }
        changes.any |= row || column;
    }
    changes.any |= drop_large_entries(dbm, dim, lower, changes.rows, changes.loosened);
    close_after_plus(dbm, dim, changes);
}
