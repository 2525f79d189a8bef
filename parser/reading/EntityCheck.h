#ifndef PARSER_ENTITY_CHECK_H
#define PARSER_ENTITY_CHECK_H

#include <cstddef>
#include <string>

namespace VEKT {

// Finds out, before a document is read, whether its document type
// declaration declares an entity (general or parameter, internal or
// external). Such documents are refused: expanding entities that refer to
// each other can cost time and memory that grow exponentially with the
// document, and an external one would read a file.
//
// libxml2 parses the document, fed in pieces in document order, with the
// reader's options, up to the start of the first element and no further,
// so no entity is ever expanded here. The parse also stops at its first
// error: the reader then meets the same error before any declaration. When
// memory runs out in libxml2 the answer is unknown.
// Nothing libxml2 reports is written anywhere.
class EntityCheck {
public:
    enum class Result {
        clean,
        declares,
        // libxml2 could not be started or ran out of memory.
        unchecked,
    };

    EntityCheck();
    ~EntityCheck();
    EntityCheck(const EntityCheck&) = delete;
    EntityCheck& operator=(const EntityCheck&) = delete;

    // Reads the next piece; false once the answer is known (later pieces
    // are not read).
    bool feed(const char* data, size_t size);
    // The end of the document, and the answer.
    Result finish();

private:
    friend struct EntityCheckCallbacks;

    void start();
    void parse(const char* data, size_t size, bool last);
    // The answer is known: the parse ends here.
    void conclude(Result result);

    // libxml2's parser context, created once the first bytes are known
    // (it reads the encoding from them).
    void* parser_ = nullptr;
    std::string head_;
    bool done_ = false;
    Result result_ = Result::clean;
};

} // namespace VEKT

#endif
