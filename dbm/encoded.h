#ifndef DBM_ENCODED_H
#define DBM_ENCODED_H

// The encoded DBM: a compact, self-describing block of 32-bit words that
// holds a closed zone in full or minimal form, with 32-bit or 16-bit
// bounds. A memory format of this process only.
//
// Word 0 is the header: bits 0-15 the dimension, 16-18 the form, 19-20 the
// couple index width, 21 the long-count flag (the count is then word 1),
// 22-31 the constraint count below 1024.

#include "base/allocator.h"
#include "dbm/bound.h"

#include <cstdint>

// Forms of the header's bits 16-18; 2 and 3 are invalid.
enum : uint32_t {
    DBM_ENCODED_FULL32 = 0,
    DBM_ENCODED_FULL16 = 1,
    DBM_ENCODED_BITS32 = 4,
    DBM_ENCODED_BITS16 = 5,
    DBM_ENCODED_COUPLES32 = 6,
    DBM_ENCODED_COUPLES16 = 7,
};

// The header of a zone without constraints (dim >= 2).
constexpr uint32_t dbm_encoded_unconstrained(uint32_t dim) { return dim | 0x60000; }

// The OR over the finite entries v of v (v >= 0) or -v - 1 (v < 0), taken
// two entries at a time (for an odd dim * dim the last, diagonal, entry is
// left out). The zone fits the 16-bit forms when it is below 32766.
uint32_t dbm_bound_magnitude(const dbm_bound_t* dbm, uint32_t dim);

// Encodes a closed non-empty zone: allocates offset + size words with
// allocate(offset + size, data) and writes the encoding from word offset
// on (the first offset words are the caller's). minimal selects the
// minimal forms, try16 allows the 16-bit ones. Returns the block, or null
// when allocate answered null or dim is above 65535 (nothing is written
// then). deallocate is not called. Scratch space comes from the stack up
// to 256 clocks and from the heap beyond (null when that fails).
uint32_t* dbm_write_encoded(const dbm_bound_t* dbm, uint32_t dim, bool minimal, bool try16, void* data,
                            base_allocate_words_f allocate, base_deallocate_words_f deallocate,
                            uint32_t offset);

// The same in minimal form from the zone's minimal graph (bits and its
// count n from dbm_minimal_graph). The implicit lower bounds are cleared
// from bits in place.
uint32_t* dbm_write_encoded_analyzed(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits, uint32_t n,
                                     bool try16, void* data, base_allocate_words_f allocate,
                                     base_deallocate_words_f deallocate, uint32_t offset);

// Decodes an encoding from dbm_write_encoded into the closed zone dbm
// (dimension x dimension words; nothing is written for dimension 0) and
// returns the dimension. An invalid form ends the process with status 2.
uint32_t dbm_read_encoded(dbm_bound_t* dbm, const uint32_t* encoded);

// The relation of the zone (first) to the encoded zone (second), as
// dbm_relation answers it. scratch is null or a dim x dim matrix: with it
// the answer is exact; without it, a minimal or full encoding answers
// DBM_SUBSET when the zone is included in (or equal to) the encoded one
// and DBM_DIFFERENT otherwise. An invalid form ends the process with
// status 2.
int dbm_relation_encoded(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded, dbm_bound_t* scratch);

// The same, trying the test without decoding first: a minimal encoding is
// decoded into scratch (when given) only when its constraints neither show
// the zone included (DBM_SUBSET) nor show each zone holding a point the
// other does not (DBM_DIFFERENT).
int dbm_relation_encoded_lazy(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded,
                              dbm_bound_t* scratch);

// The relation of the zone to the encoded zone when only the relations in
// `possible` can hold: a mask of DBM_SUBSET (the zone may be included in
// the encoded one) and DBM_SUPERSET (it may include it), as
// dbm_signature_relation answers it for the two zones' signatures.
// scratch is a dim x dim matrix. With both bits the answer is dbm_relation_encoded_lazy's
// when lazy is set, else dbm_relation_encoded's. Otherwise it is exact
// either way: DBM_DIFFERENT for 0 without a look at the encoding, no
// decoding without DBM_SUPERSET, and decoding only where the encoded
// constraints leave the inclusion of the encoded zone open without
// DBM_SUBSET.
int dbm_relation_encoded_within(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded,
                                dbm_bound_t* scratch, int possible, bool lazy);

#endif
