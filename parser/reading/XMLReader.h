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
// An element's text is its first child when that is a text; text of it
// cut off by a comment, a processing instruction or an entity reference is
// not read, and an error at the element says so.
//
// A document with a start tag of more than 256 attributes is refused
// before it is parsed (-1 and one error), as is one that libxml2 finds not
// well-formed (its parse stops at the first such error). libxml2 never
// loads anything from the network or external entities; its diagnostics
// go to standard error, at most ten of them, each cut short.
int parseXMLBuffer(const std::string& document, ParserBuilder* builder, ErrorCollector* errors,
                   bool newSyntax);
int parseXMLFile(const char* fileName, ParserBuilder* builder, ErrorCollector* errors, bool newSyntax);

} // namespace VEKT

#endif
