#ifndef SERVER_COMMANDS_H
#define SERVER_COMMANDS_H

#include <istream>
#include <ostream>

// The handlers of the command table (quit has none). Each reads the rest of
// its request from `request`, writes its whole answer to `answer` and
// raises ProtocolError (or another exception) on failure, leaving the rest
// of the request unread. When memory runs out, std::bad_alloc passes only
// once the whole request has been read, and what is current afterwards is
// what it was before the request, but for a dropped checker.

// "ok", the version line, ".". Reads nothing.
void version(std::istream& request, std::ostream& answer);
// "ok", the options document (one line), ".". Reads nothing.
void getOptionsInfo(std::istream& request, std::ostream& answer);

// Reads an XML model block and answers its errors and warnings and, for a
// model without errors, its process list; the model is not kept. Raises
// ProtocolError "Protocol violation when receiving system" when the input
// ends inside the block.
void syntaxCheck(std::istream& request, std::ostream& answer);

// The search settings: "keyword value" lines up to a "." line (see
// OptionTable.h for the keywords). A changed setting drops the checker, an
// equal one keeps it; settings changed before a failing line stay changed.
// Raises ProtocolError "Syntax error" for a line without a value, "Invalid
// reduction", "Invalid setting for trace option" and "Invalid zone format"
// for rejected values, and the readers' errors for values that are no int
// or truth value. An unknown keyword is ignored.
void setOptions(std::istream& request, std::ostream& answer);

// Drops the checker, reads an XML model block and answers its errors and
// warnings; a model without errors is compiled, becomes the current model
// and is answered with its integer names, clock names and process list. A
// model with errors, and any failure (which passes), leave the previous
// model current. Raises ProtocolError "Protocol violation when receiving
// system" when the input ends inside the block.
void newXMLSystem2(std::istream& request, std::ostream& answer);

// The commands below need a model: without one they raise ProtocolError
// "No system received". States are read with readState (StateFormat.h),
// whose errors they share; a state whose zone is empty has no transitions,
// no deadlocked part and no successor.

// "ok", then the model's initial state, delayed unless time cannot pass
// there, in the chosen zone form; only "." when its invariants fail.
void getInitialState(std::istream& request, std::ostream& answer);
// Rebuilds the checker and makes the state sent the one traces are
// replayed from; "ok", ".". When the state cannot be read the fresh
// checker's initial state stays.
void startState(std::istream& request, std::ostream& answer);
// "ok", each enabled combination of edges with the part of the state where
// it is enabled (writeSuccessor), each deadlocked piece of the state as a
// state block followed by ".", then ".".
void getTransitions(std::istream& request, std::ostream& answer);
// A state, a count and that many transition references, then "."; answers
// "ok", the state reached along the edges taken together (none when they
// are not possible) and ".". Raises ProtocolError "End of request expected"
// when the "." is missing, and readTransitionList's errors.
void getSuccessor(std::istream& request, std::ostream& answer);
// A property block, checked from the model's initial state: "ok", "T", "F"
// or "M", then the trace answer (TraceFormat.h) when the check left a
// trace, else ".". Raises InputError with the first error of a property
// that does not parse, ProtocolError "Can only handle one property at a
// time" unless the block holds exactly one, and "Protocol violation when
// receiving property" when the input ends inside the block.
void modelCheck(std::istream& request, std::ostream& answer);

#endif
