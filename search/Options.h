#ifndef SEARCH_OPTIONS_H
#define SEARCH_OPTIONS_H

// The search settings: one process-wide record kept by the server, copied
// by every new checker.
struct Options {
    // 0 plain zones, 1 zones in minimal form, 2 bit-state hashing
    // (under-approximation), 3 convex hulls (over-approximation); the bit
    // of value 16 also asks for the meta variable "#passed mode".
    int representation = 1;
    // 0 breadth first, 1 depth first, 2 random depth first.
    int order = 0;
    // 0 none, 1 some, 2 shortest (fewest steps), 3 fastest (least time).
    int trace = 0;
    // 0 none, 1 conservative, 2 aggressive.
    int reduction = 1;
    // Bits of the bit-state hash table (representation 2).
    int passedSize = 1 << 27;
    // Diagnostics on the error stream for failed evaluations.
    bool verbose = false;
    // Keep a finished reachability search for the next property.
    bool reuse = false;
    // Insert the progress stage into reachability searches.
    bool progress = false;
    // Use the sweep-line passed-waiting list.
    bool sweepLine = false;
    // 0 chosen automatically, 1 difference, 2 local, 3 local lower/upper.
    int extrapolation = 0;
};

#endif
