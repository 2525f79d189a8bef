#ifndef PARSER_LOAD_H
#define PARSER_LOAD_H

#include "parser/parsed/expression.h"

#include <cstdio>
#include <string>

namespace VEKT {

class ErrorCollector;
class TimedAutomataSystem;

// Loading whole models and single expressions; the parse functions they
// read with are in parser/reading/XMLReader.h and parser/reading/TextParser.h.
//
// Loading whole models. Each function reads its source through a new
// SystemBuilder over `system` (normally new and empty), recording every
// error and warning in `errors`; when reading recorded no error it
// type-checks the whole system. It returns true exactly when `errors`
// holds no error (warnings do not count). The system keeps what was built,
// also after errors. Nothing is kept between calls; the functions must not
// run concurrently or re-enter each other. std::bad_alloc leaves them
// wherever memory runs out, as do a builder's exceptions other than
// TypeException and the scanner's TypeException for a file that cannot be
// read; the parser and the scanner are then idle, ready for the next call.

// An XML model document in the text `document` (a NUL byte in it is a
// fault of the document).
bool loadXMLBuffer(const std::string& document, ErrorCollector* errors, TimedAutomataSystem* system,
                   bool newSyntax);
// An XML model document in the file named `fileName`.
bool loadXMLFile(const char* fileName, ErrorCollector* errors, TimedAutomataSystem* system,
                 bool newSyntax);
// A whole model in the textual syntax, in the NUL-terminated `text`.
bool loadKPLBuffer(const char* text, ErrorCollector* errors, TimedAutomataSystem* system,
                   bool newSyntax);
// A whole model in the textual syntax, read from `file` (open for reading)
// from its current position to its end. The file stays open.
bool loadKPLFile(FILE* file, ErrorCollector* errors, TimedAutomataSystem* system, bool newSyntax);

// Reads the NUL-terminated `text` as one expression whose names resolve in
// the global declarations of `system`, and type-checks it when reading
// recorded no error. Returns the last expression built (after a syntax
// error, whatever was built before it), or the empty expression when none
// was.
expression_t parseExpression(const char* text, ErrorCollector* errors, TimedAutomataSystem* system,
                             bool newSyntax);

} // namespace VEKT

#endif
