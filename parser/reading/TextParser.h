#ifndef PARSER_TEXT_PARSER_H
#define PARSER_TEXT_PARSER_H

#include <cstdio>

namespace VEKT {

class ErrorCollector;
class ParserBuilder;

// Parse functions for model text and queries. Each hands its input to the
// scanner, runs the parser over `builder` and drops the input again, also
// when an exception leaves the parse. `builder` and `errors` must not be
// null. Errors in the text are recorded in `errors`; nothing is thrown for
// them. std::bad_alloc leaves them when memory runs out (for the scanner's
// copy of the input or in the builder); the file readers throw
// TypeException when the file cannot be read.

// Parses the NUL-terminated `text` as fragment kind `part` (see
// parser/reading/Parser.h). Returns -1 when the parse failed, else the parameter
// count (0 unless part is PART_PARAMETERS).
int parseKPLBuffer(const char* text, ParserBuilder* builder, ErrorCollector* errors,
                   bool newSyntax, int part);

// Parses a whole model from `file`, from its current position to its end.
// The file stays open. Returns as parseKPLBuffer.
int parseKPLFile(FILE* file, ParserBuilder* builder, ErrorCollector* errors, bool newSyntax);

// Parses a list of queries, one per line. Returns 0, or -1 when the parse
// failed.
int parsePropertyBuffer(const char* text, ParserBuilder* builder, ErrorCollector* errors);
int parsePropertyFile(FILE* file, ParserBuilder* builder, ErrorCollector* errors);

} // namespace VEKT

#endif
