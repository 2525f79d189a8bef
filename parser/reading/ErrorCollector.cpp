/*
 * Records errors and warnings with the position and XPath current at that moment. Each collector
 * and the XPath it uses point at each other, so either may be destroyed first: the path's
 * destructor clears the pointer of every collector in its list, and detach() takes a collector out
 * of that list.
 */
#include "parser/reading/ErrorCollector.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace VEKT {

XPath::~XPath()
{
    for (ErrorCollector* collector : collectors_)
        collector->path_ = nullptr;
}

std::string error_t::toString() const
{
    // Computed as long long so that subtracting one cannot overflow int. With first_line equal to
    // last_line, columns 5 to 9 print "pos 5-8", while columns 5 to 6 (end 5, not past the first)
    // print only "pos 5".
    const long long end = static_cast<long long>(last_column) - 1;
    char text[96];
    if (first_line == last_line && end <= first_column)
        std::snprintf(text, sizeof text, "line %d pos %d", first_line, first_column);
    else if (first_line == last_line)
        std::snprintf(text, sizeof text, "line %d pos %d-%lld", first_line, first_column, end);
    else
        std::snprintf(text, sizeof text, "line %d pos %d to line %d pos %lld", first_line,
                      first_column, last_line, end);
    return message + " at " + xpath + " " + text;
}

ErrorCollector::~ErrorCollector()
{
    detach();
}

void ErrorCollector::detach()
{
    if (path_) {
        auto& users = path_->collectors_;
        // The collector joined this list when path_ was set, so it is found here.
        users.erase(std::find(users.begin(), users.end(), this));
        path_ = nullptr;
    }
}

void ErrorCollector::setPath(const XPath* path)
{
    // Setting the same path again adds no second entry to its list.
    if (path != path_) {
        detach();
        if (path)
            path->collectors_.push_back(this);
        path_ = path;
    }
    // The position is reset on every call, even when the path stays the same.
    setPosition(-1, -1, -1, -1);
}

void ErrorCollector::setPosition(int first_line, int first_column, int last_line, int last_column)
{
    first_line_ = first_line;
    first_column_ = first_column;
    last_line_ = last_line;
    last_column_ = last_column;
}

void ErrorCollector::setPosition(const position_t& position)
{
    setPosition(position.first_line, position.first_column, position.last_line,
                position.last_column);
}

void ErrorCollector::append(std::vector<error_t>& records, const char* message)
{
    // The XPath is asked now, so the record keeps the path of this moment.
    records.push_back(error_t{first_line_, first_column_, last_line_, last_column_,
                              path_ ? path_->get() : std::string(), message});
}

namespace {

using Message = char[base::FormattedError::capacity];

void formatMessage(Message& message, const char* format, va_list arguments)
{
    // A failed formatting gives an empty message; longer output is cut to the buffer's capacity.
    if (std::vsnprintf(message, sizeof message, format, arguments) < 0)
        message[0] = '\0';
}

} // namespace

void ErrorCollector::addError(const char* format, ...)
{
    Message message;
    va_list arguments;
    va_start(arguments, format);
    formatMessage(message, format, arguments);
    va_end(arguments);
    append(errors_, message);
}

void ErrorCollector::addWarning(const char* format, ...)
{
    Message message;
    va_list arguments;
    va_start(arguments, format);
    formatMessage(message, format, arguments);
    va_end(arguments);
    append(warnings_, message);
}

void ErrorCollector::clear()
{
    errors_.clear();
    warnings_.clear();
}

} // namespace VEKT
