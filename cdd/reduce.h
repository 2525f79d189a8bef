#ifndef CDD_REDUCE_H
#define CDD_REDUCE_H

// Reduction to feasible paths: every interval that contradicts the
// constraints above it on its path is dropped and neighbouring intervals
// whose reduced children are equal are merged. On a reduced diagram every
// path to cdd_true is feasible and the empty set is exactly cdd_false.
// (Clocks may take negative values here: x_i >= 0 is not assumed.)

#include "cdd/node.h"

// The reduced form of cdd (cdd itself when it is reduced). No reference is
// taken on the result. Out of memory throws std::bad_alloc.
cdd_ref_t cdd_reduce(cdd_ref_t cdd);

// Whether a and b describe the same set: the reduction of a xor b is false.
bool cdd_equivalent(cdd_ref_t a, cdd_ref_t b);

#endif
