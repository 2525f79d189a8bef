#ifndef PARSER_TYPE_EXCEPTION_H
#define PARSER_TYPE_EXCEPTION_H

#include "base/FormattedError.h"

#include <ostream>

namespace VEKT {

// A fault in the model found by a builder, an adder of the parsed model or
// the scanner. The constructor formats printf-style into at most 255
// characters; the parser records what() as the text of an error.
BASE_DECLARE_FORMATTED_ERROR(TypeException);

// Writes "TypeException: " followed by the message.
std::ostream& operator<<(std::ostream& out, const TypeException& exception);

} // namespace VEKT

#endif
