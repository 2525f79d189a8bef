#ifndef CDD_APPLY_H
#define CDD_APPLY_H

// Boolean operations on diagrams. Results carry no reference: the caller
// takes one (a CDD handle, or cdd_ref) before the next operation. Operands
// must be referenced or lie under referenced nodes. Out of memory throws
// std::bad_alloc after reporting -1.

#include "cdd/node.h"

#include <cstdint>

enum : uint32_t {
    CDD_AND = 0,
    CDD_XOR = 1,
};

// a and b (CDD_AND) or a xor b (CDD_XOR). Disjunction is
// cdd_apply(a ^ 1, b ^ 1, CDD_AND) ^ 1, difference cdd_apply(a, b ^ 1, CDD_AND).
cdd_ref_t cdd_apply(cdd_ref_t a, cdd_ref_t b, uint32_t op);

// (f and g) or (not f and h).
cdd_ref_t cdd_if_then_else(cdd_ref_t f, cdd_ref_t g, cdd_ref_t h);

// The result of apply's terminal rules for (a, b), or 0 when none applies.
cdd_ref_t cdd_apply_terminal(cdd_ref_t a, cdd_ref_t b, uint32_t op);

// The recursion of cdd_apply with the operation already set (for the
// library's operations); the result may be dead and must be referenced
// before anything else is allocated.
cdd_ref_t cdd_apply_rec(cdd_ref_t a, cdd_ref_t b);

#endif
