#ifndef PARSER_KEYWORDS_H
#define PARSER_KEYWORDS_H

#include <cstddef>

namespace VEKT {

// The syntaxes a text can be read in, as bits of a keyword's mask.
enum syntax_bits_t {
    SYNTAX_OLD = 1,
    SYNTAX_NEW = 2,
    SYNTAX_PROPERTY = 4,
};

// One reserved word: its grammar token and the syntaxes it is active in.
struct keyword_t {
    const char* word;
    int token;
    int syntax;
};

// The keyword spelt by the `length` bytes at `word` (matched exactly, case
// matters), or nullptr.
const keyword_t* lookupKeyword(const char* word, size_t length);

// Whether the NUL-terminated `word` is a keyword of a syntax in `mask`.
bool isKeyword(const char* word, int mask);

} // namespace VEKT

#endif
