#ifndef BASE_BITS_H
#define BASE_BITS_H

// Bit vectors in 32-bit words: bit k of word k / 32 is position k. The
// routines read and write only the n words they are given.

#include <cstddef>
#include <cstdint>

// Fills the n words with pseudo-random bits (rand) so that count bits are
// set, or every bit when count is above 32 n: each word is mask OR a random
// value, cut down to the bits still wanted from its highest set bit
// downward; bits still missing are then set from the lowest clear bit of
// the first words upward. count 0 clears every word.
void base_random_bits(uint32_t* words, size_t n, uint32_t count, uint32_t mask);

// Clears the set bits at and above position and sets as many clear bits
// just below it, going downward; those that do not fit above position 0
// are lost.
void base_shift_bits_below(uint32_t* words, size_t n, size_t position);

// Whether the set bits, in position order, carry the numbers 0, 1, 2, ...
// in indices (32 n entries, indexed by position) and number count.
bool base_check_bit_indices(const uint32_t* words, size_t n, const uint32_t* indices, size_t count);

#endif
