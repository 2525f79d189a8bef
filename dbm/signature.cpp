#include "dbm/signature.h"
#include "dbm/dbm.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t bit_bytes = 8;

// A non-decreasing level in [0, 113] for v >= 0: v itself below 64, then
// two levels per doubling.
uint32_t level(uint32_t v)
{
    if (v < 64) {
        return v;
    }
    uint32_t width = 32 - uint32_t(__builtin_clz(v));
    return 64 + (width - 7) * 2 + ((v >> (width - 2)) & 1);
}

uint64_t load_bits(const uint8_t* signature)
{
    uint64_t bits;
    std::memcpy(&bits, signature, sizeof bits);
    return bits;
}

// Whether no byte of the first is above the second's / below it.
struct ByteOrder {
    bool none_above;
    bool none_below;
};

ByteOrder compare_bytes(const uint8_t* first, const uint8_t* second, uint32_t bytes)
{
#if defined(__SSE2__)
    __m128i a = bytes == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(first))
                            : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    __m128i b = bytes == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(second))
                            : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second));
    __m128i high = _mm_max_epu8(a, b);
    return {_mm_movemask_epi8(_mm_cmpeq_epi8(high, b)) == 0xffff,
            _mm_movemask_epi8(_mm_cmpeq_epi8(high, a)) == 0xffff};
#else
    ByteOrder order{true, true};
    for (uint32_t k = 0; k < bytes; ++k) {
        order.none_above &= first[k] <= second[k];
        order.none_below &= first[k] >= second[k];
    }
    return order;
#endif
}

} // namespace

uint8_t dbm_signature_byte(dbm_bound_t raw)
{
    if (raw == DBM_INFINITY) {
        return 255;
    }
    // Negative bounds mirror the positive ones: ~raw is -raw - 1.
    int32_t q = raw >= 0 ? int32_t(level(uint32_t(raw))) : -int32_t(level(~uint32_t(raw))) - 1;
    return uint8_t(q + 128);
}

void dbm_write_signature(const dbm_bound_t* dbm, uint32_t dim, uint8_t* signature)
{
    uint32_t bytes = dbm_signature_bytes(dim);
    if (bytes == 0) {
        return;
    }
    uint64_t bits = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < dim && k < 64; ++i) {
        for (uint32_t j = 0; j < dim && k < 64; ++j) {
            if (i != j) {
                bits |= uint64_t(dbm[i * dim + j] > DBM_ZERO_WEAK) << k++;
            }
        }
    }
    std::memcpy(signature, &bits, sizeof bits);
    for (uint32_t c = 0; c < (bytes - bit_bytes) / 2; ++c) {
        uint32_t clock = c + 1;
        signature[bit_bytes + 2 * c] = clock < dim ? dbm_signature_byte(dbm[clock * dim]) : 0;
        signature[bit_bytes + 2 * c + 1] = clock < dim ? dbm_signature_byte(dbm[clock]) : 0;
    }
}

int dbm_signature_relation(const uint8_t* first, const uint8_t* second, uint32_t bytes)
{
    uint64_t a = load_bits(first);
    uint64_t b = load_bits(second);
    ByteOrder order = compare_bytes(first + bit_bytes, second + bit_bytes, bytes - bit_bytes);
    return ((a & ~b) == 0 && order.none_above ? DBM_SUBSET : 0) |
           ((b & ~a) == 0 && order.none_below ? DBM_SUPERSET : 0);
}
