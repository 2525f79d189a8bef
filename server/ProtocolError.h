#ifndef SERVER_PROTOCOL_ERROR_H
#define SERVER_PROTOCOL_ERROR_H

#include "base/FormattedError.h"

// A request that breaks the line protocol or cannot be carried out on the
// server's current state. The command loop answers it and goes on. The
// message is formatted printf-style from one of the program's own literal
// formats; client text is only ever an argument ("%s").
BASE_DECLARE_FORMATTED_ERROR(ProtocolError);

// A property text that does not parse or type-check. The message is copied
// as plain text (cut at 255 characters); the command loop answers it and
// goes on.
class InputError : public base::FormattedError {
public:
    explicit InputError(const char* message) { copy(message); }
};

#endif
