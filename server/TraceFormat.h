#ifndef SERVER_TRACE_FORMAT_H
#define SERVER_TRACE_FORMAT_H

#include "search/checker/ModelChecker.h"
#include "search/trace/Trace.h"

#include <ostream>

class GlobalState;

// Writes the trace answer of a check: the replay of `prefix` then `loop`
// (both non-null) from `start` through the checker, announced by two
// lines, the number of prefix steps and the number of loop steps written,
// then per step the state it reaches (minimal zone form) with one
// reference line per edge of the step and ".", then ".". The counts are
// those of the steps actually written: a replay that leaves no state (a
// step whose guards fail from `start`, or a start that the delay drops)
// stops there. A null `start` stands for a state with an empty zone and
// gives no step. Failures of the replay pass, with nothing written.
void writeTrace(std::ostream& answer, ModelChecker& checker, const TraceHandle& prefix, const TraceHandle& loop,
                GlobalState* start);

#endif
