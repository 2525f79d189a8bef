/*
 * Hashes an operand pair and an operation code into a slot of a direct-mapped cache. Each cache is
 * sized to cdd_state.cacheSize the first time a slot is asked for. Entries that mention dead nodes
 * are emptied from both the apply and the rename cache.
 */
#include "cdd/cache.h"

#include "cdd/error.h"

#include <new>

namespace {

// Folds a 64-bit reference into 32 bits by xoring its halves.
uint32_t fold(cdd_ref_t r) { return uint32_t(uint64_t(r)) ^ uint32_t(uint64_t(r) >> 32); }

bool is_dead(cdd_ref_t r) { return r != 0 && cdd_node_is_dead(cdd_node(r)); }

void clear_dead(std::vector<cdd_cache_entry_t>& cache)
{
    for (cdd_cache_entry_t& entry : cache) {
        // a == 0 marks an empty slot, so empty entries are skipped. An entry is emptied when any
        // of its three nodes is dead.
        if (entry.a != 0 && (is_dead(entry.a) || is_dead(entry.b) || is_dead(entry.result))) {
            entry = cdd_cache_entry_t{};
        }
    }
}

// Out of line, so that a lookup in a made cache saves no registers.
[[gnu::noinline, gnu::cold]] void make(std::vector<cdd_cache_entry_t>& cache)
{
    try {
        cache.resize(cdd_state.cacheSize);
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    }
}

} // namespace

cdd_cache_entry_t* cdd_cache_slot(std::vector<cdd_cache_entry_t>& cache, cdd_ref_t a, cdd_ref_t b, uint32_t op)
{
    if (cache.empty()) {
        make(cache);
    }
    // The multiplications may wrap in unsigned arithmetic; the index is then reduced modulo the
    // cache size.
    uint32_t index = ((op + fold(a)) * 0xc00005u + fold(b)) * 4256249u;
    return &cache[index % cache.size()];
}

void cdd_cache_clear_dead()
{
    clear_dead(cdd_state.applyCache);
    clear_dead(cdd_state.renameCache);
}
