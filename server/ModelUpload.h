#ifndef SERVER_MODEL_UPLOAD_H
#define SERVER_MODEL_UPLOAD_H

#include "parser/reading/ErrorCollector.h"
#include "parser/parsed/TimedAutomataSystem.h"

#include <istream>
#include <ostream>
#include <string>

// The steps the model commands share.

// Reads the XML model block of the request, whole also when it is too
// large for the memory (std::bad_alloc then passes after its end). Raises
// ProtocolError "Protocol violation when receiving system" when the input
// ends inside the block.
std::string readModelBlock(std::istream& request);

// Loads `text`, new syntax, into `system` (normally new and empty),
// recording in `errors`. The model-parsing library's diagnostic stream
// points at a scratch stream during the load and is restored afterwards.
void loadModel(const std::string& text, VEKT::ErrorCollector& errors, VEKT::TimedAutomataSystem& system);

// "ok", the error reports, the warning reports and ".".
void writeModelMessages(std::ostream& answer, const VEKT::ErrorCollector& errors);

#endif
