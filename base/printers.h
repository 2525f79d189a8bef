#ifndef BASE_PRINTERS_H
#define BASE_PRINTERS_H

// Diagnostic printers of bit vectors, word and double arrays and memory
// sizes; some mark groups of bits and differences with terminal colours.
// Each has an overload for a FILE, which it writes through an
// io::FileStreamBuffer and flushes afterwards.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>

namespace base {

// The 32 bits of word, least significant first, in groups of four that
// alternate between the normal colour and blue.
void printBits(std::ostream& out, uint32_t word);
void printBits(FILE* out, uint32_t word);

// printBits of each word, separated by blanks.
void printBitsArray(std::ostream& out, const uint32_t* words, size_t n);
void printBitsArray(FILE* out, const uint32_t* words, size_t n);

// The bits of a as printBits gives them, each bit that differs from the
// same bit of b in red.
void printBitsDiff(std::ostream& out, uint32_t a, uint32_t b);
void printBitsDiff(FILE* out, uint32_t a, uint32_t b);

// One line of a against b and one of b against a, word by word.
void printBitsArrayDiff(std::ostream& out, const uint32_t* a, const uint32_t* b, size_t n);
void printBitsArrayDiff(FILE* out, const uint32_t* a, const uint32_t* b, size_t n);

// "[ w0 w1 ... ]", signed, or unsigned when the stream prints in
// hexadecimal or octal.
void printWordArray(std::ostream& out, const int32_t* words, size_t n);
void printWordArray(FILE* out, const int32_t* words, size_t n);

// "[ d0 d1 ... ]".
void printDoubleArray(std::ostream& out, const double* values, size_t n);
void printDoubleArray(FILE* out, const double* values, size_t n);

// Two lines, a and b, each word that differs from the other in red.
void printWordArrayDiff(std::ostream& out, const int32_t* a, const int32_t* b, size_t n);
void printWordArrayDiff(FILE* out, const int32_t* a, const int32_t* b, size_t n);

// "label: nB", followed by the size in units when above 1024 bytes, and a
// newline.
void printStatLine(std::ostream& out, const char* label, size_t bytes);
void printStatLine(FILE* out, const char* label, size_t bytes);

// A memory size: below 1000 bytes "nB", otherwise as in "1.5kB", "2.0MB"
// (the units go up to TB).
void printMemorySize(std::ostream& out, size_t bytes);
void printMemorySize(FILE* out, size_t bytes);

} // namespace base

#endif
