#ifndef PARSER_SYMBOLS_H
#define PARSER_SYMBOLS_H

#include "base/Handle.h"

#include <cstdint>
#include <exception>
#include <string>

namespace VEKT {

class frame_t;
class type_t;

// frame_t::parent of an outermost frame.
class NoParentException : public std::exception {};

// A declared name: a handle to a shared, counted node holding the declaring
// frame (uncounted), a type, an untyped user-data pointer and the name.
// Symbols are made only by frame_t::appendSymbol. Accessors other than
// empty() and the comparisons require a non-empty handle.
class symbol_t {
public:
    symbol_t();
    symbol_t(const symbol_t& other);
    symbol_t(symbol_t&& other) noexcept;
    ~symbol_t();
    symbol_t& operator=(const symbol_t& other);
    symbol_t& operator=(symbol_t&& other) noexcept;

    bool empty() const;

    // The declaring frame. The frame's creator keeps it alive.
    frame_t getFrame() const;
    type_t getType() const;
    void setType(const type_t& type);
    void* getUserData() const;
    void setUserData(void* data);
    std::string getName() const;

    // Identity. operator< orders by declaration (creation) order, so that
    // ordered containers of symbols iterate the same way on every run; it
    // answers false when either handle is empty (keep empty symbols out of
    // ordered containers).
    bool operator==(const symbol_t& other) const { return node_ == other.node_; }
    bool operator!=(const symbol_t& other) const { return !(node_ == other.node_); }
    bool operator<(const symbol_t& other) const;

    struct Node;

private:
    friend class frame_t;
    explicit symbol_t(Node* node);

    base::Handle<Node> node_;
};

// A scope: the symbols in order of appending and an index by name, with an
// optional enclosing frame (uncounted: whoever makes a nested frame keeps
// the enclosing one alive while the nested one is used). Accessors other
// than empty() and the comparisons require a non-empty handle.
class frame_t {
public:
    frame_t();
    frame_t(const frame_t& other);
    frame_t(frame_t&& other) noexcept;
    ~frame_t();
    frame_t& operator=(const frame_t& other);
    frame_t& operator=(frame_t&& other) noexcept;

    static frame_t makeFrame();
    static frame_t makeFrame(const frame_t& parent);

    bool empty() const;

    int32_t getSize() const;
    // Precondition: 0 <= index < getSize().
    symbol_t operator[](int32_t index) const;

    // Appends a new symbol declared in this frame. A non-empty name then
    // denotes the new symbol here, even when an older symbol of the same
    // name stays in the frame.
    symbol_t appendSymbol(const std::string& name, const type_t& type, void* userData = nullptr);
    // Appends the symbols of `other` in order, shared (their frame stays
    // `other`); their non-empty names now denote them here.
    void appendAll(const frame_t& other);

    // Index of the symbol the name denotes in this frame alone, or -1.
    int32_t indexOf(const std::string& name) const;
    // Looks the name up here, then in the enclosing frames; the innermost
    // declaration wins. Leaves `symbol` unchanged when the name is unknown.
    bool lookup(const std::string& name, symbol_t& symbol) const;

    bool hasParent() const;
    // Throws NoParentException for an outermost frame.
    frame_t parent() const;

    bool operator==(const frame_t& other) const { return node_ == other.node_; }
    bool operator!=(const frame_t& other) const { return !(node_ == other.node_); }

    struct Node;

private:
    friend class symbol_t;
    explicit frame_t(Node* node);

    base::Handle<Node> node_;
};

} // namespace VEKT

#endif
