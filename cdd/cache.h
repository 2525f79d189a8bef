#ifndef CDD_CACHE_H
#define CDD_CACHE_H

// The operation caches (internal): direct-mapped arrays of entries keyed
// by operands and operation code or stamp; collisions overwrite.

#include "cdd/state.h"

// The slot of (a, b, op) in cache, which it makes on first use (reports
// running out of memory as cdd_out_of_memory).
cdd_cache_entry_t* cdd_cache_slot(std::vector<cdd_cache_entry_t>& cache, cdd_ref_t a, cdd_ref_t b, uint32_t op);

// Whether the slot holds (a, b, op).
inline bool cdd_cache_holds(const cdd_cache_entry_t* entry, cdd_ref_t a, cdd_ref_t b, uint32_t op)
{
    return entry->a == a && entry->b == b && entry->op == op;
}

inline void cdd_cache_store(cdd_cache_entry_t* entry, cdd_ref_t result, cdd_ref_t a, cdd_ref_t b, uint32_t op)
{
    *entry = cdd_cache_entry_t{result, a, b, op, 0};
}

// Empties every entry whose operands or result are dead (before each
// collection, which may reuse their nodes).
void cdd_cache_clear_dead();

#endif
