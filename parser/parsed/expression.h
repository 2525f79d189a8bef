#ifndef PARSER_EXPRESSION_H
#define PARSER_EXPRESSION_H

#include "base/Handle.h"
#include "parser/parsed/expression_kinds.h"
#include "parser/parsed/position.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace VEKT {

// Synchronisation directions.
constexpr int32_t SYNC_RECEIVE = 0;
constexpr int32_t SYNC_SEND = 1;

// An expression tree: a handle to a shared, counted node holding a kind, a
// position, a value (constant, field index, synchronisation direction, or
// number of sub-expressions of a list or call), a symbol (identifiers), a
// type and the sub-expressions. The number of sub-expressions is fixed by
// the kind (for a list or call by the value); a creator given fewer leaves
// the rest empty, and one given more keeps only that many. A tree of any
// depth can be destroyed; the queries and the printer recurse, so trees
// made from outside input are bounded by their builder (see
// MAX_EXPRESSION_DEPTH in parser/building/ExpressionBuilder.h).
//
// Accessors other than empty(), the comparisons and the queries below that
// say so require a non-empty handle; a sub-expression index must be below
// getSize().
class expression_t {
public:
    expression_t();
    // A node of the kind at the position: value 0, empty symbol and type,
    // every sub-expression empty.
    expression_t(int32_t kind, const position_t& position);
    expression_t(const expression_t& other);
    expression_t(expression_t&& other) noexcept;
    ~expression_t();
    // Counts the new node before releasing the old one: assigning an
    // expression one of its own sub-expressions is safe.
    expression_t& operator=(const expression_t& other);
    expression_t& operator=(expression_t&& other) noexcept;

    // Kind CONSTANT typed int.
    static expression_t makeConstant(const position_t& position, int32_t value);
    // Kind IDENTIFIER, typed like the symbol, or unknown for an empty one.
    static expression_t makeIdentifier(const position_t& position, const symbol_t& symbol);
    // A LIST or CALL (callee first) whose value is the number of elements.
    static expression_t makeList(const position_t& position, int32_t kind,
                                 const std::vector<expression_t>& elements, const type_t& type);
    static expression_t makeUnary(const position_t& position, int32_t kind,
                                  const expression_t& operand, const type_t& type = type_t());
    static expression_t makeBinary(const position_t& position, int32_t kind,
                                   const expression_t& left, const expression_t& right,
                                   const type_t& type = type_t());
    static expression_t makeTernary(const position_t& position, int32_t kind,
                                    const expression_t& first, const expression_t& second,
                                    const expression_t& third, const type_t& type = type_t());
    // Kind FIELD_ACCESS; the index may be -1 for an unknown field.
    static expression_t makeFieldAccess(const position_t& position, const expression_t& record,
                                        int32_t index, const type_t& type);
    // Kind SYNC, untyped; direction SYNC_RECEIVE or SYNC_SEND.
    static expression_t makeSync(const position_t& position, const expression_t& channel,
                                 int32_t direction);
    // Kind DEADLOCK typed constraint.
    static expression_t makeDeadlock(const position_t& position);

    bool empty() const;

    int32_t getKind() const;
    position_t getPosition() const;
    // The value field under its three readings.
    int32_t getValue() const;
    int32_t getIndex() const;
    int32_t getSyncDirection() const;
    type_t getType() const;
    void setType(const type_t& type);
    int32_t getSize() const;
    // Nodes on the longest path from this node down to a leaf: 1 for a
    // node without sub-expressions, 0 for an empty expression. Known from
    // creation; no walk.
    int32_t getDepth() const;
    const expression_t& operator[](int32_t index) const;
    expression_t get(int32_t index) const;

    // The variable or object the expression denotes as a place, or the
    // empty symbol; also for an empty expression. A field access denotes
    // its field only when the operand is a record or process and the index
    // names one of its fields.
    symbol_t getSymbol() const;

    // Structural equality: kinds, values, symbols and sub-expressions;
    // positions and types are ignored. Empty only equals empty.
    bool equal(const expression_t& other) const;

    // Whether the place denoted is, or is part of, a variable of the set.
    // False for an empty expression.
    bool refersTo(const std::set<symbol_t>& symbols) const;
    // Whether any identifier of the tree names a symbol of the set. Calls
    // are not followed into function bodies.
    bool readsAnyOf(const std::set<symbol_t>& symbols) const;
    // Whether evaluating the expression may assign a variable of the set,
    // through assignments, increments, decrements and calls (non-constant
    // reference arguments and the callee's change set).
    bool writesAnyOf(const std::set<symbol_t>& symbols) const;
    // Whether the tree holds a function call. False for an empty expression.
    bool containsCall() const;
    // Adds every variable that evaluating the expression may assign: for
    // each place written, its symbol and every symbol refersTo matches it
    // with (a written field adds the records it is part of), so that
    // writesAnyOf(s) holds whenever the collected set meets s.
    void collectWrites(std::set<symbol_t>& symbols) const;

    // The text form: operators with one blank on each side, parentheses
    // only where precedence needs them; `old` prints assignment " := ".
    // An empty expression gives "".
    std::string toString(bool old = false) const;

    // Identity. operator< orders by creation order and is false when
    // either handle is empty.
    bool operator==(const expression_t& other) const { return node_ == other.node_; }
    bool operator!=(const expression_t& other) const { return !(node_ == other.node_); }
    bool operator<(const expression_t& other) const;

    struct Node;

private:
    explicit expression_t(Node* node);

    base::Handle<Node> node_;
};

// Writes the new text form.
std::ostream& operator<<(std::ostream& out, const expression_t& expression);

} // namespace VEKT

#endif
