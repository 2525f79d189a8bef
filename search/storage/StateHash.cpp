/*
 * Chains base_hash32 calls over parts of a state's words, each call seeded with the hash so far.
 */
#include "search/storage/StateHash.h"

#include "base/hash.h"

uint32_t hashDiscrete(const GlobalState* state)
{
    const uint32_t* words = state->discreteWords();
    const size_t processes = size_t(state->getProcessCount());
    // The integer count sits between the location ids and the values.
    uint32_t hash = base_hash32(words, processes, 0);
    return base_hash32(words + processes + 1, state->discreteWordCount() - processes - 1, hash);
}

uint32_t hashWithZone(const GlobalState* state)
{
    const Region* zone = state->getZone();
    const uint32_t dim = zone->dimension();
    // The bounds are read as dim*dim consecutive 32-bit words, so a dimension of 3 hashes 9 words.
    return base_hash32(reinterpret_cast<const uint32_t*>(zone->bounds()), size_t(dim) * dim, hashDiscrete(state));
}
