#ifndef PARSER_TYPE_H
#define PARSER_TYPE_H

#include "base/Handle.h"
#include "parser/parsed/symbols.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace VEKT {

class expression_t;

// A type: a handle to a shared, counted, never-changed node holding prefix
// bits, a predefined base type, and by kind a sub type, a frame, an array
// length and an integer range. Accessors other than empty(), the
// comparisons and toString() require a non-empty handle.
class type_t {
public:
    // Prefix bits.
    static constexpr int32_t URGENT = 1;
    static constexpr int32_t COMMITTED = 2;
    static constexpr int32_t CONSTANT = 4;
    static constexpr int32_t BROADCAST = 8;
    static constexpr int32_t REFERENCE = 16;
    static constexpr int32_t META = 32;

    type_t();
    type_t(const type_t& other);
    type_t(type_t&& other) noexcept;
    ~type_t();
    type_t& operator=(const type_t& other);
    type_t& operator=(type_t&& other) noexcept;

    // The 18 predefined base types, made once on first use in this order
    // and never freed. Each is its own base. Classify a type by comparing
    // its base with them.
    static const type_t& unknownType();
    static const type_t& voidType();
    static const type_t& clockType();
    static const type_t& intType();
    static const type_t& boolType();
    static const type_t& locationType();
    static const type_t& channelType();
    static const type_t& templateType();
    static const type_t& instanceType();
    static const type_t& functionType();
    static const type_t& arrayType();
    static const type_t& recordType();
    static const type_t& processType();
    static const type_t& typeNameType();
    static const type_t& invariantType();
    static const type_t& guardType();
    static const type_t& diffType();
    static const type_t& constraintType();

    // Creators; each makes a new type with prefix 0.
    static type_t makeInteger(const expression_t& lower, const expression_t& upper);
    static type_t makeRecord(const frame_t& fields);
    static type_t makeFunction(const frame_t& parameters, const type_t& returnType);
    static type_t makeArray(const expression_t& size, const type_t& elementType);
    static type_t makeTypeName(const type_t& named);
    static type_t makeTemplate(const frame_t& parameters);
    static type_t makeProcess(const frame_t& frame);
    // A type that is its own base; only for the predefined base types.
    static type_t makeBase();

    bool empty() const;

    type_t getBase() const;
    // Element type of an array, named type of a type name, return type of
    // a function; empty otherwise.
    type_t getSub() const;
    // Fields of a record, parameters of a function or template, frame of a
    // process; empty otherwise. The three read the same field.
    frame_t getFrame() const;
    frame_t getFields() const;
    frame_t getParameters() const;
    // Size expression of an array; empty otherwise.
    expression_t getArrayLength() const;
    // Declared bounds of an integer; both empty when it has none.
    std::pair<expression_t, expression_t> getRange() const;

    // Levels of nesting through element, named and return types and the
    // types of fields and parameters, as they were when the type was made
    // (a frame that grows later is not seen): 1 for a type without any, 0
    // for an empty handle. No walk.
    int32_t getDepth() const;

    // Whether any of the given prefix bits is set.
    bool hasPrefix(int32_t bits) const;
    // A copy of this type with the bits set (on) or cleared; this type is
    // not changed.
    type_t setPrefix(bool on, int32_t bits) const;

    // "null" for an empty type; otherwise "const " when constant, the name
    // of the innermost element type's base ("int", "bool", "clock",
    // "channel", "invariant", "guard", "diff", "constraint", else
    // "unknown"), and "[]" once when this type is an array.
    std::string toString() const;

    // Identity.
    bool operator==(const type_t& other) const { return node_ == other.node_; }
    bool operator!=(const type_t& other) const { return !(node_ == other.node_); }

    struct Node;

private:
    explicit type_t(Node* node);

    base::Handle<Node> node_;
};

// Writes type.toString().
std::ostream& operator<<(std::ostream& out, const type_t& type);

} // namespace VEKT

#endif
