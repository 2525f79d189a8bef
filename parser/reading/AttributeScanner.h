#ifndef PARSER_ATTRIBUTE_SCANNER_H
#define PARSER_ATTRIBUTE_SCANNER_H

#include <cstddef>
#include <cstdint>

namespace VEKT {

// Counts the attributes of each start tag of an XML document, fed to it in
// pieces in document order, before libxml2 parses it: libxml2 compares
// each new attribute of a tag with all earlier ones, so one tag with very
// many of them costs time that grows with their square. It also measures
// every piece of markup from its '<' to its '>' (a tag, a comment, a CDATA
// section, a processing instruction, the document type declaration):
// libxml2 keeps such a piece whole before it parses it, and once it holds
// more than maxMarkup bytes it searches them again for every few hundred
// bytes it is given, which costs time that grows with the square of the
// piece. Text between markup is not limited.
//
// Comments, CDATA sections, processing instructions and the document type
// declaration (its internal subset included) are passed over; inside a tag,
// every '=' outside a quoted value counts as one attribute (namespace
// declarations included). For a document that is not well-formed the count
// may be off, which only matters for a document libxml2 refuses anyway.
class AttributeScanner {
public:
    static constexpr uint32_t maxAttributes = 256;
    static constexpr uint64_t maxMarkup = 9000000;

    // Scans the next `size` bytes; false once some start tag has been found
    // to hold more than maxAttributes attributes or some piece of markup to
    // be longer than maxMarkup bytes (and for every later call).
    bool feed(const char* data, size_t size);
    // Which of the two was found.
    bool tooManyAttributes() const { return exceeded_; }
    bool markupTooLong() const { return longMarkup_; }

private:
    enum class State {
        text,
        open,         // after '<'
        bang,         // after "<!"
        bangDash,     // after "<!-"
        until,        // inside a comment, CDATA section or processing instruction
        tag,
        declaration,  // inside "<!...>" of the document type or a markup declaration
        subset,       // inside the internal subset
        subsetOpen,   // after '<' in the internal subset
        subsetBang,   // after "<!" in the internal subset
        subsetDash,   // after "<!-" in the internal subset
    };

    void step(char c);
    // Passes over what is left up to `repeated` times `count`, then '>'.
    void skipUntil(char repeated, uint32_t count, State after);
    // Reads a markup declaration from its first character on; `after` is
    // the state its closing '>' returns to.
    void enterDeclaration(State after, char first);

    State state_ = State::text;
    // Inside a tag or declaration: the quote of the value being read, or 0.
    char quote_ = 0;
    // The state after the declaration being read.
    State afterDeclaration_ = State::text;
    // The end of the construct `until` passes over, and how much of it has
    // been seen.
    char untilChar_ = 0;
    uint32_t untilCount_ = 0;
    uint32_t untilSeen_ = 0;
    State afterUntil_ = State::text;
    uint32_t attributes_ = 0;
    bool exceeded_ = false;
    // The bytes of the piece of markup being read, its '<' included.
    uint64_t markup_ = 0;
    bool longMarkup_ = false;
};

} // namespace VEKT

#endif
