/*
 * Formats bit vectors, word and double arrays and byte counts for diagnostics, switching colours
 * with inline escape sequences. Each printer that changes colour sets the normal sequence again
 * before it returns. The std::ostream overloads do the work. Each FILE overload wraps its FILE in
 * an io::FileStreamBuffer through onFile, runs the matching stream overload on it, and flushes the
 * stream.
 */
#include "base/printers.h"
#include "base/FileStreamBuffer.h"

namespace {

constexpr const char* normal = "\033[0;0m";
constexpr const char* blue = "\033[0;34m";
constexpr const char* red = "\033[0;31m";
constexpr const char* bold_red = "\033[1;31m";

// The colour of the group of four bits that bit k belongs to.
const char* groupColour(int k) { return (k / 4) % 2 == 0 ? normal : blue; }

char bitChar(uint32_t word, int k) { return (word >> k) & 1 ? '1' : '0'; }

// In hex or oct the unsigned cast shows the raw bits, so -1 prints as ffffffff.
void printWord(std::ostream& out, int32_t word)
{
    std::ios_base::fmtflags base = out.flags() & std::ios_base::basefield;
    if (base == std::ios_base::hex || base == std::ios_base::oct) {
        out << uint32_t(word);
    } else {
        out << word;
    }
}

// One line of printWordArrayDiff: a, each word that differs from b in red.
void printWordsAgainst(std::ostream& out, const int32_t* a, const int32_t* b, size_t n)
{
    out << "[";
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) {
            out << " ";
            printWord(out, a[i]);
        } else {
            out << bold_red << " ";
            printWord(out, a[i]);
            out << normal;
        }
    }
    out << " ]\n";
}

template <class Print>
void onFile(FILE* file, Print print)
{
    // The buffer must outlive out, and out is flushed before both go out of scope, so no text
    // stays in the stream.
    io::FileStreamBuffer buffer(file);
    std::ostream out(&buffer);
    print(out);
    out.flush();
}

} // namespace

namespace base {

void printBits(std::ostream& out, uint32_t word)
{
    for (int k = 0; k < 32; ++k) {
        // A colour code is written only at each group start, so one word costs eight codes plus
        // the final reset.
        if (k % 4 == 0) {
            out << groupColour(k);
        }
        out << bitChar(word, k);
    }
    out << normal;
}

void printBitsArray(std::ostream& out, const uint32_t* words, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (i != 0) {
            out << ' ';
        }
        printBits(out, words[i]);
    }
}

void printBitsDiff(std::ostream& out, uint32_t a, uint32_t b)
{
    for (int k = 0; k < 32; ++k) {
        // Every bit gets its own code: red where a and b differ, else its group's colour.
        out << (((a ^ b) >> k) & 1 ? red : groupColour(k)) << bitChar(a, k);
    }
    out << normal;
}

void printBitsArrayDiff(std::ostream& out, const uint32_t* a, const uint32_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (i != 0) {
            out << ' ';
        }
        printBitsDiff(out, a[i], b[i]);
    }
    out << '\n';
    // The second line swaps the roles, so red marks the same positions while showing b's bits.
    for (size_t i = 0; i < n; ++i) {
        if (i != 0) {
            out << ' ';
        }
        printBitsDiff(out, b[i], a[i]);
    }
    out << '\n';
}

void printWordArray(std::ostream& out, const int32_t* words, size_t n)
{
    out << "[";
    for (size_t i = 0; i < n; ++i) {
        out << " ";
        printWord(out, words[i]);
    }
    out << " ]";
}

void printDoubleArray(std::ostream& out, const double* values, size_t n)
{
    out << "[";
    for (size_t i = 0; i < n; ++i) {
        out << " " << values[i];
    }
    out << " ]";
}

void printWordArrayDiff(std::ostream& out, const int32_t* a, const int32_t* b, size_t n)
{
    printWordsAgainst(out, a, b, n);
    printWordsAgainst(out, b, a, n);
}

void printStatLine(std::ostream& out, const char* label, size_t bytes)
{
    out << label << ": " << bytes << "B";
    // Sizes from 1000 to 1024 bytes keep only the plain count.
    if (bytes > 1024) {
        out << "\t= ";
        printMemorySize(out, bytes);
    }
    out << "\n";
}

void printMemorySize(std::ostream& out, size_t bytes)
{
    static const char* const units[] = {"B", "kB", "MB", "GB", "TB"};
    constexpr size_t last_unit = sizeof(units) / sizeof(units[0]) - 1;
    if (bytes < 1000) {
        out << bytes << "B";
        return;
    }
    // Divides by 1024 until the value before the division is below 1024000, so the integer part is
    // below 1000, or until the unit reaches TB. The first division always happens, since bytes is
    // at least 1000 here.
    size_t quotient = bytes;
    size_t i = 0;
    size_t before;
    do {
        before = quotient;
        quotient /= 1024;
        ++i;
    } while (before >= 1024000 && i < last_unit);
    size_t unit = size_t(1) << (10 * i);
    // The fraction counts 1/1024 parts of the unit, rounded to tenths. 1536 gives quotient 1 and
    // unit 1024, then (512 + 50) / 100 = 5, so "1.5kB".
    out << quotient << "." << ((bytes - quotient * unit) / (unit >> 10) + 50) / 100 << units[i];
}

void printBits(FILE* out, uint32_t word)
{
    // Inside the lambda, stream is a std::ostream, so the call resolves to the stream overload
    // instead of recursing.
    onFile(out, [&](std::ostream& stream) { printBits(stream, word); });
}

void printBitsArray(FILE* out, const uint32_t* words, size_t n)
{
    onFile(out, [&](std::ostream& stream) { printBitsArray(stream, words, n); });
}

void printBitsDiff(FILE* out, uint32_t a, uint32_t b)
{
    onFile(out, [&](std::ostream& stream) { printBitsDiff(stream, a, b); });
}

void printBitsArrayDiff(FILE* out, const uint32_t* a, const uint32_t* b, size_t n)
{
    onFile(out, [&](std::ostream& stream) { printBitsArrayDiff(stream, a, b, n); });
}

void printWordArray(FILE* out, const int32_t* words, size_t n)
{
    onFile(out, [&](std::ostream& stream) { printWordArray(stream, words, n); });
}

void printDoubleArray(FILE* out, const double* values, size_t n)
{
    onFile(out, [&](std::ostream& stream) { printDoubleArray(stream, values, n); });
}

void printWordArrayDiff(FILE* out, const int32_t* a, const int32_t* b, size_t n)
{
    onFile(out, [&](std::ostream& stream) { printWordArrayDiff(stream, a, b, n); });
}

void printStatLine(FILE* out, const char* label, size_t bytes)
{
    onFile(out, [&](std::ostream& stream) { printStatLine(stream, label, bytes); });
}

void printMemorySize(FILE* out, size_t bytes)
{
    onFile(out, [&](std::ostream& stream) { printMemorySize(stream, bytes); });
}

} // namespace base
