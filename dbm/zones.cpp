#include "dbm/dbm.h"
#include "dbm/touched.h"
#include "dbm/vectorised.h"

bool dbm_intersect(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim)
{
    if (dim <= 1) {
        return true;
    }
    dbm_detail::TouchedSet touched(dim);
    bool changed = false;
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t bound = src[i * dim + j];
            if (bound < dst[i * dim + j]) {
                dst[i * dim + j] = bound;
                if (dbm_bounds_contradict(bound, dst[j * dim + i])) {
                    dst[i * dim + i] = -1;
                    return false;
                }
                touched.mark(i);
                touched.mark(j);
                changed = true;
            }
        }
    }
    if (!changed) {
        return true;
    }
    return touched.fits() ? dbm_close_touched(dst, dim, touched.words()) : dbm_close(dst, dim);
}

bool dbm_may_intersect(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim)
{
    for (uint32_t i = 1; i < dim; ++i) {
        for (uint32_t j = 0; j < i; ++j) {
            if (dbm_bounds_contradict(b[i * dim + j], a[j * dim + i])
                || dbm_bounds_contradict(a[i * dim + j], b[j * dim + i])) {
                return false;
            }
        }
    }
    return true;
}

void dbm_convex_hull(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim)
{
    if (dim < 2) {
        return;
    }
    uint32_t last = dim * dim - 1;
    for (uint32_t index = 1; index < last; ++index) {
        dst[index] = src[index] > dst[index] ? src[index] : dst[index];
    }
}

DBM_VECTORISED int dbm_relation(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim)
{
    if (dim < 2) {
        return DBM_EQUAL;
    }
    // Entries 1 to dim * dim - 2, in blocks that vectorise; stop after the
    // block where a was found both looser and tighter than b.
    constexpr uint32_t block = 64;
    uint32_t last = dim * dim - 1;
    bool looser = false;
    bool tighter = false;
    for (uint32_t start = 1; start < last && !(looser && tighter); start += block) {
        uint32_t end = last - start < block ? last : start + block;
        int any_looser = 0;
        int any_tighter = 0;
        for (uint32_t index = start; index < end; ++index) {
            any_looser |= a[index] > b[index];
            any_tighter |= a[index] < b[index];
        }
        looser |= any_looser != 0;
        tighter |= any_tighter != 0;
    }
    if (looser) {
        return tighter ? DBM_DIFFERENT : DBM_SUPERSET;
    }
    return tighter ? DBM_SUBSET : DBM_EQUAL;
}
