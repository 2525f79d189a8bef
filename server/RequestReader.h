#ifndef SERVER_REQUEST_READER_H
#define SERVER_REQUEST_READER_H

#include <cstddef>
#include <istream>
#include <ostream>

// Readers of the request lines and text blocks that follow a command line.
// Lines end with a newline; outside text blocks a carriage return is an
// ordinary character.

// One request line, cut to at most `maximum` characters and NUL-terminated.
// `length` counts the characters kept, which may include NUL bytes.
template <std::size_t maximum>
struct ProtocolLine {
    static constexpr std::size_t capacity = maximum;
    char text[maximum + 1] = {};
    std::size_t length = 0;

    // True for a line that holds exactly one full stop.
    bool isFullStop() const { return length == 1 && text[0] == '.'; }
};

// A command line holds at most 18 characters, an argument line at most 98.
using CommandLine = ProtocolLine<18>;
using ArgumentLine = ProtocolLine<98>;

// Reads one line up to its newline (which is consumed and not kept) or the
// end of input. The first `maximum` characters are kept in `text` (which
// has room for maximum + 1) and the rest of the line is read and discarded.
// Returns false, with an empty line, when the input was at its end or
// failed before any character was read; a last line without a newline is
// still a line.
bool readLine(std::istream& in, char* text, std::size_t maximum, std::size_t& length);

template <std::size_t maximum>
bool readLine(std::istream& in, ProtocolLine<maximum>& line)
{
    return readLine(in, line.text, maximum, line.length);
}

// Reads and drops `count` lines (fewer at the end of input). Needs no
// memory.
void skipLines(std::istream& in, long long count);

// Reads and drops lines up to and including the next line that holds only
// "." (or to the end of input). Needs no memory.
void skipToFullStop(std::istream& in);

// The next character, carriage returns skipped. At end of input or on a
// stream failure it returns '\0' and leaves `in` failed: test the stream
// after each call.
char readChar(std::istream& in);

// Copies one text block to `out`: everything before the terminating
// newline, ".", newline, then one newline. A "." line ends the block only
// after a newline, so a block that starts with a "." line keeps it as text.
// Carriage returns are dropped. Returns false at end of input or on a
// stream failure; what was copied until then stays in `out`. `out` is a
// string stream, which fails only when the text outgrows the memory: the
// block is then still read to its end, and std::bad_alloc is raised.
bool readBlock(std::istream& in, std::ostream& out);

// Converts `line` like the "%d" conversion of formatted input: leading
// white space skipped, an optional sign, decimal digits; anything after the
// digits is ignored. Raises ProtocolError "Bad integer value" when no digit
// converts or the number is outside the range of int.
int readInt(const char* line);

// readInt without the exception: false, with `value` untouched, where
// readInt raises.
bool parseInt(const char* line, int& value);

// The truth value of the first character of a value: '0' and 'F' are
// false, '1' and 'T' are true. Raises ProtocolError "Protocol violation:
// T, F, 0 or 1 expected" for any other character.
bool readBool(char value);

#endif
