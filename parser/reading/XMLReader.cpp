#include "parser/reading/XMLReader.h"

#include "base/FormattedError.h"
#include "parser/reading/AttributeScanner.h"
#include "parser/reading/EntityCheck.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Keywords.h"
#include "parser/reading/Parser.h"
#include "parser/building/ParserBuilder.h"
#include "parser/reading/TextParser.h"
#include "parser/checking/TypeException.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace VEKT {

namespace {

// A document that cannot be walked: the walk stops at once.
BASE_DECLARE_FORMATTED_ERROR(StructureFault);
BASE_DEFINE_FORMATTED_ERROR(StructureFault)

enum tag_t {
    TAG_NTA, TAG_IMPORTS, TAG_DECLARATION, TAG_TEMPLATE, TAG_INSTANTIATION, TAG_SYSTEM,
    TAG_NAME, TAG_PARAMETER, TAG_LOCATION, TAG_INIT, TAG_TRANSITION, TAG_URGENT,
    TAG_COMMITTED, TAG_SOURCE, TAG_TARGET, TAG_LABEL, TAG_NAIL,
};

const char* const elementNames[] = {
    "nta", "imports", "declaration", "template", "instantiation", "system",
    "name", "parameter", "location", "init", "transition", "urgent",
    "committed", "source", "target", "label", "nail",
};

constexpr int tagCount = sizeof elementNames / sizeof elementNames[0];

// The path's mark for an element whose name is none of the above.
constexpr int TAG_UNKNOWN = tagCount;

// The tag of an element name, or -1.
int lookupElement(const char* name)
{
    for (int tag = 0; tag < tagCount; ++tag) {
        if (std::strcmp(elementNames[tag], name) == 0)
            return tag;
    }
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentifierChar(char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool isBlank(const char* text)
{
    if (text == nullptr)
        return true;
    while (isSpace(*text))
        ++text;
    return *text == '\0';
}

// The identifier in `text` without surrounding white space; nullptr and the
// message in `error` when there is none.
std::optional<std::string> checkIdentifier(const char* text, const char** error)
{
    while (isSpace(*text))
        ++text;
    if (*text == '\0') {
        *error = "Identifier expected";
        return std::nullopt;
    }
    const char* end = text;
    if (!isIdentifierStart(*end)) {
        *error = "Invalid identifier";
        return std::nullopt;
    }
    while (isIdentifierChar(*end))
        ++end;
    if (!isBlank(end)) {
        *error = "Invalid identifier";
        return std::nullopt;
    }
    return std::string(text, end);
}

// The element being read: per open element the children seen so far at
// its depth, plus the level of the innermost element's children.
class Path : public XPath {
public:
    Path() : levels_(1) {}

    // An element has been entered.
    void push(int tag)
    {
        Level& level = levels_.back();
        level.last = tag;
        ++level.total;
        ++level.counts[tag];
        levels_.emplace_back();
    }

    // An element with a name outside the known ones has been entered; the
    // walk stops there, so it is always the innermost element.
    void pushUnknown(const char* name)
    {
        unknownName_ = name;
        push(TAG_UNKNOWN);
    }

    // The element being left.
    int pop()
    {
        if (levels_.size() < 2)
            throw StructureFault("%s", "End of an element that was not opened");
        levels_.pop_back();
        return levels_.back().last;
    }

    // Where an element stands, and its path, taken while the reader is on
    // its start.
    struct Mark {
        size_t depth;
        uint32_t siblings;
        std::string text;
    };
    Mark mark() const { return Mark{levels_.size(), levels_[levels_.size() - 2].total, get()}; }

    // While it lives, the path answers the path of the marked element:
    // what the builder records when it is told about an element names that
    // element, wherever the reader stands by then.
    class Focus {
    public:
        Focus(Path& path, const Mark& element) : path_(path), previous_(path.focus_)
        {
            path.focus_ = &element.text;
        }
        ~Focus() { path_.focus_ = previous_; }
        Focus(const Focus&) = delete;
        Focus& operator=(const Focus&) = delete;

    private:
        Path& path_;
        const std::string* previous_;
    };

    // Whether the reader is still inside the marked element (or on its end).
    bool within(const Mark& element) const
    {
        return levels_.size() >= element.depth && levels_[element.depth - 2].total == element.siblings;
    }

    size_t depth() const { return levels_.size(); }

    std::string get() const override
    {
        if (focus_ != nullptr)
            return *focus_;
        std::string path;
        for (const Level& level : levels_) {
            if (level.last < 0)
                break;
            int tag = level.last;
            path += "/";
            if (tag == TAG_UNKNOWN) {
                // Nothing of this name can have been read before it.
                path += unknownName_;
                path += "[1]";
                break;
            }
            path += elementNames[tag];
            if (tag == TAG_TEMPLATE || tag == TAG_LOCATION || tag == TAG_TRANSITION || tag == TAG_LABEL
                || tag == TAG_NAIL) {
                path += '[';
                path += std::to_string(level.counts[tag]);
                path += ']';
            }
        }
        return path;
    }

private:
    // The children of one element seen so far: the last one's tag (-1
    // before the first) and how many of each tag, so that a path costs the
    // same however many siblings came before.
    struct Level {
        int last = -1;
        uint32_t total = 0;
        uint32_t counts[TAG_UNKNOWN + 1] = {};
    };

    std::vector<Level> levels_;
    std::string unknownName_;
    const std::string* focus_ = nullptr;
};

// An attribute's value, released with xmlFree.
struct XmlText {
    xmlChar* text;
    explicit XmlText(xmlChar* value) : text(value) {}
    ~XmlText() { xmlFree(text); }
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;
    const char* get() const { return reinterpret_cast<const char*>(text); }
};

// What libxml2 reports while one document is read. Nothing of it is
// written anywhere: the first error (warnings do not count) stops the parse
// and the walk fails at its next node, so that no text that libxml2 drops
// after an error is ever missed. Parsing on after an error could also cost
// time that grows faster than the document.
class LibxmlReports {
public:
    enum class Fault {
        none,
        illFormed,
        // A reference to an undeclared entity where no node is left for it
        // (an attribute value): its text would be lost.
        entityLost,
        memory,
    };

    // Called by libxml2: nothing may be thrown through its frames.
    static void receive(void* data, xmlErrorPtr error) noexcept
    {
        if (error == nullptr || error->level < XML_ERR_ERROR)
            return;
        // For these domains the context is the parser's.
        xmlParserCtxtPtr parser = (error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE)
            ? static_cast<xmlParserCtxtPtr>(error->ctxt)
            : nullptr;
        // Under an external subset, which is never read, an undeclared
        // entity is no well-formedness error. In content libxml2 leaves a
        // reference node, which the walk reports where it reads text.
        if (error->code == XML_WAR_UNDECLARED_ENTITY && parser != nullptr && parser->instate == XML_PARSER_CONTENT)
            return;
        LibxmlReports& reports = *static_cast<LibxmlReports*>(data);
        if (reports.fault_ == Fault::none) {
            if (error->code == XML_ERR_NO_MEMORY || error->domain == XML_FROM_MEMORY)
                reports.fault_ = Fault::memory;
            else if (error->code == XML_WAR_UNDECLARED_ENTITY)
                reports.fault_ = Fault::entityLost;
            else
                reports.fault_ = Fault::illFormed;
            // Copied without allocating: nothing may throw through libxml2.
            if (error->code == XML_WAR_UNDECLARED_ENTITY && error->str1 != nullptr)
                std::snprintf(reports.entity_, sizeof reports.entity_, "%s", error->str1);
            // The parser's errors carry their column in int2.
            if (parser != nullptr && error->line > 0 && error->int2 > 0) {
                reports.line_ = error->line;
                reports.column_ = error->int2;
            }
        }
        if (parser != nullptr)
            xmlStopParser(parser);
    }

    Fault fault() const { return fault_; }
    // The entity of an entityLost fault (its name cut to fit a message).
    const char* entity() const { return entity_; }

    // Where in the document the first error was found, all -1 when libxml2
    // gave no line and column.
    void place(ErrorCollector* errors) const
    {
        if (line_ > 0)
            errors->setPosition(line_, column_, line_, column_ < INT_MAX ? column_ + 1 : column_);
        else
            errors->setPosition(-1, -1, -1, -1);
    }

private:
    Fault fault_ = Fault::none;
    char entity_[200] = {};
    int line_ = 0;
    int column_ = 0;
};

void ignoreGenericReport(void*, const char*, ...) noexcept {}

// While it lives, libxml2's process-wide error channels, which it uses
// where no reader or parser context has a handler of its own, go to
// `reports` and nowhere else.
class QuietLibxml {
public:
    explicit QuietLibxml(LibxmlReports& reports)
        : generic_(xmlGenericError), genericContext_(xmlGenericErrorContext), structured_(xmlStructuredError),
          structuredContext_(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, ignoreGenericReport);
        xmlSetStructuredErrorFunc(&reports, LibxmlReports::receive);
    }

    ~QuietLibxml()
    {
        xmlSetGenericErrorFunc(genericContext_, generic_);
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
    }

    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;

private:
    xmlGenericErrorFunc generic_;
    void* genericContext_;
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
};

class XMLReader {
public:
    XMLReader(xmlTextReaderPtr reader, LibxmlReports& reports, ParserBuilder* builder, ErrorCollector* errors,
              bool newSyntax)
        : reader_(reader), reports_(reports), builder_(builder), errors_(errors), newSyntax_(newSyntax)
    {
        xmlTextReaderSetStructuredErrorHandler(reader_.get(), LibxmlReports::receive, &reports_);
        errors_->setPath(&path_);
        // The builder records its own errors also before any fragment
        // has been parsed.
        builder_->useErrorCollector(errors_);
    }

    // The path detaches itself from the collector when it goes; the
    // reader is freed also when the constructor fails.

    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    // The whole walk; a StructureFault leaves it.
    void readNta()
    {
        advance();
        if (!begin(TAG_NTA, true))
            throw StructureFault("The document element must be 'nta', not '%s'", localName());
        advance();

        if (begin(TAG_DECLARATION, true))
            readFragment(PART_DECLARATIONS, enterText());
        while (begin(TAG_TEMPLATE, true))
            readTemplate();
        if (begin(TAG_INSTANTIATION, false))
            readFragment(PART_INSTANTIATIONS, orEmpty(enterText()));
        if (!begin(TAG_SYSTEM, false))
            throw StructureFault("Element '%s' is out of place", localName());
        readFragment(PART_SYSTEM, orEmpty(enterText()));
        try {
            builder_->finishModel();
        } catch (const TypeException& exception) {
            errors_->addError("%s", exception.what());
        }
    }

private:
    const char* localName()
    {
        const xmlChar* name = xmlTextReaderConstLocalName(reader_.get());
        return name != nullptr ? reinterpret_cast<const char*>(name) : "";
    }

    int getNodeType() { return xmlTextReaderNodeType(reader_.get()); }

    int getElement()
    {
        int tag = lookupElement(localName());
        if (tag < 0)
            throw StructureFault("Unknown element '%s'", localName());
        return tag;
    }

    bool isEmpty() { return xmlTextReaderIsEmptyElement(reader_.get()) == 1; }

    // Steps one node forward, keeping the path in step.
    void advance()
    {
        int type = getNodeType();
        if (type == XML_READER_TYPE_END_ELEMENT || (type == XML_READER_TYPE_ELEMENT && isEmpty())) {
            if (path_.pop() != getElement())
                throw StructureFault("Unexpected end of element '%s'", localName());
        }
        int status = xmlTextReaderRead(reader_.get());
        // An error that libxml2 recovered from fails the walk as well: it
        // may have dropped text.
        const bool failed = status < 0 || reports_.fault() != LibxmlReports::Fault::none;
        // Only a document without a system element runs out of nodes.
        if (status == 0 && !failed)
            throw StructureFault("%s", "The document ends before its 'system' element");
        if (status == 1 && getNodeType() == XML_READER_TYPE_ELEMENT) {
            // The fault names the element reached.
            int tag = lookupElement(localName());
            if (tag < 0) {
                path_.pushUnknown(localName());
                if (!failed)
                    throw StructureFault("Unknown element '%s'", localName());
            } else {
                path_.push(tag);
            }
        }
        if (failed)
            libxmlFault();
    }

    // libxml2 refused the document or reported an error in it. The walk
    // ends at the element reached, which may come well before the fault:
    // libxml2 parses ahead of the walk.
    [[noreturn]] void libxmlFault()
    {
        switch (reports_.fault()) {
        case LibxmlReports::Fault::memory:
            throw std::bad_alloc();
        case LibxmlReports::Fault::entityLost:
            throw StructureFault("Entity reference '&%s;' is not read", reports_.entity());
        case LibxmlReports::Fault::none:
        case LibxmlReports::Fault::illFormed:
            break;
        }
        throw StructureFault("%s", "The document is not well-formed XML");
    }

    // Whether the next element is `tag`, without consuming it; an empty one
    // is passed over when `skipEmpty`.
    bool begin(int tag, bool skipEmpty)
    {
        for (;;) {
            if (getNodeType() == XML_READER_TYPE_ELEMENT) {
                if (getElement() != tag)
                    return false;
                if (!(skipEmpty && isEmpty()))
                    return true;
            }
            advance();
        }
    }

    // Enters the current element and answers its text, if it has one: its
    // first child when that is a text that is not blank. The text is
    // libxml2's and lives until the reader moves on.
    const char* enterText()
    {
        bool empty = isEmpty();
        advance();
        textOpen_ = !empty;
        if (empty || getNodeType() != XML_READER_TYPE_TEXT)
            return nullptr;
        const char* text = nodeValue();
        return isBlank(text) ? nullptr : text;
    }

    const char* nodeValue() { return reinterpret_cast<const char*>(xmlTextReaderConstValue(reader_.get())); }

    // Where the element's content read so far ends, counted as the
    // element's text is (from line 1, column 1, in bytes, character
    // references replaced). After a processing instruction, whose blanks
    // libxml2 does not keep, it is not known.
    class ContentEnd {
    public:
        void pass(const char* text)
        {
            for (; *text != '\0'; ++text) {
                if (*text == '\n') {
                    ++line_;
                    column_ = 1;
                } else {
                    ++column_;
                }
            }
        }
        void lose() { known_ = false; }

        // The position of the `length` characters that follow.
        void place(ErrorCollector* errors, size_t length) const
        {
            if (!known_) {
                errors->setPosition(-1, -1, -1, -1);
                return;
            }
            errors->setPosition(clamp(line_), clamp(column_), clamp(line_), clamp(column_ + length));
        }

    private:
        static int clamp(uint64_t value) { return value < INT_MAX ? static_cast<int>(value) : INT_MAX; }

        uint64_t line_ = 1;
        uint64_t column_ = 1;
        bool known_ = true;
    };

    // Called once the text of the element last entered has been used:
    // passes over the rest of its content, up to its end or a child element,
    // and records an error when some of its text is left unread (text after
    // a comment or a processing instruction, or an entity reference).
    void checkRestOfText()
    {
        if (!textOpen_)
            return;
        textOpen_ = false;
        const char* interrupted = nullptr;
        ContentEnd end;
        for (;;) {
            switch (getNodeType()) {
            case XML_READER_TYPE_ELEMENT:
            case XML_READER_TYPE_END_ELEMENT:
                return;
            case XML_READER_TYPE_ENTITY_REFERENCE:
                // A document that declares entities is refused before it is
                // read; this one is not declared (under a DTD that is never
                // read). It is named where it stands in the text.
                end.place(errors_, std::strlen(localName()) + 2);
                errors_->addError("Entity reference '&%s;' is not read", localName());
                unplace();
                return;
            case XML_READER_TYPE_COMMENT:
                if (interrupted == nullptr)
                    interrupted = "Text after a comment is not read";
                end.pass("<!--");
                end.pass(nodeValue());
                end.pass("-->");
                break;
            case XML_READER_TYPE_PROCESSING_INSTRUCTION:
                if (interrupted == nullptr)
                    interrupted = "Text after a processing instruction is not read";
                end.lose();
                break;
            case XML_READER_TYPE_TEXT:
                if (interrupted != nullptr && !isBlank(nodeValue())) {
                    errors_->addError("%s", interrupted);
                    return;
                }
                end.pass(nodeValue());
                break;
            case XML_READER_TYPE_WHITESPACE:
            case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
                end.pass(nodeValue());
                break;
            default:
                break;
            }
            advance();
        }
    }

    // Parses the text of the element just entered, if it has one, as
    // `part`, then checks that none of its text was left unread. Answers the
    // parse's result, 0 when there was no text.
    int readFragment(int part, const char* text)
    {
        int result = text != nullptr ? parse(text, part) : 0;
        checkRestOfText();
        unplace();
        return result;
    }

    // Outside a fragment no position applies: what is recorded next
    // (by the reader or by the builder's template, location and edge
    // operations) carries none, not the last one of some fragment.
    void unplace() { errors_->setPosition(-1, -1, -1, -1); }

    std::optional<std::string> attribute(const char* name)
    {
        XmlText value(xmlTextReaderGetAttribute(reader_.get(), reinterpret_cast<const xmlChar*>(name)));
        if (value.get() == nullptr) {
            // libxml2 answers a value it could not copy as a missing one.
            if (reports_.fault() == LibxmlReports::Fault::memory)
                throw std::bad_alloc();
            return std::nullopt;
        }
        return std::string(value.get());
    }

    int parse(const char* text, int part) { return parseKPLBuffer(text, builder_, errors_, newSyntax_, part); }

    static const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

    const std::string& resolveLocation(const std::optional<std::string>& id)
    {
        if (!id)
            throw StructureFault("%s", "Missing attribute 'ref'");
        auto found = locations_.find(*id);
        if (found == locations_.end())
            throw StructureFault("Reference to an undeclared location '%s'", id->c_str());
        return found->second;
    }

    // The checked text of a `name` element, if one comes next.
    std::optional<std::string> readName()
    {
        if (!begin(TAG_NAME, true))
            return std::nullopt;
        const char* value = enterText();
        std::optional<std::string> text;
        if (value != nullptr)
            text = value;
        checkRestOfText();
        if (!text)
            return std::nullopt;
        const char* error = nullptr;
        std::optional<std::string> name = checkIdentifier(text->c_str(), &error);
        if (!name) {
            errors_->addError("%s", error);
            return std::nullopt;
        }
        if (isKeyword(name->c_str(), (newSyntax_ ? SYNTAX_NEW : SYNTAX_OLD) | SYNTAX_PROPERTY)) {
            errors_->addError("%s", "Keywords are not allowed here");
            return std::nullopt;
        }
        return name;
    }

    // Passes over what is left of the marked element, up to its end.
    void skipRest(const Path::Mark& element)
    {
        while (path_.within(element)
               && !(getNodeType() == XML_READER_TYPE_END_ELEMENT && path_.depth() == element.depth))
            advance();
    }

    void readTemplate()
    {
        Path::Mark templ = path_.mark();
        advance();
        bool begun = false;
        try {
            std::string name = readName().value_or("_");
            int parameterCount = 0;
            if (begin(TAG_PARAMETER, true))
                parameterCount = readFragment(PART_PARAMETERS, enterText());
            {
                Path::Focus focus(path_, templ);
                builder_->beginTemplate(name.c_str(), parameterCount);
            }
            begun = true;
            if (begin(TAG_DECLARATION, true))
                readFragment(PART_DECLARATIONS, enterText());
            while (readLocation()) {
            }
            if (begin(TAG_INIT, false)) {
                std::optional<std::string> ref = attribute("ref");
                if (!ref)
                    errors_->addError("%s", "Missing initial state");
                else
                    builder_->setInitialLocation(resolveLocation(ref).c_str());
                advance();
            } else {
                // Only an edge or what follows the template can stand
                // here; any other element is out of its place, and the
                // walk ends at it without a report of the missing init.
                if (getElement() != TAG_TRANSITION && path_.within(templ))
                    throw StructureFault("Element '%s' is out of place", localName());
                errors_->addError("%s", "Missing initial state");
            }
            while (readTransition()) {
            }
            begun = false;
            Path::Focus focus(path_, templ);
            builder_->endTemplate();
        } catch (const TypeException& exception) {
            errors_->addError("%s", exception.what());
            skipRest(templ);
            // The builder must not stay inside the template: what follows
            // belongs to the system.
            if (begun)
                endTemplateAfterFault(templ);
        }
    }

    void endTemplateAfterFault(const Path::Mark& templ)
    {
        try {
            Path::Focus focus(path_, templ);
            builder_->endTemplate();
        } catch (const TypeException& exception) {
            errors_->addError("%s", exception.what());
        }
    }

    bool readLocation()
    {
        if (!begin(TAG_LOCATION, false))
            return false;
        std::optional<std::string> id = attribute("id");
        Path::Mark location = path_.mark();
        advance();
        try {
            std::optional<std::string> name = readName();
            bool hasInvariant = readLabels();
            bool urgent = false;
            bool committed = false;
            if (begin(TAG_URGENT, false)) {
                advance();
                urgent = true;
            }
            if (begin(TAG_COMMITTED, false)) {
                advance();
                committed = true;
            }
            std::string locationName;
            if (name) {
                locationName = *name;
            } else {
                locationName = "_";
                if (id)
                    locationName += *id;
            }
            if (id)
                locations_[*id] = locationName;
            Path::Focus focus(path_, location);
            builder_->addLocationDecl(locationName.c_str(), hasInvariant);
            if (committed)
                builder_->markCommitted(locationName.c_str());
            if (urgent)
                builder_->markUrgent(locationName.c_str());
        } catch (const TypeException& exception) {
            errors_->addError("%s", exception.what());
            skipRest(location);
        }
        return true;
    }

    bool readTransition()
    {
        if (!begin(TAG_TRANSITION, true))
            return false;
        Path::Mark transition = path_.mark();
        advance();
        try {
            std::string source = readEnd(TAG_SOURCE);
            std::string target = readEnd(TAG_TARGET);
            readLabels();
            while (begin(TAG_NAIL, false))
                advance();
            Path::Focus focus(path_, transition);
            builder_->addTransitionDecl(source.c_str(), target.c_str());
        } catch (const TypeException& exception) {
            errors_->addError("%s", exception.what());
            skipRest(transition);
        }
        return true;
    }

    // Parses the labels that come next, each of the four kinds as its own
    // fragment wherever it stands; the builder decides what a label means
    // there. Labels of other kinds are passed over. Answers whether the last
    // invariant label parsed without failing.
    bool readLabels()
    {
        bool hasInvariant = false;
        while (begin(TAG_LABEL, true)) {
            std::optional<std::string> kind = attribute("kind");
            const char* text = enterText();
            int part = kind ? labelPart(*kind) : -1;
            if (part < 0)
                continue;
            if (text != nullptr) {
                int result = parse(text, part);
                if (part == PART_INVARIANT)
                    hasInvariant = result != -1;
            }
            checkRestOfText();
            unplace();
        }
        return hasInvariant;
    }

    static int labelPart(const std::string& kind)
    {
        if (kind == "invariant")
            return PART_INVARIANT;
        if (kind == "guard")
            return PART_GUARD;
        if (kind == "synchronisation")
            return PART_SYNCHRONISATION;
        if (kind == "assignment")
            return PART_ASSIGNMENT;
        return -1;
    }

    // The location named by the `source` or `target` element that must come
    // next.
    std::string readEnd(int tag)
    {
        if (!begin(tag, false))
            throw StructureFault("Element '%s' is missing", elementNames[tag]);
        std::string name = resolveLocation(attribute("ref"));
        advance();
        return name;
    }

    struct FreeReader {
        void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
    };
    std::unique_ptr<xmlTextReader, FreeReader> reader_;
    LibxmlReports& reports_;
    ParserBuilder* builder_;
    ErrorCollector* errors_;
    bool newSyntax_;
    std::map<std::string, std::string> locations_;
    Path path_;
    // Whether the element last entered by enterText has content to check.
    bool textOpen_ = false;
};

// A document refused before it is parsed: no element has been read.
int refuse(ErrorCollector* errors, const char* message)
{
    errors->setPosition(-1, -1, -1, -1);
    errors->addError("%s", message);
    return -1;
}

int walk(xmlTextReaderPtr reader, LibxmlReports& reports, ParserBuilder* builder, ErrorCollector* errors,
         bool newSyntax)
{
    if (reader == nullptr) {
        if (reports.fault() == LibxmlReports::Fault::memory)
            throw std::bad_alloc();
        return refuse(errors, "The document cannot be read");
    }
    XMLReader walker(reader, reports, builder, errors, newSyntax);
    try {
        walker.readNta();
    } catch (const StructureFault& fault) {
        // After libxml2 ran out of memory, what looks like a fault of the
        // document may be what it failed to give.
        if (reports.fault() == LibxmlReports::Fault::memory)
            throw std::bad_alloc();
        // No position inside a fragment applies to the document's
        // structure; libxml2's faults carry where in the document it found
        // them.
        reports.place(errors);
        errors->addError("%s", fault.what());
        return -1;
    }
    return 0;
}

int refuseAttributes(ErrorCollector* errors)
{
    errors->setPosition(-1, -1, -1, -1);
    errors->addError("An element has more than %u attributes", AttributeScanner::maxAttributes);
    return -1;
}

// The checks that run over the document's bytes before libxml2 reads it.
class Prescan {
public:
    bool feed(const char* data, size_t size)
    {
        if (!markup_.feed(data, size))
            return false;
        entities_.feed(data, size);
        return true;
    }

    // -1 with the error recorded when the document is refused, else 0.
    int finish(ErrorCollector* errors)
    {
        if (markup_.tooManyAttributes())
            return refuseAttributes(errors);
        if (markup_.markupTooLong()) {
            errors->setPosition(-1, -1, -1, -1);
            errors->addError("A tag, comment, CDATA section, processing instruction or document type declaration is "
                             "longer than %llu bytes",
                             static_cast<unsigned long long>(AttributeScanner::maxMarkup));
            return -1;
        }
        switch (entities_.finish()) {
        case EntityCheck::Result::declares:
            return refuse(errors, "Entity declarations are not allowed");
        case EntityCheck::Result::unchecked:
            throw std::bad_alloc();
        case EntityCheck::Result::clean:
            break;
        }
        return 0;
    }

private:
    AttributeScanner markup_;
    EntityCheck entities_;
};

} // namespace

int parseXMLBuffer(const std::string& document, ParserBuilder* builder, ErrorCollector* errors,
                   bool newSyntax)
{
    if (document.size() > static_cast<size_t>(INT_MAX)) {
        errors->addError("%s", "The document is too large");
        return -1;
    }
    LibxmlReports reports;
    QuietLibxml quiet(reports);
    Prescan prescan;
    prescan.feed(document.data(), document.size());
    if (prescan.finish(errors) != 0)
        return -1;
    xmlTextReaderPtr reader = xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                                 nullptr, XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_HUGE);
    // Only memory can fail here.
    if (reader == nullptr)
        throw std::bad_alloc();
    return walk(reader, reports, builder, errors, newSyntax);
}

int parseXMLFile(const char* fileName, ParserBuilder* builder, ErrorCollector* errors, bool newSyntax)
{
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr)
        return refuse(errors, "The document cannot be read");
    LibxmlReports reports;
    QuietLibxml quiet(reports);
    Prescan prescan;
    char chunk[16384];
    size_t size;
    while ((size = std::fread(chunk, 1, sizeof chunk, file)) > 0 && prescan.feed(chunk, size)) {
    }
    std::fclose(file);
    if (prescan.finish(errors) != 0)
        return -1;
    xmlTextReaderPtr reader =
        xmlReaderForFile(fileName, nullptr, XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
    return walk(reader, reports, builder, errors, newSyntax);
}

} // namespace VEKT
