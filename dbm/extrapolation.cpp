#include "dbm/extrapolation.h"
#include "dbm/dbm.h"

// A clock marked by the plus operators keeps only its lower bound: its
// whole row is DBM_INFINITY afterwards, so the second step, which only
// looks at finite entries, passes over it without a separate mark.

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

// Step 2 of the plus operators: every finite entry of row i whose constant
// is above ceiling[i] becomes DBM_INFINITY.
bool drop_large_entries(dbm_bound_t* dbm, uint32_t dim, const int32_t* ceiling)
{
    bool changed = false;
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t* row = dbm + i * dim;
        for (uint32_t j = 0; j < dim; ++j) {
            if (j != i && constant_above(row[j], ceiling[i])) {
                row[j] = DBM_INFINITY;
                changed = true;
            }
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

} // namespace

void dbm_extrapolate_max_bounds(dbm_bound_t* dbm, uint32_t dim, const int32_t* max)
{
    extrapolate_classic(dbm, dim, max, max);
}

void dbm_extrapolate_lu_bounds(dbm_bound_t* dbm, uint32_t dim, const int32_t* lower, const int32_t* upper)
{
    extrapolate_classic(dbm, dim, lower, upper);
}

void dbm_extrapolate_max_bounds_plus(dbm_bound_t* dbm, uint32_t dim, const int32_t* max)
{
    if (dim < 2) {
        return;
    }
    bool changed = false;
    for (uint32_t i = 1; i < dim; ++i) {
        if (constant_below_minus(dbm[i], max[i])) {
            dbm[i] = widened_lower(max[i]);
            free_row(dbm, dim, i);
            free_column_below_row0(dbm, dim, i);
            changed = true;
        }
    }
    changed |= drop_large_entries(dbm, dim, max);
    if (changed) {
        dbm_close(dbm, dim);
    }
}

void dbm_extrapolate_lu_bounds_plus(dbm_bound_t* dbm, uint32_t dim, const int32_t* lower,
                                    const int32_t* upper)
{
    if (dim < 2) {
        return;
    }
    bool changed = false;
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t lower_bound = dbm[i];
        if (constant_below_minus(lower_bound, lower[i])) {
            free_row(dbm, dim, i);
            changed = true;
        }
        if (constant_below_minus(lower_bound, upper[i])) {
            dbm[i] = widened_lower(upper[i]);
            free_column_below_row0(dbm, dim, i);
            changed = true;
        }
    }
    changed |= drop_large_entries(dbm, dim, lower);
    if (changed) {
        dbm_close(dbm, dim);
    }
}
