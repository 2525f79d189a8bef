#ifndef PARSER_ERROR_COLLECTOR_H
#define PARSER_ERROR_COLLECTOR_H

#include "base/FormattedError.h"
#include "parser/parsed/position.h"

#include <string>
#include <vector>

namespace VEKT {

class ErrorCollector;

// Supplies the XPath of the model element being read or examined. A
// collector asks it at the moment a record is added. Destroying a path
// detaches it from every collector that uses it.
class XPath {
public:
    virtual ~XPath();
    virtual std::string get() const = 0;

protected:
    XPath() = default;
    // A copy is a new path: no collector uses it yet.
    XPath(const XPath&) {}
    XPath& operator=(const XPath&) { return *this; }

private:
    friend class ErrorCollector;
    mutable std::vector<ErrorCollector*> collectors_;
};

// One error or warning: the position in the fragment (-1 each when none was
// set), the XPath of the element and the message.
struct error_t {
    int first_line = -1;
    int first_column = -1;
    int last_line = -1;
    int last_column = -1;
    std::string xpath;
    std::string message;

    // The message, " at ", the XPath, " " and the position: "line L pos C",
    // "line L pos C-E" or "line L pos C to line L2 pos E", with E the last
    // column minus one.
    std::string toString() const;
};

// The errors and warnings of one request, in order of recording, each with
// the position and XPath current when it was added.
class ErrorCollector {
public:
    ErrorCollector() = default;
    ~ErrorCollector();
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    // Later records take their XPath from `path` (none: the empty string).
    // The path is not owned. Resets the position to -1 in all four fields.
    void setPath(const XPath* path);

    void setPosition(int first_line, int first_column, int last_line, int last_column);
    void setPosition(const position_t& position);

    // Formats the message printf-style, cut to 255 characters, and appends
    // a record with the current position and XPath. `format` is always a
    // literal of the program; model text goes in as an argument.
    void addError(const char* format, ...) BASE_PRINTF_FORMAT(2, 3);
    void addWarning(const char* format, ...) BASE_PRINTF_FORMAT(2, 3);

    const std::vector<error_t>& getErrors() const { return errors_; }
    const std::vector<error_t>& getWarnings() const { return warnings_; }
    bool hasErrors() const { return !errors_.empty(); }
    bool hasWarnings() const { return !warnings_.empty(); }

    // Empties both lists; path and position stay.
    void clear();

private:
    friend class XPath;
    void append(std::vector<error_t>& records, const char* message);
    void detach();

    std::vector<error_t> errors_;
    std::vector<error_t> warnings_;
    const XPath* path_ = nullptr;
    int first_line_ = -1;
    int first_column_ = -1;
    int last_line_ = -1;
    int last_column_ = -1;
};

} // namespace VEKT

#endif
