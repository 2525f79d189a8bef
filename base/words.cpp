/*
 * Loops over word arrays that copy, fill, compare and fill with random values. Copy and fill peel
 * off one word when n is odd and then work in pairs; n = 0 writes nothing.
 */
#include "base/words.h"

#include <cstdlib>

void base_copy_words(uint32_t* dst, const uint32_t* src, size_t n)
{
    if (n & 1) {
        *dst++ = *src++;
    }
    for (n >>= 1; n != 0; --n, dst += 2, src += 2) {
        dst[0] = src[0];
        dst[1] = src[1];
    }
}

void base_fill_words(uint32_t* dst, size_t n, uint32_t value)
{
    if (n & 1) {
        *dst++ = value;
    }
    for (n >>= 1; n != 0; --n, dst += 2) {
        dst[0] = value;
        dst[1] = value;
    }
}

bool base_equal_words(const uint32_t* a, const uint32_t* b, size_t n)
{
    uint32_t difference = 0;
    // The n % 8 leading words come first, so the rest splits into blocks of eight: n = 19 checks 3
    // words, then 2 blocks, and n = 0 counts as equal.
    for (size_t head = n & 7; head != 0; --head) {
        difference |= *a++ ^ *b++;
    }
    if (difference != 0) {
        return false;
    }
    for (n >>= 3; n != 0; --n, a += 8, b += 8) {
        difference = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])
                   | (a[4] ^ b[4]) | (a[5] ^ b[5]) | (a[6] ^ b[6]) | (a[7] ^ b[7]);
        if (difference != 0) {
            return false;
        }
    }
    return true;
}

void base_fill_random(uint32_t* array, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        array[k] = uint32_t(std::rand());
    }
}
