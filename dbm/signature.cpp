#include "dbm/signature.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint64_t dbm_signature(const dbm_bound_t* dbm, uint32_t dim)
{
    uint64_t entries = uint64_t(dim) * dim;
    uint32_t count = entries < 64 ? uint32_t(entries) : 64;
    uint64_t bits = 0;
    uint32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero_weak = _mm_set1_epi32(DBM_ZERO_WEAK);
    for (; k + 4 <= count; k += 4) {
        __m128i above = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dbm + k)), zero_weak);
        bits |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(above))) << k;
    }
#endif
    for (; k < count; ++k) {
        bits |= uint64_t(dbm[k] > DBM_ZERO_WEAK) << k;
    }
    return bits;
}
