#ifndef DBM_SIGNATURE_H
#define DBM_SIGNATURE_H

// A zone's signature: one 64-bit word that rules out inclusion between two
// zones without looking at either zone. Bit k stands for the k-th entry of
// the matrix in row-major order from row 1 on, the diagonal left out (row
// 0 and the diagonal never let a difference be positive), as far as 64
// entries go, and is set when the entry is above DBM_ZERO_WEAK, that is
// when x_i - x_j may be positive. A zone included in another has no bit
// the other lacks.

#include "dbm/bound.h"
#include "dbm/dbm.h"

#include <cstdint>

// The signature of a closed non-empty zone.
uint64_t dbm_signature(const dbm_bound_t* dbm, uint32_t dim);

// The relations two signatures leave possible for their zones, first to
// second: the bit DBM_SUBSET when the first zone may be included in the
// second, DBM_SUPERSET when it may include it; both (DBM_EQUAL) for equal
// signatures; DBM_DIFFERENT when neither zone can include the other.
inline int dbm_signature_relation(uint64_t first, uint64_t second)
{
    return ((first & ~second) == 0 ? DBM_SUBSET : 0) | ((second & ~first) == 0 ? DBM_SUPERSET : 0);
}

#endif
