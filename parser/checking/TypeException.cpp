/*
 * Defines TypeException's formatting constructor and a stream output that adds a fixed prefix.
 */
#include "parser/checking/TypeException.h"

namespace VEKT {

BASE_DEFINE_FORMATTED_ERROR(TypeException)

std::ostream& operator<<(std::ostream& out, const TypeException& exception)
{
    return out << "TypeException: " << exception.what();
}

} // namespace VEKT
