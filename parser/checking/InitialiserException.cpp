/*
 * Holds an initialiser fault's expression and a bounded copy of its message.
 */
#include "parser/checking/InitialiserException.h"

#include <cstdio>

namespace VEKT {

InitialiserException::InitialiserException(const expression_t& expression, const char* message)
    : expression_(expression)
{
    // snprintf truncates to 255 characters and always terminates the string.
    std::snprintf(message_, sizeof message_, "%s", message);
}

} // namespace VEKT
