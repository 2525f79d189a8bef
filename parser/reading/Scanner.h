#ifndef PARSER_SCANNER_H
#define PARSER_SCANNER_H

#include "parser/parsed/position.h"

#include <cstdint>
#include <cstdio>

namespace VEKT {

class ParserBuilder;

// What a token carries: the word of an identifier or type name (at most 63
// characters, NUL-terminated) or the value of a number.
struct token_value_t {
    char text[64];
    int32_t number;
};

// The process-wide scanner: one input at a time, read in one syntax, with
// the position of the token last read. Tokens are the grammar's token
// numbers; 0 is the end of the input.
namespace scanner {

// Installs a private copy of the NUL-terminated `text` as the input,
// replacing any earlier input. Throws std::bad_alloc when memory runs out,
// leaving the earlier input installed.
void scanText(const char* text);

// Installs the rest of `file` (from its current position to its end) as the
// input. The file stays open and belongs to the caller. Throws
// TypeException when the file cannot be read and std::bad_alloc when memory
// runs out, leaving the earlier input installed either way.
void scanFile(FILE* file);

// Drops the input and leaves the normal (not in a comment) state.
void finish();

// Selects the syntax the words are read in: one of SYNTAX_OLD, SYNTAX_NEW
// and SYNTAX_PROPERTY.
void setSyntax(int syntax);

// Puts the token position at line 1, column 1 (first and last).
void resetPosition();

// The position of the text last matched.
const position_t& position();

// Reads the next token into `value`. Words are offered to `types` (when
// not null) to decide whether they name a type. On an unknown character or
// an unclosed comment `*error` is set to the message to report (else to
// nullptr); the token is then T_ERROR or the end of the input.
int readToken(ParserBuilder* types, token_value_t& value, const char** error);

} // namespace scanner

} // namespace VEKT

#endif
