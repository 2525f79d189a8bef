#ifndef SERVER_TRANSITION_FORMAT_H
#define SERVER_TRANSITION_FORMAT_H

#include <istream>
#include <ostream>
#include <vector>

class GlobalState;
class System;
class Transition;

// Transition references: the index of the edge's process in the System's
// process list (from 0) and the edge's number within its process (from 1).
// Requests give them as two lines, the process index first; answers write
// them as one line, the two numbers separated by a blank.

// Reads one reference (both lines) and resolves it in `system`. Raises
// ProtocolError, leaving the rest of the request unread:
//   "Bad integer value" for a line that holds no int;
//   "Bad process index" for a negative process index;
//   "Bad edge number" for an edge number below 1;
//   "Transition inconsistent with current system" for a process index not
//     below the process count or an edge number above the process's edge
//     count.
const Transition* readTransition(std::istream& request, const System& system);

// Reads a count line and that many references (readTransition), in order.
// A negative count raises ProtocolError "Bad number of transitions" before
// any reference is read; the other failures are readTransition's. When the
// list outgrows the memory, the references not yet read are read and
// dropped before std::bad_alloc passes.
std::vector<const Transition*> readTransitionList(std::istream& request, const System& system);

// Reads and drops a count line and that many references, unchecked (a
// count that is no number, or negative, counts as none). Needs no memory.
void skipTransitionList(std::istream& request);

// Writes one entry of a transition list: the state block in zoneFormat
// (see writeState, whose failure it shares), one reference line per edge of
// the null-terminated array `edges`, in array order, then ".".
void writeSuccessor(std::ostream& answer, const GlobalState& state, const Transition* const* edges,
                    int zoneFormat);

#endif
