#ifndef DBM_SIGNATURE_H
#define DBM_SIGNATURE_H

// A zone's signature: a few bytes from its bounds that rule out inclusion
// between two zones without looking at either zone.
// - Bytes 0 to 7, a 64-bit word: bit k is set when the k-th off-diagonal
//   entry in row-major order (the first 64 of them) is above DBM_ZERO_WEAK,
//   that is when x_i - x_j may be positive.
// - From byte 8 on, two bytes per clock from clock 1 on, as many as fit:
//   the upper bound of the clock (entry (k, 0)), then its lower bound
//   (entry (0, k)). Each byte is a non-decreasing function of its raw
//   bound, exact for raw bounds of magnitude below 64; bytes without a
//   clock are 0.
// A zone included in another has no bit the other lacks and no byte above
// the other's.

#include "dbm/bound.h"

#include <cstdint>

// Signature bytes for dimension dim: 0 below 2, 16 up to dim 5, else 24.
constexpr uint32_t dbm_signature_bytes(uint32_t dim) { return dim < 2 ? 0 : dim <= 5 ? 16 : 24; }
constexpr uint32_t DBM_SIGNATURE_MAX_BYTES = 24;

// The byte standing for a raw bound.
uint8_t dbm_signature_byte(dbm_bound_t raw);

// Writes the signature of the zone (closed, non-empty) into
// dbm_signature_bytes(dim) bytes.
void dbm_write_signature(const dbm_bound_t* dbm, uint32_t dim, uint8_t* signature);

// The relations two signatures of `bytes` bytes (16 or 24) leave possible
// for their zones, first to second: the bit DBM_SUBSET when the first zone
// may be included in the second, DBM_SUPERSET when it may include it; both
// (DBM_EQUAL) for equal signatures; DBM_DIFFERENT when neither zone can
// include the other.
int dbm_signature_relation(const uint8_t* first, const uint8_t* second, uint32_t bytes);

#endif
