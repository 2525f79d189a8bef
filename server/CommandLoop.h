#ifndef SERVER_COMMAND_LOOP_H
#define SERVER_COMMAND_LOOP_H

#include "server/CommandTable.h"

#include <istream>
#include <ostream>

// Writes the greeting "ok", "." and answers one command line after another
// from `in`: empty lines are skipped, a word that `lookup` does not know is
// answered as an unknown command, a line longer than 18 characters as the
// unknown command of its first 18. A handler's answer is collected in
// memory and written whole once the handler returns. ProtocolError,
// InputError and ClockBoundOutOfRange are answered with what the handler
// had written, then "error", the message and "."; exhausted memory with the
// five-line out-of-memory answer alone, once releaseRefusedMemory has given
// back what the request took; the loop goes on after both. Any
// other exception gets what the handler had written, then "error",
// "CAUGHT EXCEPTION: " and its message, ".". `out` is flushed after every
// answer.
// Returns 0 after quit or at end of input, 1 after a fatal error answer or
// as soon as a write to `out` has failed (no further line is read then).
int serve(std::istream& in, std::ostream& out, CommandLookup lookup = findCommand);

#endif
