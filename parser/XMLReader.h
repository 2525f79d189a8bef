#ifndef PARSER_XML_READER_H
#define PARSER_XML_READER_H

#include <string>

namespace VEKT {

class ErrorCollector;
class ParserBuilder;

// Reads an XML model document: the structure (templates, locations, edges)
// goes to `builder` directly, every element text is parsed as a fragment of
// the textual syntax (new or old). Errors are recorded in `errors` with the
// XPath of the element and the position inside its text.
//
// A structurally broken document (not XML, truncated, an unknown element or
// a misplaced one where the walk needs another, a reference to an undeclared
// location, a first element other than `nta`) stops the walk: one error is
// recorded at the element reached and the result is -1. Whatever the
// builder received until then stays built. Otherwise the result is 0.
//
// libxml2 never loads anything from the network or external entities; its
// own diagnostics go to standard error.
int parseXMLBuffer(const std::string& document, ParserBuilder* builder, ErrorCollector* errors,
                   bool newSyntax);
int parseXMLFile(const char* fileName, ParserBuilder* builder, ErrorCollector* errors, bool newSyntax);

} // namespace VEKT

#endif
