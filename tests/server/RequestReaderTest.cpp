/*
 * Tests the readers of the request protocol on string streams. readBlock copies lines to an output
 * stream up to a lone "." line, and a readLine after it shows where the reading stopped. A
 * FullBuffer output refuses characters past a set room, as a stream out of memory does. readInt,
 * readBool and readChar are checked on what they accept and on the ProtocolError they raise;
 * readLine is checked on how it cuts long lines.
 */
#include "server/RequestReader.h"

#include "server/ProtocolError.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

using namespace std::string_literals;

// One readBlock case: the input, whether a terminating "." line was found, the text copied out,
// and the line that a following readLine returns.
struct BlockCase {
    std::string input;
    bool complete;
    std::string block;
    // What the next line read after the block holds.
    std::string nextLine;
};

TEST(ReadBlock, CopiesTextUpToTheTerminator)
{
    // The first line is copied even when it is a lone dot: ".\nb\n.\n" gives ".\nb\n", and ".\n"
    // alone finds no terminator. Carriage returns are dropped from the copy but not from later
    // reads: "x\r\n.\r\n" copies "x\n", and the next line is "quit\r". Without a terminator the
    // result is false, with what was copied so far, as "a\nb" for "a\nb\n.".
    const BlockCase cases[] = {
        {"a\n.\n", true, "a\n", ""},
        {".\nb\n.\n", true, ".\nb\n", ""},
        {"\n.\n", true, "\n", ""},
        {"a\nb\n.\nversion\n", true, "a\nb\n", "version"},
        {"a.\n..\n.\n", true, "a.\n..\n", ""},
        {"x\r\n.\r\nquit\r\n", true, "x\n", "quit\r"},
        {"<nta>\0</nta>\n.\n"s, true, "<nta>\0</nta>\n"s, ""},
        {"", false, "", ""},
        {"a\n", false, "", ""},
        {".\n", false, "", ""},
        {"a\nb\n.", false, "a\nb", ""},
        {"\r\r\r", false, "", ""},
    };
    // Each case uses fresh streams; the readLine afterwards shows that the terminator line, and
    // nothing past it, was consumed.
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        std::ostringstream out;
        EXPECT_EQ(readBlock(in, out), c.complete);
        EXPECT_EQ(out.str(), c.block);
        ArgumentLine next;
        readLine(in, next);
        EXPECT_EQ(std::string(next.text, next.length), c.nextLine);
    }
}

// Holds `room` characters and refuses the rest, as a string stream does
// once memory runs out.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : room_(room) {}
    // The characters accepted so far, never more than room_.
    std::string text;

protected:
    // With no put area set, every character written reaches overflow. Returning eof refuses the
    // character, and the ostream then sets badbit; EOF itself is refused too.
    int_type overflow(int_type c) override
    {
        if (text.size() == room_ || traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::eof();
        text.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t room_;
};

// A block that cannot be held whole is not handed on cut short: it is read
// to its end and refused as out of memory.
TEST(ReadBlock, TextThatDoesNotFitIsOutOfMemory)
{
    // None of these rooms holds the whole block. In each case readBlock throws bad_alloc only
    // after reading through the "." line, so the next read finds version and not a line of the
    // block.
    for (std::size_t room : {0, 3, 6}) {
        SCOPED_TRACE(room);
        std::istringstream in("E<> a\n|| b\n.\nversion\n");
        FullBuffer buffer(room);
        std::ostream out(&buffer);
        EXPECT_THROW(readBlock(in, out), std::bad_alloc);
        ArgumentLine next;
        readLine(in, next);
        EXPECT_EQ(std::string(next.text, next.length), "version");
    }
}

// Carriage returns are skipped: 'a' comes after two of them. The trailing one is skipped on the
// way to end of input, where '\0' is returned and the stream is left failed.
TEST(ReadChar, SkipsCarriageReturnsAndFailsAtEnd)
{
    std::istringstream in("\r\ra\r");
    EXPECT_EQ(readChar(in), 'a');
    EXPECT_TRUE(in);
    EXPECT_EQ(readChar(in), '\0');
    EXPECT_FALSE(in);
}

// Converts like formatted int input: leading blanks and one sign are accepted, and reading stops
// at the first non-digit. So "3x" gives 3 and "12\r" gives 12, and leading zeros do not count
// against the range.
TEST(ReadInt, ConvertsLikeFormattedInput)
{
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"42", 42},
        {"  -7", -7},
        {"+5", 5},
        {"3x", 3},
        {"\t12 13", 12},
        {"-0", 0},
        {"0000000000000000000012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"12\r", 12},
    };
    for (const auto& [line, value] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(readInt(line), value);
    }
}

// Each of these raises "Bad integer value": no digit after the optional blanks and sign, a blank
// between sign and digits, or a value outside int. 2147483648 is one past the largest int.
TEST(ReadInt, RejectsLinesWithoutANumberAndNumbersOutOfRange)
{
    const char* cases[] = {
        "", " ", "-", "+", "x3", "- 5", "--5", ".", "2147483648", "-2147483649",
        "99999999999999999999999999",
    };
    for (const char* line : cases) {
        SCOPED_TRACE(line);
        try {
            readInt(line);
            ADD_FAILURE() << "no error";
        } catch (const ProtocolError& error) {
            EXPECT_STREQ(error.what(), "Bad integer value");
        }
    }
}

// Only '0' and 'F' (false) and '1' and 'T' (true) are read; lower case and any other character
// raise ProtocolError.
TEST(ReadBool, AcceptsOnlyTheFourLetters)
{
    EXPECT_FALSE(readBool('0'));
    EXPECT_FALSE(readBool('F'));
    EXPECT_TRUE(readBool('1'));
    EXPECT_TRUE(readBool('T'));
    for (char c : {'f', 't', '2', ' ', '\0', 'Y'}) {
        SCOPED_TRACE(static_cast<int>(c));
        try {
            readBool(c);
            ADD_FAILURE() << "no error";
        } catch (const ProtocolError& error) {
            EXPECT_STREQ(error.what(), "Protocol violation: T, F, 0 or 1 expected");
        }
    }
}

// Lines of 150 'a' and of 98 'b' both come back as 98 characters. The rest of a long line is
// discarded up to its newline, so the next read starts on the next line.
TEST(ReadLine, KeepsTheFirstCharactersAndDiscardsTheRestOfTheLine)
{
    std::string input(150, 'a');
    input.append("\n").append(98, 'b').append("\nnext");
    std::istringstream in(input);
    ArgumentLine line;
    ASSERT_TRUE(readLine(in, line));
    EXPECT_EQ(std::string(line.text), std::string(98, 'a'));
    ASSERT_TRUE(readLine(in, line));
    EXPECT_EQ(std::string(line.text), std::string(98, 'b'));
    ASSERT_TRUE(readLine(in, line));
    EXPECT_EQ(std::string(line.text, line.length), "next");
    // At end of input readLine returns false and leaves an empty line whose text is still a
    // terminated string.
    EXPECT_FALSE(readLine(in, line));
    EXPECT_EQ(line.length, 0u);
    EXPECT_STREQ(line.text, "");
}

// NUL and carriage return stay inside the line and count in length, so length marks the end of the
// line, not the first NUL.
TEST(ReadLine, KeepsNulAndCarriageReturnAsCharacters)
{
    std::istringstream in("quit\0x\r\n\n"s);
    CommandLine line;
    ASSERT_TRUE(readLine(in, line));
    EXPECT_EQ(std::string(line.text, line.length), "quit\0x\r"s);
    ASSERT_TRUE(readLine(in, line));
    EXPECT_EQ(line.length, 0u);
    EXPECT_FALSE(readLine(in, line));
}

// isFullStop is true only for a line of exactly one '.'. A trailing blank or carriage return, a
// second dot or a leading blank make it an ordinary line.
TEST(ProtocolLine, FullStopIsExactlyOneDot)
{
    const std::pair<std::string, bool> cases[] = {
        {".", true}, {"", false}, {". ", false}, {".\r", false}, {"..", false}, {" .", false},
    };
    for (const auto& [text, fullStop] : cases) {
        SCOPED_TRACE(text);
        std::istringstream in(text + "\n");
        ArgumentLine line;
        ASSERT_TRUE(readLine(in, line));
        EXPECT_EQ(line.isFullStop(), fullStop);
    }
}

} // namespace
