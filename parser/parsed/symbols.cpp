/*
 * Implements symbols and scopes as handles to shared nodes. A frame node keeps its symbols in
 * append order, plus a map from name to the index of the newest symbol of that name. Each symbol
 * node records its declaring frame as a raw, uncounted pointer. appendSymbol creates symbol nodes,
 * appendAll shares existing ones into another frame, and lookup walks raw parent pointers outward,
 * so enclosing frames must outlive the nested frames that use them.
 */
#include "parser/parsed/symbols.h"

#include "parser/parsed/type.h"

#include <map>
#include <utility>
#include <vector>

namespace VEKT {

struct symbol_t::Node : base::Object {
    frame_t::Node* frame;
    type_t type;
    void* userData;
    std::string name;
    // Creation order; orders symbols the same way on every run.
    uint64_t serial;

    Node(frame_t::Node* declaringFrame, const type_t& symbolType, void* data,
         const std::string& symbolName)
        : frame(declaringFrame), type(symbolType), userData(data), name(symbolName),
          serial(nextSerial())
    {
    }

    // The counter is a function-local one shared by every symbol node; pre-increment makes the
    // first serial 1 and each later one larger.
    static uint64_t nextSerial()
    {
        static uint64_t counter = 0;
        return ++counter;
    }
};

struct frame_t::Node : base::Object {
    Node* parent;
    std::vector<symbol_t> symbols;
    std::map<std::string, int32_t> names;

    explicit Node(Node* enclosing) : parent(enclosing) {}

    // A repeated name points the map at the newest index while the older symbol stays in the
    // vector: appending x twice leaves two symbols and names[x] == 1. Unnamed symbols are stored
    // but never indexed.
    void append(const symbol_t& symbol, const std::string& name)
    {
        symbols.push_back(symbol);
        if (!name.empty())
            names[name] = static_cast<int32_t>(symbols.size() - 1);
    }
};

// symbol_t

symbol_t::symbol_t() = default;
symbol_t::symbol_t(const symbol_t& other) = default;
symbol_t::symbol_t(symbol_t&& other) noexcept = default;
symbol_t::~symbol_t() = default;
symbol_t& symbol_t::operator=(const symbol_t& other) = default;
symbol_t& symbol_t::operator=(symbol_t&& other) noexcept = default;

symbol_t::symbol_t(Node* node) : node_(node) {}

bool symbol_t::empty() const { return node_.isNull(); }

frame_t symbol_t::getFrame() const { return frame_t(node_->frame); }

type_t symbol_t::getType() const { return node_->type; }

void symbol_t::setType(const type_t& type) { node_->type = type; }

void* symbol_t::getUserData() const { return node_->userData; }

void symbol_t::setUserData(void* data) { node_->userData = data; }

std::string symbol_t::getName() const { return node_->name; }

bool symbol_t::operator<(const symbol_t& other) const
{
    if (node_.isNull() || other.node_.isNull())
        return false;
    return node_->serial < other.node_->serial;
}

// frame_t

frame_t::frame_t() = default;
frame_t::frame_t(const frame_t& other) = default;
frame_t::frame_t(frame_t&& other) noexcept = default;
frame_t::~frame_t() = default;
frame_t& frame_t::operator=(const frame_t& other) = default;
frame_t& frame_t::operator=(frame_t&& other) noexcept = default;

frame_t::frame_t(Node* node) : node_(node) {}

frame_t frame_t::makeFrame() { return frame_t(new Node(nullptr)); }

frame_t frame_t::makeFrame(const frame_t& parent) { return frame_t(new Node(parent.node_.get())); }

bool frame_t::empty() const { return node_.isNull(); }

int32_t frame_t::getSize() const { return static_cast<int32_t>(node_->symbols.size()); }

symbol_t frame_t::operator[](int32_t index) const { return node_->symbols[index]; }

symbol_t frame_t::appendSymbol(const std::string& name, const type_t& type, void* userData)
{
    // The new node records this frame's node, uncounted, as its declaring frame.
    symbol_t symbol(new symbol_t::Node(node_.get(), type, userData, name));
    node_->append(symbol, name);
    return symbol;
}

void frame_t::appendAll(const frame_t& other)
{
    // Counted first: appending a frame to itself must not see its own growth.
    const size_t count = other.node_->symbols.size();
    for (size_t i = 0; i < count; ++i) {
        symbol_t symbol = other.node_->symbols[i];
        // The symbol node itself is shared, so its declaring frame stays the other frame; only
        // this frame's name index changes. Appending a frame holding x to itself yields x twice,
        // with x indexed at 1.
        node_->append(symbol, symbol.node_->name);
    }
}

int32_t frame_t::indexOf(const std::string& name) const
{
    auto found = node_->names.find(name);
    // Only this frame's map is searched; for a repeated name, the newest index is returned.
    return found == node_->names.end() ? -1 : found->second;
}

bool frame_t::lookup(const std::string& name, symbol_t& symbol) const
{
    // Walks uncounted parent pointers outward and stops at the first frame whose map holds the
    // name, so an inner declaration hides an outer one.
    for (const Node* frame = node_.get(); frame != nullptr; frame = frame->parent) {
        auto found = frame->names.find(name);
        if (found != frame->names.end()) {
            symbol = frame->symbols[found->second];
            return true;
        }
    }
    return false;
}

bool frame_t::hasParent() const { return node_->parent != nullptr; }

frame_t frame_t::parent() const
{
    if (node_->parent == nullptr)
        throw NoParentException();
    return frame_t(node_->parent);
}

} // namespace VEKT
