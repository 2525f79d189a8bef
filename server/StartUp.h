#ifndef SERVER_START_UP_H
#define SERVER_START_UP_H

// The start of a server program, up to its greeting. A program that links
// runServer is guarded from before its other static initialisers until
// runServer has set up the standard streams: a std::bad_alloc that nothing
// catches ends it as endStartUpWithoutMemory, and so does a terminate
// without an exception once an allocation has failed (the run-time found
// no memory for the std::bad_alloc itself). Any other terminate ends it as
// usual.

#include "server/CommandTable.h"

// Runs serve on standard input and output. Returns 0 after quit or at end
// of input; after a fatal error answer or a failed write it flushes
// standard output and ends the process with status 1 at once, without
// static teardown. Under AddressSanitizer it first drops the model, as
// shutDownFrontEnd does, and runs the leak checks of the exit, which end
// the process when they find a leak.
int runServer(CommandLookup lookup = findCommand);

// Writes "Out of memory at start-up" on standard error and ends the
// process with status 1 at once, without static teardown. Allocates
// nothing.
[[noreturn]] void endStartUpWithoutMemory() noexcept;

#endif
