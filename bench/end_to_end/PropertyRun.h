#ifndef BENCH_END_TO_END_PROPERTY_RUN_H
#define BENCH_END_TO_END_PROPERTY_RUN_H

// One end-to-end check: a model document loaded as an upload loads it,
// a checker built with the server's default options (the search order
// chosen), and one property decided, with the engine's own counters.

#include <string>

struct PropertyRun {
    // False when the model or the property did not load, or the check
    // failed; `error` then says why.
    bool checked = false;
    std::string error;
    // A JobStatus value: 2 satisfied, 3 not satisfied, 4 maybe.
    int status = 0;
    // Successors the search generated: the job progress stage's count;
    // for E[] and A<>, whose liveness search has no progress stage, the
    // pairs put into its successor stage.
    long successors = 0;
    // States the search stored when it ended: for a reachability search
    // the passed-waiting list's, as the list enumerates them; for the
    // liveness and leads-to searches the entries of their passed list; -1
    // where the store cannot count them (bit-state hashing).
    long stored = -1;
    // States offered to the DBM state sets, the stored entries of their
    // discrete parts met on the way, and the zone comparisons made.
    long inserts = 0;
    long met = 0;
    long compared = 0;
    // Wall time of the check alone, in seconds.
    double seconds = 0;
};

// Checks `property` (one line of the query language) on the XML model
// `document` in breadth-first (order 0) or depth-first (order 1) order,
// under the state-space reduction given (0 none, 1 conservative, the
// server's default, 2 aggressive). Uses the process-wide model tables: one
// run at a time per process.
PropertyRun runProperty(const std::string& document, const std::string& property, int order, int reduction = 1);

#endif
