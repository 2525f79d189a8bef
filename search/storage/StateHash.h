#ifndef SEARCH_STORAGE_STATE_HASH_H
#define SEARCH_STORAGE_STATE_HASH_H

#include "model/state/GlobalState.h"

#include <cstdint>

// base_hash32 over the location ids (initial value 0), then over the
// integer values seeded with that. Meta values and the zone are left out,
// so every state of one discrete part has the same hash.
uint32_t hashDiscrete(const GlobalState* state);

// hashDiscrete, then base_hash32 over the zone's D x D bounds seeded with
// it: the hash of bit-state hashing.
uint32_t hashWithZone(const GlobalState* state);

#endif
