#ifndef PARSER_PARSER_H
#define PARSER_PARSER_H

namespace VEKT {

class ErrorCollector;
class ParserBuilder;

// The fragment kinds a text can be parsed as.
enum part_t {
    PART_MODEL = 0,
    PART_DECLARATIONS = 1,
    PART_LOCAL_DECLARATIONS = 2,
    PART_INSTANTIATIONS = 3,
    PART_SYSTEM = 4,
    PART_PARAMETERS = 5,
    PART_INVARIANT = 6,
    PART_GUARD = 7,
    PART_SYNCHRONISATION = 8,
    PART_ASSIGNMENT = 9,
    PART_EXPRESSION = 10,
    PART_PROPERTIES = 11,
    PART_COUNT = 12,
};

// The textual parser: one parse at a time per process. The text to read is
// the scanner's input (see parser/reading/Scanner.h), installed by the caller.
// `builder` and `errors` must not be null; both are used only during the
// call. Syntax errors and the builder's TypeExceptions are recorded in `errors`;
// any other exception of the builder, and std::bad_alloc wherever memory
// runs out, leaves the parse, which still leaves the parser idle.

// Makes the start token of fragment kind `part` pending for the next parse;
// a part outside 0..11 leaves it unchanged.
void setStartToken(int part, bool newSyntax);

// Parses the input as fragment kind `part` in the new or the old syntax,
// calling `builder`. Returns -1 when the parse was abandoned (after a syntax
// error or a stack overflow), else the parameter count (0 unless `part` is
// PART_PARAMETERS).
int runKPLParser(ParserBuilder* builder, ErrorCollector* errors, bool newSyntax, int part);

// Parses the input as a list of queries, one per line. Returns 0, or -1
// when the parse was abandoned.
int runPropertyParser(ParserBuilder* builder, ErrorCollector* errors);

// The name a syntax-error message gives the token (for example "T_ID",
// "';'", "$end").
const char* tokenName(int token);

} // namespace VEKT

#endif
