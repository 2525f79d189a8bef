/*
 * Clock updates and queries on a zone matrix whose entry (i, j) bounds x_i - x_j, with clock 0 as
 * the reference. Each update rewrites only the rows and columns it needs. It derives them from row
 * 0, from column 0 or from another clock's row and column. Only the two weakening functions close
 * the matrix again.
 */
#include "dbm/dbm.h"

void dbm_up(dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t i = 1; i < dim; ++i) {
        // Removing every upper bound x_i - x_0 lets time pass without limit.
        dbm[i * dim] = DBM_INFINITY;
    }
}

void dbm_down(dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t i = 1; i < dim; ++i) {
        if (dbm[i] > 0) {
            continue;
        }
        // x_0 - x_i is bounded by the tightest x_j - x_i, since x_j can fall to 0: x_2 - x_1 <= -3
        // (raw -5) gives -x_1 <= -3. Starting at (0, <=) keeps x_i >= 0.
        dbm_bound_t lowest = DBM_ZERO_WEAK;
        for (uint32_t j = 1; j < dim; ++j) {
            dbm_bound_t bound = dbm[j * dim + i];
            lowest = bound < lowest ? bound : lowest;
        }
        dbm[i] = lowest;
    }
}

void dbm_reset_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k, int32_t v)
{
    dbm_bound_t* row_k = dbm + k * dim;
    // With x_k = v, x_k - x_i equals v - x_i, so row k is row 0 shifted by v and column k is
    // column 0 shifted by -v. For v = 5, dbm[k] is 1 - 10 = -9, and row_k[k] comes back to -9 + 10
    // = 1.
    row_k[0] = dbm_bound_shift(DBM_ZERO_WEAK, v);
    dbm[k] = dbm_bound_shift(DBM_ZERO_WEAK, -int64_t(v));
    for (uint32_t i = 1; i < dim; ++i) {
        row_k[i] = dbm_bound_shift(dbm[i], v);
        dbm[i * dim + k] = dbm_bound_shift(dbm[i * dim], -int64_t(v));
    }
}

void dbm_free_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    dbm_bound_t* row_k = dbm + k * dim;
    for (uint32_t j = 0; j < dim; ++j) {
        row_k[j] = DBM_INFINITY;
    }
    for (uint32_t i = 0; i < dim; ++i) {
        // x_i - x_k is bounded by x_i - x_0 because x_k >= 0; for i = 0 this sets dbm[k] to (0,
        // <=).
        dbm[i * dim + k] = dbm[i * dim];
    }
    // The column copy put row k's INFINITY on the diagonal, so it is reset here.
    row_k[k] = DBM_ZERO_WEAK;
}

void dbm_copy_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k, uint32_t j)
{
    if (k == j) {
        return;
    }
    dbm_bound_t* row_k = dbm + k * dim;
    const dbm_bound_t* row_j = dbm + j * dim;
    for (uint32_t i = 0; i < dim; ++i) {
        row_k[i] = row_j[i];
    }
    for (uint32_t i = 0; i < dim; ++i) {
        dbm[i * dim + k] = dbm[i * dim + j];
    }
    row_k[k] = DBM_ZERO_WEAK;
}

void dbm_shift_clock(dbm_bound_t* dbm, uint32_t dim, uint32_t k, int32_t v)
{
    dbm_bound_t* row_k = dbm + k * dim;
    for (uint32_t i = 0; i < dim; ++i) {
        row_k[i] = dbm_bound_shift(row_k[i], v);
        dbm[i * dim + k] = dbm_bound_shift(dbm[i * dim + k], -int64_t(v));
    }
    row_k[k] = DBM_ZERO_WEAK;
}

void dbm_assign_clock_plus(dbm_bound_t* dbm, uint32_t dim, uint32_t k, uint32_t j, int32_t v)
{
    dbm_bound_t* row_k = dbm + k * dim;
    const dbm_bound_t* row_j = dbm + j * dim;
    for (uint32_t i = 0; i < dim; ++i) {
        row_k[i] = dbm_bound_shift(row_j[i], v);
        dbm[i * dim + k] = dbm_bound_shift(dbm[i * dim + j], -int64_t(v));
    }
    row_k[k] = DBM_ZERO_WEAK;
}

void dbm_free_lower_bounds(dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    for (uint32_t i = 0; i < dim; ++i) {
        dbm[i * dim + k] = dbm[i * dim];
    }
    dbm[k * dim + k] = DBM_ZERO_WEAK;
}

void dbm_free_upper_bounds(dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    dbm_bound_t* row_k = dbm + k * dim;
    for (uint32_t j = 0; j < dim; ++j) {
        if (j != k) {
            row_k[j] = DBM_INFINITY;
        }
    }
}

bool dbm_has_upper_bound(const dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    const dbm_bound_t* row_k = dbm + k * dim;
    for (uint32_t j = 0; j < dim; ++j) {
        if (j != k && row_k[j] != DBM_INFINITY) {
            return true;
        }
    }
    return false;
}

void dbm_keep_lower_bounds(dbm_bound_t* dbm, uint32_t dim)
{
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t* row = dbm + i * dim;
        for (uint32_t j = 0; j < dim; ++j) {
            row[j] = DBM_INFINITY;
        }
        row[i] = DBM_ZERO_WEAK;
    }
}

bool dbm_weaken_upper_bounds(dbm_bound_t* dbm, uint32_t dim)
{
    bool weakened = false;
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t& bound = dbm[i * dim];
        if (bound != DBM_INFINITY && dbm_bound_is_strict(bound)) {
            // Setting bit 0 turns (c, <) into (c, <=), for example raw 6 into 7. The matrix is
            // closed again only when some bound changed.
            bound |= 1;
            weakened = true;
        }
    }
    return !weakened || dbm_close(dbm, dim);
}

bool dbm_weaken_lower_bounds(dbm_bound_t* dbm, uint32_t dim)
{
    bool weakened = false;
    for (uint32_t j = 1; j < dim; ++j) {
        dbm_bound_t& bound = dbm[j];
        if (dbm_bound_is_strict(bound)) {
            bound |= 1;
            weakened = true;
        }
    }
    return !weakened || dbm_close(dbm, dim);
}
