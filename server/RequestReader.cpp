/*
 * Reads request lines, text blocks and scalar values from the stream one character at a time.
 * readLine underlies the line skippers, readChar feeds the three-character window of readBlock,
 * and parseInt does the bounded decimal conversion that readInt turns into a ProtocolError.
 */
#include "server/RequestReader.h"

#include "server/ProtocolError.h"

#include <climits>
#include <new>

bool readLine(std::istream& in, char* text, std::size_t maximum, std::size_t& length)
{
    length = 0;
    bool readAny = false;
    char c;
    while (in.get(c)) {
        readAny = true;
        if (c == '\n')
            break;
        // Characters beyond maximum are still consumed, so the next read starts on the next line;
        // text has room for maximum + 1, so the terminator below always fits.
        if (length < maximum)
            text[length++] = c;
    }
    text[length] = '\0';
    return readAny;
}

void skipLines(std::istream& in, long long count)
{
    ArgumentLine line;
    for (long long k = 0; k < count && readLine(in, line); ++k) {
    }
}

void skipToFullStop(std::istream& in)
{
    ArgumentLine line;
    while (readLine(in, line) && !line.isFullStop()) {
    }
}

char readChar(std::istream& in)
{
    char c;
    while (in.get(c)) {
        if (c != '\r')
            return c;
    }
    return '\0';
}

bool readBlock(std::istream& in, std::ostream& out)
{
    char window[3];
    for (char& c : window) {
        c = readChar(in);
        if (!in)
            return false;
    }
    // The oldest character is written on each step, so "a\n.\n" goes: window 'a','\n','.' puts
    // 'a', then '\n','.','\n' stops the loop, and the put below restores the newline, giving
    // "a\n".
    while (!(window[0] == '\n' && window[1] == '.' && window[2] == '\n')) {
        out.put(window[0]);
        window[0] = window[1];
        window[1] = window[2];
        window[2] = readChar(in);
        if (!in)
            return false;
    }
    out.put('\n');
    if (!out)
        throw std::bad_alloc();
    return true;
}

namespace {

bool isFormattedInputSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool parseInt(const char* line, int& value)
{
    const char* p = line;
    while (isFormattedInputSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;

    // The magnitude, which for a negative number may reach -INT_MIN.
    long long magnitude = 0;
    // For a 32-bit int, "-2147483648" reaches magnitude 2147483648, allowed only when negative;
    // testing after every digit keeps magnitude at most about 2^31 before each multiply, so the
    // long long cannot overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

int readInt(const char* line)
{
    int value;
    if (!parseInt(line, value))
        throw ProtocolError("Bad integer value");
    return value;
}

bool readBool(char value)
{
    switch (value) {
    case '0':
    case 'F':
        return false;
    case '1':
    case 'T':
        return true;
    default:
        throw ProtocolError("Protocol violation: T, F, 0 or 1 expected");
    }
}
