#ifndef CDD_WALK_H
#define CDD_WALK_H

// Walks over the nodes of a diagram. They use the mark bit of the nodes,
// which is clear between operations.

#include "cdd/node.h"

// Sets the mark of every node of r (not the terminal).
void cdd_mark(cdd_ref_t r);

// Clears the marks cdd_mark set.
void cdd_unmark(cdd_ref_t r);

// The distinct nodes of r, the terminal not counted; -18 for a null
// reference.
int cdd_count_nodes(cdd_ref_t r);

// The edges of r: one per pair of a clock-difference node, two per boolean
// node; -18 for a null reference.
int cdd_count_edges(cdd_ref_t r);

#endif
