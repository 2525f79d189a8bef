#ifndef SEARCH_STORAGE_STORE_STATISTICS_H
#define SEARCH_STORAGE_STORE_STATISTICS_H

#include <cstdint>

// Process-wide counters of the DBM state sets, read by the benchmarks.
// They only grow, except passedEntries, which is overwritten.
struct StoreStatistics {
    // States offered to a DBM state set.
    uint64_t inserts = 0;
    // Stored entries with the offered state's hash met on the walk (those
    // of its discrete part, but for hash collisions).
    uint64_t met = 0;
    // Zone relations computed (the other entries met were ruled out first).
    uint64_t compared = 0;
    // Entries of the DBM or convex-hull passed list destroyed last, -1
    // before any.
    int64_t passedEntries = -1;
};

StoreStatistics& storeStatistics();

#endif
