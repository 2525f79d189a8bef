#ifndef DBM_MINIMAL_H
#define DBM_MINIMAL_H

// Minimal constraint graphs: the fewest entries of a closed zone that still
// describe it. The result is a dim x dim bit matrix (bit i * dim + j stands
// for entry (i, j)), 32 bits to a word, lowest bit first, of
// dbm_bit_matrix_words(dim) words, supplied by the caller.

#include "dbm/bound.h"

#include <cstdint>

constexpr uint32_t dbm_bit_matrix_words(uint32_t dim) { return uint32_t((uint64_t(dim) * dim + 31) / 32); }

constexpr bool dbm_bit_is_set(const uint32_t* bits, uint32_t index) { return (bits[index >> 5] >> (index & 31)) & 1; }

// The minimal constraint graph of a closed non-empty zone (bits cleared
// first); returns the number of bits set. Clocks that differ by a fixed
// amount form one class, linked by a cycle of edges. Above 256 clocks the
// scratch arrays come from the heap; should that fail, every finite entry
// is set instead (a complete, not minimal, description).
uint32_t dbm_minimal_graph(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits);

// The minimal constraint set with the implicit lower bounds x_i >= 0 kept:
// dbm_minimal_graph for dim > 2; for dim 2 the lower bound of x1 and, when
// x1 has one, its upper bound; nothing for dim < 2.
uint32_t dbm_minimal_constraints(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits);

// Clears the bit (0, i) of every clock i whose lower bound is implied by
// x_i >= 0 and returns the reduced count (n is the count before).
uint32_t dbm_drop_implicit_lower(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits, uint32_t n);

#endif
