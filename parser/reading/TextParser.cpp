/*
 * Each entry point installs its input in the process-wide scanner, runs the model or query parser
 * over it and returns that parser's result. The InputScope is declared before the input is
 * installed. Its destructor therefore drops the input when the function returns, when the parser
 * throws, and also when scanText or scanFile itself throws.
 */
#include "parser/reading/TextParser.h"

#include "parser/reading/Parser.h"
#include "parser/reading/Scanner.h"

namespace VEKT {

namespace {

// Drops the scanner's input however the parse ends.
struct InputScope {
    InputScope() = default;
    ~InputScope() { scanner::finish(); }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
};

} // namespace

int parseKPLBuffer(const char* text, ParserBuilder* builder, ErrorCollector* errors,
                   bool newSyntax, int part)
{
    InputScope scope;
    scanner::scanText(text);
    return runKPLParser(builder, errors, newSyntax, part);
}

int parseKPLFile(FILE* file, ParserBuilder* builder, ErrorCollector* errors, bool newSyntax)
{
    InputScope scope;
    scanner::scanFile(file);
    return runKPLParser(builder, errors, newSyntax, PART_MODEL);
}

int parsePropertyBuffer(const char* text, ParserBuilder* builder, ErrorCollector* errors)
{
    InputScope scope;
    scanner::scanText(text);
    return runPropertyParser(builder, errors);
}

int parsePropertyFile(FILE* file, ParserBuilder* builder, ErrorCollector* errors)
{
    InputScope scope;
    scanner::scanFile(file);
    return runPropertyParser(builder, errors);
}

} // namespace VEKT
