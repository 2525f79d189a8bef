#ifndef BENCH_END_TO_END_ISOLATED_RUN_H
#define BENCH_END_TO_END_ISOLATED_RUN_H

// runProperty in a child process of its own, so that its peak memory is
// its own and a run that fails cannot take the caller with it.

#include "bench/end_to_end/PropertyRun.h"

#include <string>

struct IsolatedRun {
    PropertyRun run;
    // The child's peak resident memory, in KiB (getrusage's maximum
    // resident set size).
    long peakKiB = 0;
    // The child did not finish within the time limit.
    bool timedOut = false;
};

// Runs runProperty(document, property, order, reduction) in a forked child that is
// killed after `limitSeconds`. A child that dies or times out answers a
// run that is not checked, with the reason as its error.
IsolatedRun runIsolated(const std::string& document, const std::string& property, int order, int reduction,
                        unsigned limitSeconds);

#endif
