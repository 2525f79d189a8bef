#ifndef BASE_HASH_H
#define BASE_HASH_H

#include <cstddef>
#include <cstdint>

// Bob Jenkins' lookup2 hash over 32-bit words. Chain calls by passing one
// result as the next initval. An empty key returns initval.
uint32_t base_hash32(const uint32_t* key, size_t length, uint32_t initval);

// The same over 16-bit units (length counts units).
uint32_t base_hash16(const uint16_t* key, size_t length, uint32_t initval);

// The same over bytes (length counts bytes).
uint32_t base_hash8(const uint8_t* key, size_t length, uint32_t initval);

#endif
