/*
 * Builds and queries zone matrices, entry (i, j) bounding x_i - x_j. dbm_init gives the zone of
 * all valuations with non-negative clocks: row 0 holds x_i >= 0, and every other off-diagonal
 * entry is unbounded.
 */
#include "dbm/dbm.h"

void dbm_init(dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t j = 0; j < dim; ++j) {
        dbm[j] = DBM_ZERO_WEAK;
    }
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t* row = dbm + i * dim;
        for (uint32_t j = 0; j < dim; ++j) {
            row[j] = DBM_INFINITY;
        }
        row[i] = DBM_ZERO_WEAK;
    }
}

// Rows other than k are all (0, <=), which forces those clocks equal to each other and to 0. Row k
// is unbounded, so x_k keeps only x_k >= 0, from row 0. With k = 0 every clock is 0.
void dbm_init_zero_except(dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    for (uint32_t i = 0; i < dim; ++i) {
        dbm_bound_t* row = dbm + i * dim;
        // The reference clock is 0 in every zone: row 0 keeps x >= 0.
        dbm_bound_t value = i == k && k != 0 ? DBM_INFINITY : DBM_ZERO_WEAK;
        for (uint32_t j = 0; j < dim; ++j) {
            row[j] = value;
        }
        row[i] = DBM_ZERO_WEAK;
    }
}

bool dbm_is_unconstrained(const dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t j = 0; j < dim; ++j) {
        if (dbm[j] != DBM_ZERO_WEAK) {
            return false;
        }
    }
    for (uint32_t i = 1; i < dim; ++i) {
        const dbm_bound_t* row = dbm + i * dim;
        for (uint32_t j = 0; j < dim; ++j) {
            if (row[j] != (i == j ? DBM_ZERO_WEAK : DBM_INFINITY)) {
                return false;
            }
        }
    }
    return true;
}

bool dbm_is_empty(const dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t i = 0; i < dim; ++i) {
        // A diagonal below (0, <=), such as (0, <) or the -1 stored on emptying, means no
        // valuation.
        if (dbm[i * dim + i] < DBM_ZERO_WEAK) {
            return true;
        }
    }
    return false;
}

bool dbm_has_no_upper_bounds(const dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t i = 1; i < dim; ++i) {
        if (dbm[i * dim] != DBM_INFINITY) {
            return false;
        }
    }
    return true;
}

bool dbm_contains_point(const int32_t* point, const dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t bound = dbm[i * dim + j];
            // A raw bound holds d = p_i - p_j when raw >= 2d + 1. For d = 3, (3, <=) is raw 7 and
            // holds, while (3, <) is raw 6 and does not.
            if (bound != DBM_INFINITY && int64_t(bound) < 2 * (int64_t(point[i]) - point[j]) + 1) {
                return false;
            }
        }
    }
    return true;
}

bool dbm_contains_real_point(const double* point, const dbm_bound_t* dbm, uint32_t dim)
{
    constexpr double tolerance = 1e-10;
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t bound = dbm[i * dim + j];
            if (bound == DBM_INFINITY) {
                continue;
            }
            double excess = (point[i] - point[j]) - double(dbm_bound_constant(bound));
            // A strict bound needs the difference clearly below c; a weak bound allows it up to
            // 1e-10 above c.
            if (dbm_bound_is_strict(bound) ? excess > -tolerance : excess > tolerance) {
                return false;
            }
        }
    }
    return true;
}
