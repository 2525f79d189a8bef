#ifndef SERVER_COMMANDS_H
#define SERVER_COMMANDS_H

#include <istream>
#include <ostream>

// The handlers of the command table (quit has none). Each reads the rest of
// its request from `request`, writes its whole answer to `answer` and
// raises ProtocolError (or another exception) on failure, leaving the rest
// of the request unread.

// "ok", the version line, ".". Reads nothing.
void version(std::istream& request, std::ostream& answer);
// "ok", the options document (one line), ".". Reads nothing.
void getOptionsInfo(std::istream& request, std::ostream& answer);

// Reads an XML model block and answers its errors and warnings and, for a
// model without errors, its process list; the model is not kept. Raises
// ProtocolError "Protocol violation when receiving system" when the input
// ends inside the block.
void syntaxCheck(std::istream& request, std::ostream& answer);

// Commands whose handlers this build does not have yet: each raises
// ProtocolError "<word>: Command not available in this build".
void newXMLSystem2(std::istream& request, std::ostream& answer);
void getInitialState(std::istream& request, std::ostream& answer);
void getTransitions(std::istream& request, std::ostream& answer);
void modelCheck(std::istream& request, std::ostream& answer);
void setOptions(std::istream& request, std::ostream& answer);
void startState(std::istream& request, std::ostream& answer);
void getSuccessor(std::istream& request, std::ostream& answer);

#endif
