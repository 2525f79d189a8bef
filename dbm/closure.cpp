/*
 * Floyd-Warshall closure of a zone matrix in several scopes: all pivots, only the pivots in a
 * touched bit set, all pivots over selected rows, one pivot, or the paths through one newly
 * tightened entry. Each variant relaxes through relax_row. Those that return a result report an
 * empty zone as soon as a diagonal entry falls to raw <= 0, which is (0, <) or tighter.
 */
#include "dbm/dbm.h"
#include "dbm/vectorised.h"

namespace {

// row[j] := min(row[j], a + pivot[j]) for every finite pivot[j]; a is
// finite and row is not pivot. Branch-free on the data so that it
// vectorises; the sums are those of dbm_bound_add_finite.
inline void relax_row(dbm_bound_t* __restrict row, const dbm_bound_t* __restrict pivot, dbm_bound_t a,
                      uint32_t dim)
{
    for (uint32_t j = 0; j < dim; ++j) {
        dbm_bound_t b = pivot[j];
        dbm_bound_t sum = dbm_bound_add_finite(a, b);
        // An infinite pivot entry gives no path, whatever a adds.
        sum = b == DBM_INFINITY ? DBM_INFINITY : sum;
        row[j] = sum < row[j] ? sum : row[j];
    }
}

// One Floyd-Warshall pass with pivot k; false when a row became empty.
inline bool close_pass(dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    const dbm_bound_t* pivot = dbm + k * dim;
    for (uint32_t i = 0; i < dim; ++i) {
        if (i == k) {
            continue;
        }
        dbm_bound_t* row = dbm + i * dim;
        dbm_bound_t a = row[k];
        if (a != DBM_INFINITY) {
            relax_row(row, pivot, a, dim);
        }
        // Checking each row right after it is relaxed stops the pass at the first negative cycle
        // through row i.
        if (row[i] <= 0) {
            return false;
        }
    }
    return true;
}

} // namespace

DBM_VECTORISED bool dbm_close(dbm_bound_t* dbm, uint32_t dim)
{
    if (dim <= 1) {
        return true;
    }
    for (uint32_t k = 0; k < dim; ++k) {
        if (!close_pass(dbm, dim, k)) {
            return false;
        }
    }
    return true;
}

DBM_VECTORISED bool dbm_close_touched(dbm_bound_t* dbm, uint32_t dim, const uint32_t* touched)
{
    if (dim <= 1) {
        return true;
    }
    for (uint32_t w = 0; w < dbm_touched_words(dim); ++w) {
        // bits &= bits - 1 clears the lowest set bit, so each touched clock is a pivot once; bit 3
        // of word 1 gives k = 35.
        for (uint32_t bits = touched[w]; bits != 0; bits &= bits - 1) {
            uint32_t k = w * 32 + uint32_t(__builtin_ctz(bits));
            // Bits past dim in the last word end the scan.
            if (k >= dim) {
                break;
            }
            if (!close_pass(dbm, dim, k)) {
                return false;
            }
        }
    }
    return true;
}

DBM_VECTORISED bool dbm_close_loosened_rows(dbm_bound_t* dbm, uint32_t dim, const uint32_t* rows)
{
    for (uint32_t k = 0; k < dim; ++k) {
        const dbm_bound_t* pivot = dbm + k * dim;
        for (uint32_t w = 0; w < dbm_touched_words(dim); ++w) {
            for (uint32_t bits = rows[w]; bits != 0; bits &= bits - 1) {
                uint32_t i = w * 32 + uint32_t(__builtin_ctz(bits));
                if (i >= dim) {
                    break;
                }
                dbm_bound_t* row = dbm + i * dim;
                dbm_bound_t a = row[k];
                if (i != k && a != DBM_INFINITY) {
                    relax_row(row, pivot, a, dim);
                }
                if (row[i] <= 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool dbm_close_pivot(dbm_bound_t* dbm, uint32_t dim, uint32_t k)
{
    return dim < 2 || close_pass(dbm, dim, k);
}

DBM_VECTORISED void dbm_close_entry(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j)
{
    if (dim < 3 || i == j) {
        return;
    }
    const dbm_bound_t* row_j = dbm + j * dim;
    dbm_bound_t d = dbm[i * dim + j];
    // Paths i -> j -> s first improve row i with the new bound d.
    relax_row(dbm + i * dim, row_j, d, dim);
    for (uint32_t s = 0; s < dim; ++s) {
        if (s == j) {
            continue;  // its entry through i cannot improve on a non-empty zone
        }
        dbm_bound_t* row = dbm + s * dim;
        // Then every other row s may improve its (s, j) entry through i. Only a row that improved
        // is relaxed further through row j.
        dbm_bound_t through_i = dbm_bound_add(row[i], d);
        if (through_i < row[j]) {
            row[j] = through_i;
            relax_row(row, row_j, through_i, dim);
        }
    }
}
