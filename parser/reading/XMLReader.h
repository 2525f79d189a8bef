#ifndef PARSER_XML_READER_H
#define PARSER_XML_READER_H

#include <string>

namespace VEKT {

class ErrorCollector;
class ParserBuilder;

// Reads an XML model document: the structure (templates, locations, edges)
// goes to `builder` directly, every element text is parsed as a fragment of
// the textual syntax (new or old). Errors are recorded in `errors` with the
// XPath of the element and the position inside its text; what is recorded
// outside a text (by the reader, or by the builder about a template,
// location or edge, with that element's path) has no position.
//
// A structurally broken document (not XML, truncated, an unknown element or
// a misplaced one where the walk needs another, a reference to an undeclared
// location, a first element other than `nta`) stops the walk: one error is
// recorded at the element reached and the result is -1. Whatever the
// builder received until then stays built. Otherwise the result is 0. Every
// error libxml2 reports, also one it recovers from, is such a fault ("The
// document is not well-formed XML", at the element the walk has reached,
// which libxml2 reads ahead of, with the line and column in the document
// at which libxml2 found it). libxml2's limits on the length of texts and
// names and on nesting are lifted. When memory runs out, in libxml2 or
// anywhere in the walk, std::bad_alloc leaves these functions, with the
// reader freed and libxml2's error handlers as they were.
//
// An element's text is its first child when that is a text; text of it
// cut off by a comment, a processing instruction or a reference to an
// entity is not read, and an error at the element says so. Such a
// reference is left only for an entity that is not declared, under an
// external DTD (never read); it is named at its place in the element's
// text. In an attribute value it is a fault of the structure.
//
// Refused before they are parsed (-1 and one error): a document with a
// start tag of more than 256 attributes, and one whose document type
// declares an entity ("Entity declarations are not allowed"), so that no
// entity is ever expanded. libxml2 loads nothing from the network or from
// files named in the document, and writes nothing anywhere.
int parseXMLBuffer(const std::string& document, ParserBuilder* builder, ErrorCollector* errors,
                   bool newSyntax);
int parseXMLFile(const char* fileName, ParserBuilder* builder, ErrorCollector* errors, bool newSyntax);

} // namespace VEKT

#endif
