/*
 * Hashes keys of 32-bit words, 16-bit units or bytes to 32 bits. Each function seeds a, b and c
 * with a constant, that constant plus the length, and initval. It adds full blocks and scrambles
 * them with mix, then adds the short tail, mixes once more and returns c.
 */
#include "base/hash.h"

namespace {

// Scrambles the three words in place; each of the nine steps changes one word from the other two,
// and unsigned arithmetic wraps modulo 2^32.
inline void mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

constexpr uint32_t golden_ratio = 0x9e3779b9;

inline uint32_t pair16(const uint16_t* units)
{
    return uint32_t(units[0]) | uint32_t(units[1]) << 16;
}

inline uint32_t little_endian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

uint32_t base_hash32(const uint32_t* key, size_t length, uint32_t initval)
{
    uint32_t a = golden_ratio;
    // Length enters b, so keys that differ only by trailing zeros, which add nothing to the sums,
    // start from different states.
    uint32_t b = golden_ratio + uint32_t(length);
    uint32_t c = initval;
    size_t left = length;
    for (; left >= 9; left -= 9, key += 9) {
        a += key[0]; b += key[1]; c += key[2];
        mix(a, b, c);
        a += key[3]; b += key[4]; c += key[5];
        mix(a, b, c);
        a += key[6]; b += key[7]; c += key[8];
        mix(a, b, c);
    }
    // The tail in groups of three, the last group first.
    switch (left) {
    case 8: b += key[7]; [[fallthrough]];
    // For left = 5: key[4] and key[3] are added, then mix, then key[2], key[1] and key[0], then
    // mix; each started group of three gets one mix.
    case 7: a += key[6];
        mix(a, b, c);
        [[fallthrough]];
    case 6: c += key[5]; [[fallthrough]];
    case 5: b += key[4]; [[fallthrough]];
    case 4: a += key[3];
        mix(a, b, c);
        [[fallthrough]];
    case 3: c += key[2]; [[fallthrough]];
    case 2: b += key[1]; [[fallthrough]];
    case 1: a += key[0];
        mix(a, b, c);
        break;
    default:
        break;
    }
    return c;
}

uint32_t base_hash16(const uint16_t* key, size_t length, uint32_t initval)
{
    uint32_t a = golden_ratio;
    uint32_t b = golden_ratio + uint32_t(length);
    uint32_t c = initval;
    size_t left = length;
    for (; left >= 6; left -= 6, key += 6) {
        a += pair16(key);
        b += pair16(key + 2);
        c += pair16(key + 4);
        mix(a, b, c);
    }
    switch (left) {
    case 5: c += key[4]; [[fallthrough]];
    case 4: b += pair16(key + 2); a += pair16(key); break;
    case 3: b += key[2]; a += pair16(key); break;
    case 2: a += pair16(key); break;
    case 1: a += key[0]; break;
    // A length that is a multiple of six leaves c as the loop made it, so an empty key returns
    // initval.
    default: return c;
    }
    mix(a, b, c);
    return c;
}

uint32_t base_hash8(const uint8_t* key, size_t length, uint32_t initval)
{
    uint32_t a = golden_ratio;
    uint32_t b = golden_ratio + uint32_t(length);
    uint32_t c = initval;
    size_t left = length;
    for (; left >= 12; left -= 12, key += 12) {
        // Each word is assembled least significant byte first, so hosts of either byte order
        // agree.
        a += little_endian(key);
        b += little_endian(key + 4);
        c += little_endian(key + 8);
        mix(a, b, c);
    }
    if (left == 0) {
        return c;
    }
    // Byte k of the tail goes to word k / 4 at byte position k % 4.
    uint32_t words[3] = {0, 0, 0};
    // With 5 tail bytes, the bytes fill words[0] and the low byte of words[1]; the rest stays
    // zero.
    for (size_t k = 0; k < left; ++k) {
        words[k / 4] |= uint32_t(key[k]) << (8 * (k % 4));
    }
    a += words[0];
    b += words[1];
    c += words[2];
    mix(a, b, c);
    return c;
}
