#ifndef SEARCH_STORAGE_STATE_SET_ENTRY_H
#define SEARCH_STORAGE_STATE_SET_ENTRY_H

#include <cstdint>

// The header every stored state starts with; the set's payload follows.
// The flags word holds the flag bits below and, from bit sizeShift up,
// whatever size the owning set records there.
struct StateSetEntry {
    // Link in the hash chain; once forwarded, the entry that replaced it.
    StateSetEntry* next;
    // Hash of the discrete part.
    uint32_t hash;
    uint32_t flags;

    enum : uint32_t {
        LOCKED = 1,      // a key is held by a caller
        FORWARDED = 2,   // next is the entry that replaced this one
        STORED = 4,      // the entry is in the hash table
        MARKED = 8,
        KEEP = 16,       // the state's store flag
        HAS_COST = 32,   // a cost word follows the trace id
        INDEXED = 64,    // the entry's hash has a group in the set's index
        ON_PATH = 128,   // left out of the answers until its key leaves the path
        KEPT = 256,      // went onto the path including stored entries, kept until it leaves
    };
    static constexpr uint32_t sizeShift = 9;

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    void set(uint32_t flag) { flags |= flag; }
    void unset(uint32_t flag) { flags &= ~flag; }
    uint32_t size() const { return flags >> sizeShift; }
};

#endif
