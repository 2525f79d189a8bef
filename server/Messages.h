#ifndef SERVER_MESSAGES_H
#define SERVER_MESSAGES_H

#include "parser/reading/ErrorCollector.h"

#include <ostream>
#include <vector>

// Writes one five-line error report per record, in list order: `kind`
// ("error" or "warning"), the XPath, the four positions separated by single
// blanks, the message and ".". A carriage return or newline inside the
// XPath or the message is written as a blank, so every report keeps its
// five lines.
void writeMessages(std::ostream& out, const char* kind, const std::vector<VEKT::error_t>& records);

#endif
