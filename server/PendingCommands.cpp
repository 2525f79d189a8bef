// Commands of the table whose handlers this build does not have yet. Each
// one moves out of this file when its handler is written.
#include "server/Commands.h"

#include "server/ProtocolError.h"

namespace {

[[noreturn]] void notAvailable(const char* word)
{
    throw ProtocolError("%s: Command not available in this build", word);
}

} // namespace

void newXMLSystem2(std::istream&, std::ostream&) { notAvailable("newXMLSystem2"); }
void getInitialState(std::istream&, std::ostream&) { notAvailable("getInitialState"); }
void getTransitions(std::istream&, std::ostream&) { notAvailable("getTransitions"); }
void modelCheck(std::istream&, std::ostream&) { notAvailable("modelCheck"); }
void setOptions(std::istream&, std::ostream&) { notAvailable("setOptions"); }
void startState(std::istream&, std::ostream&) { notAvailable("startState"); }
void getSuccessor(std::istream&, std::ostream&) { notAvailable("getSuccessor"); }
