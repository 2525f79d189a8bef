#ifndef BASE_FORMATTED_ERROR_H
#define BASE_FORMATTED_ERROR_H

#include <cstdarg>
#include <exception>

namespace base {

// A standard exception with one message of at most 255 characters, either
// formatted printf-style or copied as plain text; longer messages are cut.
class FormattedError : public std::exception {
public:
    static constexpr int capacity = 256;

    const char* what() const noexcept override { return message_; }

protected:
    FormattedError() { message_[0] = '\0'; }
    // Formats into the message. `format` must be one of the program's own
    // literal formats, never text from outside.
    void format(const char* format, va_list arguments);
    // Copies `text` as data (a '%' in it stays a '%').
    void copy(const char* text);

private:
    char message_[capacity];
};

} // namespace base

#define BASE_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))

// Declares an exception class derived from base::FormattedError whose
// constructor takes a printf-style format and its arguments.
#define BASE_DECLARE_FORMATTED_ERROR(Name)                       \
    class Name : public base::FormattedError {                   \
    public:                                                      \
        explicit Name(const char* format, ...) BASE_PRINTF_FORMAT(2, 3); \
    }

// Defines the constructor declared by BASE_DECLARE_FORMATTED_ERROR.
#define BASE_DEFINE_FORMATTED_ERROR(Name)      \
    Name::Name(const char* format, ...)        \
    {                                          \
        va_list arguments;                     \
        va_start(arguments, format);           \
        this->base::FormattedError::format(format, arguments); \
        va_end(arguments);                     \
    }

#endif
