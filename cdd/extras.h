#ifndef CDD_EXTRAS_H
#define CDD_EXTRAS_H

// Further diagram operations: inclusion of a zone, existential
// quantification, renaming, a validity check, merging of equivalent
// neighbours, apply on feasible paths only, and level masks. Results carry
// no reference. Out of memory throws std::bad_alloc.
//
// Masks are bit sets, 32 bits to a word, lowest bit first: a level mask has
// one bit per level, a clock mask one bit per clock.

#include "cdd/node.h"

#include <cstdint>

// Whether the zone (closed, dimension dim) lies inside the diagram. A
// level with a clock >= dim that the zone reaches answers false.
bool cdd_contains_zone(cdd_ref_t cdd, const dbm_bound_t* dbm, uint32_t dim);

// Existential quantification of the boolean levels set in boolMask and the
// clocks set in clockMask (either mask may be null for none). Clocks take
// any real values here, as in cdd_reduce.
cdd_ref_t cdd_eliminate(cdd_ref_t cdd, const uint32_t* boolMask, const uint32_t* clockMask);

// The diagram with boolean level l read as boolMap[l] and clock c as
// clockMap[c] (either map may be null for the identity; boolean levels map
// to boolean levels, clocks to clocks).
cdd_ref_t cdd_rename(cdd_ref_t cdd, const uint32_t* boolMap, const uint32_t* clockMap);

// Whether no node of the diagram is dead; prints "Invalid CDD" on standard
// error when one is.
bool cdd_check(cdd_ref_t cdd);

// The diagram with neighbouring intervals whose children are equivalent
// merged into one.
cdd_ref_t cdd_merge(cdd_ref_t cdd);

// cdd_apply with every interval that contradicts its path dropped on the
// way (the result is reduced).
cdd_ref_t cdd_apply_feasible(cdd_ref_t a, cdd_ref_t b, uint32_t op);

// Sets in mask (cdd_level_count() bits) every clock level that involves clock k.
void cdd_mark_clock_levels(uint32_t* mask, uint32_t k);

#endif
