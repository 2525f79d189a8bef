#include "dbm/dbm.h"
#include "dbm/touched.h"
#include "dbm/vectorised.h"

#include <cstring>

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

bool dbm_intersect_upper_bounds(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim)
{
    dbm_detail::TouchedSet touched(dim);
    bool changed = false;
    for (uint32_t i = 1; i < dim; ++i) {
        const dbm_bound_t bound = src[i * dim];
        if (bound < dst[i * dim]) {
            dst[i * dim] = bound;
            if (dbm_bounds_contradict(bound, dst[i])) {
                dst[i * dim + i] = -1;
                return false;
            }
            touched.mark(i);
            touched.mark(0);
            changed = true;
        }
    }
    if (!changed)
        return true;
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

namespace {

// Eight entries, one AVX2 vector (two SSE2 vectors on the default variant).
constexpr uint32_t lanes = 8;
typedef int32_t lanes_t __attribute__((vector_size(lanes * sizeof(int32_t))));
// The relation looks at two vectors at a time.
constexpr uint32_t block = 2 * lanes;

// The block of entries from `entries` as two vectors.
struct Block {
    lanes_t first;
    lanes_t second;
    explicit Block(const dbm_bound_t* entries)
    {
        std::memcpy(&first, entries, sizeof first);
        std::memcpy(&second, entries + lanes, sizeof second);
    }
};

inline bool any_lane(const lanes_t& mask)
{
    uint64_t words[lanes / 2];
    std::memcpy(words, &mask, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// Whether some of the block's entries from a and from b differ.
inline bool block_differs(const dbm_bound_t* a, const dbm_bound_t* b)
{
    Block x(a);
    Block y(b);
    return any_lane((x.first != y.first) | (x.second != y.second));
}

// Whether some of the block's entries from high is below the one from low.
inline bool block_below(const dbm_bound_t* high, const dbm_bound_t* low)
{
    Block x(high);
    Block y(low);
    return any_lane((x.first < y.first) | (x.second < y.second));
}

} // namespace

DBM_VECTORISED int dbm_relation(const dbm_bound_t* a, const dbm_bound_t* b, uint32_t dim)
{
    if (dim < 2) {
        return DBM_EQUAL;
    }
    // Entries 1 to dim * dim - 2, sixteen at a time where they can: first
    // while they are equal; from the first difference on, until an entry
    // contradicts the direction it gave, which decides at once.
    const uint32_t last = dim * dim - 1;
    uint32_t index = 1;
    while (last - index >= block && !block_differs(a + index, b + index)) {
        index += block;
    }
    while (index < last && a[index] == b[index]) {
        ++index;
    }
    if (index == last) {
        return DBM_EQUAL;
    }
    const bool looser = a[index] > b[index];
    const dbm_bound_t* high = looser ? a : b;
    const dbm_bound_t* low = looser ? b : a;
    for (++index; last - index >= block; index += block) {
        if (block_below(high + index, low + index)) {
            return DBM_DIFFERENT;
        }
    }
    for (; index < last; ++index) {
        if (high[index] < low[index]) {
            return DBM_DIFFERENT;
        }
    }
    return looser ? DBM_SUPERSET : DBM_SUBSET;
}

bool dbm_past_within(dbm_bound_t* dst, const dbm_bound_t* horizon, uint32_t dim)
{
    if (!dbm_intersect_upper_bounds(dst, horizon, dim)) {
        return false;
    }
    dbm_down(dst, dim);
    return true;
}
