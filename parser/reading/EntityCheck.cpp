#include "parser/reading/EntityCheck.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>


namespace VEKT {

// libxml2 calls these with its parser context, whose private pointer is the
// check once the context is made; nothing may be thrown through its frames.
struct EntityCheckCallbacks {
    static EntityCheck& of(void* context)
    {
        return *static_cast<EntityCheck*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    static void entity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) noexcept
    {
        of(context).conclude(EntityCheck::Result::declares);
    }

    static void unparsedEntity(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) noexcept
    {
        of(context).conclude(EntityCheck::Result::declares);
    }

    // No declaration can follow the start of the first element.
    static void firstElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                             int, int, const xmlChar**) noexcept
    {
        of(context).conclude(EntityCheck::Result::clean);
    }

    // An error raised while the context is made (an encoding the first
    // bytes name and libxml2 cannot read) comes before the private pointer
    // is set: start() finds it in the context.
    static void report(void* context, xmlErrorPtr error) noexcept
    {
        if (context == nullptr || static_cast<xmlParserCtxtPtr>(context)->_private == nullptr)
            return;
        if (error == nullptr || error->level < XML_ERR_ERROR)
            return;
        // A parse that ran out of memory may not have reached a declaration.
        const bool memory = error->code == XML_ERR_NO_MEMORY || error->domain == XML_FROM_MEMORY;
        of(context).conclude(memory ? EntityCheck::Result::unchecked : EntityCheck::Result::clean);
    }
};

EntityCheck::EntityCheck() = default;

EntityCheck::~EntityCheck()
{
    if (parser_ != nullptr) {
        xmlParserCtxtPtr parser = static_cast<xmlParserCtxtPtr>(parser_);
        if (parser->myDoc != nullptr)
            xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
}

void EntityCheck::start()
{
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.entityDecl = EntityCheckCallbacks::entity;
    handler.unparsedEntityDecl = EntityCheckCallbacks::unparsedEntity;
    handler.startElementNs = EntityCheckCallbacks::firstElement;
    handler.serror = EntityCheckCallbacks::report;
    xmlParserCtxtPtr parser =
        xmlCreatePushParserCtxt(&handler, nullptr, head_.data(), static_cast<int>(head_.size()), nullptr);
    if (parser == nullptr) {
        done_ = true;
        result_ = Result::unchecked;
        return;
    }
    parser->_private = this;
    xmlCtxtUseOptions(parser, XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_HUGE);
    parser_ = parser;
    if (parser->wellFormed == 0)
        conclude(parser->errNo == XML_ERR_NO_MEMORY ? Result::unchecked : Result::clean);
}

void EntityCheck::conclude(Result result)
{
    if (done_)
        return;
    done_ = true;
    result_ = result;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(parser_));
}

void EntityCheck::parse(const char* data, size_t size, bool last)
{
    // In pieces: libxml2 keeps a copy of what it is given, and the answer
    // is mostly known within the first piece.
    constexpr size_t pieceSize = 65536;
    xmlParserCtxtPtr parser = static_cast<xmlParserCtxtPtr>(parser_);
    do {
        int piece = static_cast<int>(size < pieceSize ? size : pieceSize);
        xmlParseChunk(parser, data, piece, last && static_cast<size_t>(piece) == size);
        // An error that did not reach report was raised without the
        // context: libxml2 ran out of memory where it had none at hand.
        if (!done_ && parser->wellFormed == 0)
            conclude(Result::unchecked);
        data += piece;
        size -= static_cast<size_t>(piece);
    } while (size > 0 && !done_);
}

bool EntityCheck::feed(const char* data, size_t size)
{
    if (done_)
        return false;
    if (parser_ == nullptr) {
        // libxml2 reads the encoding from the first four bytes, as the reader does.
        while (size > 0 && head_.size() < 4) {
            head_ += *data++;
            --size;
        }
        if (head_.size() < 4)
            return true;
        start();
        if (done_)
            return false;
    }
    if (size > 0)
        parse(data, size, false);
    return !done_;
}

EntityCheck::Result EntityCheck::finish()
{
    if (!done_ && parser_ == nullptr)
        start();
    if (!done_)
        parse(nullptr, 0, true);
    // A document that ends before its first element declares nothing that
    // the reader could expand: it is refused there.
    return result_;
}

} // namespace VEKT
