/*
 * Bit sets held in 32-bit words, with bit p at bit p % 32 of words[p / 32]: filling one randomly
 * with a given number of set bits, moving bits down below a limit, and checking a rank table
 * against a set.
 */
#include "base/bits.h"

#include <bit>
#include <cstdlib>

void base_random_bits(uint32_t* words, size_t n, uint32_t count, uint32_t mask)
{
    if (count == 0) {
        for (size_t k = 0; k < n; ++k) {
            words[k] = 0;
        }
        return;
    }
    uint32_t wanted = count;
    for (size_t k = 0; k < n; ++k) {
        uint32_t word = mask | uint32_t(std::rand());
        while (uint32_t(std::popcount(word)) > wanted) {
            // Clears the highest set bit; one exists, since popcount exceeds wanted.
            word &= ~(0x80000000u >> std::countl_zero(word));
        }
        wanted -= uint32_t(std::popcount(word));
        words[k] = word;
    }
    // Tops up the shortfall from the lowest clear bits of the first words; e.g. 1011 | 1100 =
    // 1111.
    for (size_t k = 0; k < n && wanted != 0; ++k) {
        for (; wanted != 0 && words[k] != ~0u; --wanted) {
            words[k] |= words[k] + 1;  // the lowest clear bit
        }
    }
}

void base_shift_bits_below(uint32_t* words, size_t n, size_t position)
{
    if (position >= 32 * n) {
        return;
    }
    size_t moved = 0;
    size_t first = position / 32;
    uint32_t above = ~0u << (position % 32);
    moved += size_t(std::popcount(words[first] & above));
    words[first] &= ~above;
    for (size_t k = first + 1; k < n; ++k) {
        moved += size_t(std::popcount(words[k]));
        words[k] = 0;
    }
    // Sets clear bits from position - 1 downward; e.g. position 5 turns bits 6,5,2,0 into 4,3,2,0;
    // bits with no room are dropped.
    for (size_t p = position; moved != 0 && p != 0;) {
        --p;
        uint32_t bit = 1u << (p % 32);
        if ((words[p / 32] & bit) == 0) {
            words[p / 32] |= bit;
            --moved;
        }
    }
}

bool base_check_bit_indices(const uint32_t* words, size_t n, const uint32_t* indices, size_t count)
{
    size_t expected = 0;
    for (size_t k = 0; k < n; ++k) {
        for (uint32_t rest = words[k]; rest != 0; rest &= rest - 1) {
            size_t position = 32 * k + size_t(std::countr_zero(rest));
            // indices is read at each set bit's position and must rank the set bits 0, 1, 2 in
            // order.
            if (indices[position] != expected) {
                return false;
            }
            ++expected;
        }
    }
    return expected == count;
}
