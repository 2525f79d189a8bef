#include "server/Messages.h"

#include <string>

namespace {

// The text as one protocol line: line breaks inside it become blanks.
void writeLine(std::ostream& out, const std::string& text)
{
    for (char c : text)
        out.put(c == '\n' || c == '\r' ? ' ' : c);
    out.put('\n');
}

} // namespace

void writeMessages(std::ostream& out, const char* kind, const std::vector<VEKT::error_t>& records)
{
    for (const VEKT::error_t& record : records) {
        out << kind << '\n';
        writeLine(out, record.xpath);
        out << record.first_line << ' ' << record.first_column << ' ' << record.last_line << ' '
            << record.last_column << '\n';
        writeLine(out, record.message);
        out << ".\n";
    }
}
