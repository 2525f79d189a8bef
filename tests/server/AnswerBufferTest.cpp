#include "server/AnswerBuffer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string textOf(const AnswerBuffer& buffer)
{
    std::ostringstream out;
    buffer.writeTo(out);
    return out.str();
}

// Lines of growing length, written by the stream's several paths (strings,
// characters, numbers), so that pieces straddle chunk boundaries: about
// 3 MB, several chunks of the largest size.
std::string writeLines(std::ostream& out, int lines)
{
    std::string expected;
    for (int line = 0; line < lines; ++line) {
        const std::string word(size_t(line % 97), char('a' + line % 26));
        out << word << ' ' << line << '\n';
        expected += word + ' ' + std::to_string(line) + '\n';
    }
    return expected;
}

TEST(AnswerBuffer, KeepsALargeTextByteForByteAndWritesItAgain)
{
    AnswerBuffer buffer;
    EXPECT_EQ(textOf(buffer), "");
    const std::string expected = writeLines(buffer, 60000);
    ASSERT_GT(expected.size(), size_t(3) << 20);
    EXPECT_EQ(textOf(buffer), expected);
    EXPECT_EQ(textOf(buffer), expected);
}

TEST(AnswerBuffer, MovesIntoAnotherBufferAfterItsTextAndBothGoOn)
{
    AnswerBuffer answer;
    AnswerBuffer part;
    std::string expected = writeLines(answer, 5000);
    expected += writeLines(part, 20000);
    part.moveTo(answer);
    EXPECT_EQ(textOf(part), "");
    answer << "after\n";
    expected += "after\n";
    EXPECT_EQ(textOf(answer), expected);

    part << "again\n";
    EXPECT_EQ(textOf(part), "again\n");
    AnswerBuffer empty;
    empty.moveTo(answer);
    answer << '.';
    EXPECT_EQ(textOf(answer), expected + ".");
}

// Texts around the size held within the buffer, and around a chunk's:
// every pair moved into one another and written on after.
TEST(AnswerBuffer, MovesAnyLengthAfterAnyLength)
{
    const size_t lengths[] = {0, 1, 200, 255, 256, 257, 1000, 1300, 5000};
    for (size_t before : lengths) {
        for (size_t moved : lengths) {
            AnswerBuffer answer;
            AnswerBuffer part;
            const std::string head(before, 'h');
            const std::string tail(moved, 't');
            answer << head;
            part << tail;
            part.moveTo(answer);
            answer << "end";
            EXPECT_EQ(textOf(answer), head + tail + "end") << before << " then " << moved;
            EXPECT_EQ(textOf(part), "");
        }
    }
}

TEST(AnswerBuffer, WritesIntoAnyOtherStreamAndKeepsItsText)
{
    AnswerBuffer part;
    part << "ok\n" << 7 << '\n';
    std::ostringstream out;
    out << "before\n";
    part.moveTo(out);
    EXPECT_EQ(out.str(), "before\nok\n7\n");
    EXPECT_EQ(textOf(part), "ok\n7\n");
}

} // namespace
