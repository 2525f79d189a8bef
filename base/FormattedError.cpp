/*
 * Fills the fixed message buffer by printf-style formatting or by a length-capped copy, leaving it
 * NUL-terminated.
 */
#include "base/FormattedError.h"

#include <cstdio>
#include <cstring>

namespace base {

void FormattedError::format(const char* format, va_list arguments)
{
    if (std::vsnprintf(message_, capacity, format, arguments) < 0)
        message_[0] = '\0';
}

void FormattedError::copy(const char* text)
{
    std::size_t length = std::strlen(text);
    // Text of 300 characters keeps its first 255.
    if (length >= capacity)
        length = capacity - 1;
    std::memcpy(message_, text, length);
    message_[length] = '\0';
}

} // namespace base
