/*
 * Checks the text printers, each run on a std::ostream or a C FILE, against whole expected strings
 * built from escape sequences, and the stream buffer that writes ostream output into a FILE.
 * onFile captures output through an in-memory FILE and onStream through a string stream.
 */
#include "base/FileStreamBuffer.h"
#include "base/printers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ios>
#include <sstream>
#include <string>

namespace {

const std::string N = "\033[0;0m";
const std::string B = "\033[0;34m";
const std::string R = "\033[0;31m";
const std::string bold_red = "\033[1;31m";

// What the printer writes into a memory stream, read after the printer
// returned (so only its own flush makes the text visible).
template <class Print>
std::string onFile(Print print)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    print(file);
    // The text is copied before fclose, so only bytes the printer itself flushed are in data and
    // size at this point.
    std::string text(data, size);
    std::fclose(file);
    std::free(data);
    return text;
}

template <class Print>
std::string onStream(Print print)
{
    std::ostringstream out;
    print(out);
    return out.str();
}

TEST(Printers, BitsInColouredGroupsOfFour)
{
    // Bits 0, 4, 5 and 31.
    const uint32_t word = 0x80000031u;
    // Bits go from bit 0 upward in groups of four, so 0x80000031 starts 1000 1100 and ends 0001
    // for bit 31; groups alternate N and B prefixes, and a final N closes the text.
    const std::string bits = N + "1000" + B + "1100" + N + "0000" + B + "0000" + N + "0000" + B + "0000" + N +
                             "0000" + B + "0001" + N;
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printBits(out, word); }), bits);
    EXPECT_EQ(onFile([&](FILE* out) { base::printBits(out, word); }), bits);

    const uint32_t words[] = {word, 0};
    const std::string zero = N + "0000" + B + "0000" + N + "0000" + B + "0000" + N + "0000" + B + "0000" + N +
                             "0000" + B + "0000" + N;
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printBitsArray(out, words, 2); }), bits + " " + zero);
}

TEST(Printers, BitDifferencesInRed)
{
    // 0b0001 against 0b0011, and bit 4 set only in the second word.
    std::string a_vs_b = N + "1" + R + "0" + N + "0" + N + "0" + B + "0" + B + "0" + B + "0" + B + "0";
    // In a diff each bit carries its own prefix, either its group colour or R where the words
    // differ; 1 and 3 differ only in bit 1, shown as 0 in the first word's line and as 1 in the
    // second's.
    std::string b_vs_a = N + "1" + R + "1" + N + "0" + N + "0" + B + "0" + B + "0" + B + "0" + B + "0";
    std::string rest;
    for (int k = 8; k < 32; ++k) {
        rest += ((k / 4) % 2 == 0 ? N : B) + "0";
    }
    a_vs_b += rest + N;
    b_vs_a += rest + N;
    EXPECT_EQ(onStream([](std::ostream& out) { base::printBitsDiff(out, 1, 3); }), a_vs_b);

    const uint32_t a[] = {1, 0};
    const uint32_t b[] = {3, 0};
    std::string zero;
    for (int k = 0; k < 32; ++k) {
        zero += ((k / 4) % 2 == 0 ? N : B) + "0";
    }
    zero += N;
    // The array diff writes one line per array, with words separated by a space and each line
    // ended by a newline.
    EXPECT_EQ(onFile([&](FILE* out) { base::printBitsArrayDiff(out, a, b, 2); }),
              a_vs_b + " " + zero + "\n" + b_vs_a + " " + zero + "\n");
}

TEST(Printers, WordAndDoubleArrays)
{
    const int32_t words[] = {1, -2, 255};
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printWordArray(out, words, 0); }), "[ ]");
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printWordArray(out, words, 3); }), "[ 1 -2 255 ]");
    // The printer keeps the stream's base flags, so hex and oct apply to every element, and -2
    // shows as its 32-bit pattern.
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printWordArray(out << std::hex, words, 3); }),
              "[ 1 fffffffe ff ]");
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printWordArray(out << std::oct, words, 2); }),
              "[ 1 37777777776 ]");
    EXPECT_EQ(onFile([&](FILE* out) { base::printWordArray(out, words, 3); }), "[ 1 -2 255 ]");

    const double values[] = {0.5, 2, -1.25};
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printDoubleArray(out, values, 3); }), "[ 0.5 2 -1.25 ]");
    EXPECT_EQ(onFile([&](FILE* out) { base::printDoubleArray(out, values, 0); }), "[ ]");

    const int32_t other[] = {1, 5, 255};
    // Only differing elements are wrapped in bold red and a reset, and each array gets its own
    // line.
    EXPECT_EQ(onStream([&](std::ostream& out) { base::printWordArrayDiff(out, words, other, 3); }),
              "[ 1" + bold_red + " -2" + N + " 255 ]\n[ 1" + bold_red + " 5" + N + " 255 ]\n");
}

TEST(Printers, MemorySizes)
{
    // The digits after the point are the remainder in the next smaller unit divided by 100: 1536 B
    // is 1 kB and 512 B, 512/100 = 5, giving 1.5kB. A unit is taken once the amount reaches 1000
    // of the unit below, so 999B stays in bytes and 1024000 B (1000 kB) becomes 0.10MB.
    const std::pair<size_t, const char*> cases[] = {
        {0, "0B"},
        {999, "999B"},
        {1000, "0.10kB"},        // quotient 0, remainder 1000
        {1536, "1.5kB"},
        {1023999, "999.10kB"},
        {1024000, "0.10MB"},
        {size_t(2) << 20, "2.0MB"},
        {size_t(3) << 30, "3.0GB"},
        {size_t(5) << 40, "5.0TB"},
        {size_t(1) << 60, "1048576.0TB"},  // no unit beyond TB
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(onStream([size = bytes](std::ostream& out) { base::printMemorySize(out, size); }), text) << bytes;
    }
    EXPECT_EQ(onFile([](FILE* out) { base::printMemorySize(out, 1536); }), "1.5kB");

    EXPECT_EQ(onStream([](std::ostream& out) { base::printStatLine(out, "Used", 1024); }), "Used: 1024B\n");
    EXPECT_EQ(onFile([](FILE* out) { base::printStatLine(out, "Used", 1536); }), "Used: 1536B\t= 1.5kB\n");
}

struct OpenBuffer : io::FileStreamBuffer {
    using FileStreamBuffer::FileStreamBuffer;
    using FileStreamBuffer::overflow;
};

TEST(FileStreamBuffer, WritesEveryCharacterAndFlushesWithoutClosing)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    {
        OpenBuffer buffer(file);
        // Overflow on EOF writes nothing and returns a value other than eof; the byte 0xff comes
        // back as 255, not as a negative value that could equal EOF.
        EXPECT_EQ(buffer.overflow(std::char_traits<char>::eof()), std::char_traits<char>::not_eof(EOF));
        EXPECT_EQ(buffer.overflow('a'), 'a');
        EXPECT_EQ(buffer.overflow(std::char_traits<char>::to_int_type('\xff')), 0xff);
        std::ostream out(&buffer);
        out << "bc" << 42;
    }
    // All bytes are in the memory stream once the buffer is destroyed, before any fclose, and the
    // FILE stays usable afterwards.
    EXPECT_EQ(std::string(data, size), "a\xff" "bc42");
    EXPECT_EQ(std::fputs("!", file), 1);  // still open
    std::fclose(file);
    EXPECT_EQ(std::string(data), "a\xff" "bc42!");
    std::free(data);
}

} // namespace
