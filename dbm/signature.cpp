#include "dbm/signature.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit j set when row[j] lets the difference be positive.
uint64_t positive_entries(const dbm_bound_t* row, uint32_t count)
{
    uint64_t bits = 0;
    uint32_t j = 0;
#if defined(__SSE2__)
    const __m128i zero_weak = _mm_set1_epi32(DBM_ZERO_WEAK);
    for (; j + 4 <= count; j += 4) {
        __m128i above = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j)), zero_weak);
        bits |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(above))) << j;
    }
#endif
    for (; j < count; ++j)
        bits |= uint64_t(row[j] > DBM_ZERO_WEAK) << j;
    return bits;
}

} // namespace

uint64_t dbm_signature(const dbm_bound_t* dbm, uint32_t dim)
{
    // Row 0 and the diagonal are never above DBM_ZERO_WEAK in a closed
    // zone: rows 1 on give dim - 1 bits each, their diagonal left out.
    uint64_t bits = 0;
    uint32_t at = 0;
    const uint32_t width = dim - 1;
    for (uint32_t i = 1; i < dim && at < 64; ++i, at += width) {
        const uint32_t count = width < 64 ? dim : 64;
        const uint64_t row = positive_entries(dbm + size_t(i) * dim, count);
        const uint64_t below = row & ((uint64_t(1) << i) - 1);
        const uint64_t packed = below | (i + 1 < 64 ? (row >> (i + 1)) << i : 0);
        bits |= packed << at;
    }
    return bits;
}
