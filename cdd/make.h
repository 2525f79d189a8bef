#ifndef CDD_MAKE_H
#define CDD_MAKE_H

// Finding or making the unique node of a level. A node made here has count
// 0 and gives each child one reference; a dead node found is revived.
// Children must lie below the level. Allocation may collect garbage: every
// other node the caller still needs must be referenced. Out of memory
// throws std::bad_alloc (after reporting -1) and leaves the counts as they
// were.

#include "cdd/node.h"

#include <cstdint>

// The boolean node {low, high} of level; low when both are equal. A
// complemented low is normalised away (the result is then complemented).
cdd_ref_t cdd_make_bool_node(uint32_t level, cdd_ref_t low, cdd_ref_t high);

// The clock-difference node of the n normalised pairs (first child
// regular, neighbouring children distinct, bounds ascending, the last one
// DBM_INFINITY); the only child when n is 1. n above the maximum width
// reports -21 and gives 0 (no node). The pairs' padding is ignored.
cdd_ref_t cdd_make_diff_node(uint32_t level, const cdd_pair_t* pairs, uint32_t n);

// The same for the library's operations: the maximum width grows to n
// instead. pairs must not lie in the pair stack of the library when a
// revival may grow it (it never does: revivals use the node stack).
cdd_ref_t cdd_make_diff_node_grow(uint32_t level, const cdd_pair_t* pairs, uint32_t n);

// The node of the pairs, complemented as needed so that the stored first
// child is regular; the pairs are changed in place. Width grows as in
// cdd_make_diff_node_grow.
cdd_ref_t cdd_make_diff_node_normalised(uint32_t level, cdd_pair_t* pairs, uint32_t n);

#endif
