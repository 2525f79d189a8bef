#ifndef CDD_ZONE_H
#define CDD_ZONE_H

// Conversion between zones (closed difference-bound matrices, dimension
// dim counting the reference clock) and diagrams. Results carry no
// reference. Out of memory throws std::bad_alloc.

#include "cdd/node.h"

#include <cstdint>

// The diagram of a zone: one path through the levels of the zone's
// minimal constraints (the implicit lower bounds x_i >= 0 kept), cdd_false
// elsewhere. Levels of clocks >= dim or beyond the library's clocks are not
// used. An empty matrix gives cdd_false, any other of dim 0 or 1 cdd_true.
// A constraint tighter than a diagram holds (cdd_loosen_bound) is loosened
// to the tightest one it holds, so the diagram may then hold more than the
// zone, never less.
cdd_ref_t cdd_from_zone(const dbm_bound_t* dbm, uint32_t dim);

// Takes one zone out of a reduced diagram and returns the rest (cdd minus
// that zone). The zone written into dbm is closed and not empty, unless no
// part of cdd has non-negative clock values; then dbm is marked empty
// (dbm[0] is -1) and the rest is cdd_false (for a diagram that was not
// reduced, possibly the part that could not be read). Paths feasible only with
// negative clock values are dropped on the way, and constraints the zone
// cannot hold (boolean levels, clocks >= dim) stay with the zone's piece,
// so the rest never overlaps what was taken and repeated take-and-reduce
// ends. cdd must be referenced by the caller.
cdd_ref_t cdd_take_zone(cdd_ref_t cdd, dbm_bound_t* dbm, uint32_t dim);

#endif
