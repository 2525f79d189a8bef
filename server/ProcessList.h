#ifndef SERVER_PROCESS_LIST_H
#define SERVER_PROCESS_LIST_H

#include "parser/parsed/TimedAutomataSystem.h"

#include <ostream>

// Writes the processes of the system line in order, each as its name line,
// its template's name line and, per parameter of the template that the
// process binds, in parameter order, the parameter's name line and the
// argument's text line (the new expression text form); then ".".
void writeProcessList(std::ostream& out, const VEKT::TimedAutomataSystem& system);

#endif
