/*
 * Carries out the setOptions command. Each request line up to the "." line is split into a keyword
 * and a value, and the keyword is looked up in the option table. The value is then converted and
 * stored in the front end's settings, with unknown keywords ignored. Any stored change drops the
 * current model checker. A line that fails raises ProtocolError with the settings of earlier lines
 * already stored, and the answer is written only after every line has been applied.
 */
#include "server/Commands.h"

#include "server/FrontEnd.h"
#include "server/OptionTable.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"

#include <cstring>

namespace {

// Stores a new value; a change drops the checker, an equal value keeps it.
template <class T>
void change(T& setting, T value)
{
    if (setting == value)
        return;
    dropChecker();
    setting = value;
}

int searchOrder(int value)
{
    // Any other order value, negative or large, becomes 0 rather than an error.
    return value == 1 || value == 2 ? value : 0;
}

// A value equal to the current one is taken before the range is tested.
int checkedSetting(int value, int current, int lowest, int highest, const char* message)
{
    // An unchanged value passes even when it lies outside lowest..highest, so resending the
    // current setting never fails and, through change, never drops the checker.
    if (value != current && (value < lowest || value > highest))
        throw ProtocolError("%s", message);
    return value;
}

void applyOption(int code, const char* value)
{
    FrontEndState& front = frontEnd();
    Options& options = front.options;
    switch (code) {
    case 0:
        change(options.order, searchOrder(readInt(value)));
        break;
    case 1:
        change(options.reduction, checkedSetting(readInt(value), options.reduction, 0, 2, "Invalid reduction"));
        break;
    case 2:
        // Any int is stored as the representation, unchecked.
        change(options.representation, readInt(value));
        break;
    case 3:
        // Only the first character of the value is examined, so "True" counts as true and "0abc"
        // as false.
        change(options.reuse, readBool(value[0]));
        break;
    case 4: {
        int trace = readInt(value);
        if (trace < 0 || trace > 3)
            throw ProtocolError("Invalid setting for trace option");
        change(options.trace, trace);
        break;
    }
    case 5:
        change(front.normalise, readBool(value[0]));
        break;
    case 6:
        change(front.zoneFormat, checkedSetting(readInt(value), front.zoneFormat, 0, 1, "Invalid zone format"));
        break;
    case 7:
        change(front.storeFlag, readBool(value[0]));
        break;
    }
}

} // namespace

void setOptions(std::istream& request, std::ostream& answer)
{
    for (;;) {
        ArgumentLine line;
        // The result is ignored: at end of input the line is empty, holds no blank, and the loop
        // ends with "Syntax error".
        readLine(request, line);
        if (line.isFullStop())
            break;
        // "keyword value": the keyword ends at the first blank, the value
        // starts after the blanks that follow it.
        const char* blank = static_cast<const char*>(std::memchr(line.text, ' ', line.length));
        if (blank == nullptr)
            throw ProtocolError("Syntax error");
        const std::size_t keywordLength = std::size_t(blank - line.text);
        std::size_t valueStart = keywordLength;
        while (valueStart < line.length && line.text[valueStart] == ' ')
            ++valueStart;
        // A keyword followed only by blanks has no value and is rejected, even when the keyword is
        // unknown, because this test comes before the lookup.
        if (valueStart == line.length)
            throw ProtocolError("Syntax error");
        // Unknown keywords, including ones that differ only in case, are skipped without an error.
        if (const OptionEntry* entry = findOption(line.text, keywordLength))
            applyOption(entry->code, line.text + valueStart);
    }
    answer << "ok\n.\n";
}
