/*
 * Implements types as handles to shared nodes. Each node holds a base type, an optional sub type,
 * a frame of fields or parameters, expressions for an array length or integer bounds, prefix bits
 * and a nesting depth. The predefined base types are nodes whose base is themselves, made once and
 * never freed; each type the makers here create points at one of them as its base, so its kind is
 * found by comparing getBase() with the predefined accessors. The composite makers compute depth
 * from their parts when they are called. setPrefix returns a changed copy rather than altering the
 * shared node.
 */
#include "parser/parsed/type.h"

#include "parser/parsed/expression.h"

#include <algorithm>
#include <ostream>

namespace VEKT {

// One node shape serves every kind of type, and which fields mean anything depends on base; prefix
// starts with no bits set.
struct type_t::Node : base::Object {
    int32_t prefix = 0;
    type_t base;
    type_t sub;
    frame_t frame;
    expression_t arrayLength;
    expression_t rangeLower;
    expression_t rangeUpper;
    // Levels of nesting, as they were when the type was made.
    int32_t depth = 1;
};

namespace {

// The deepest type of a symbol of `frame` (0 for an empty frame).
int32_t deepestIn(const frame_t& frame)
{
    // Example: a frame holding an int (depth 1) and an array of int (depth 2) gives 2, so a record
    // of those fields has depth 3.
    int32_t deepest = 0;
    if (frame.empty())
        return deepest;
    for (int32_t index = 0; index < frame.getSize(); ++index)
        deepest = std::max(deepest, frame[index].getType().getDepth());
    return deepest;
}

// The predefined base types in their fixed order. Held through a pointer
// that is never released: the types refer to themselves and live for the
// whole process.
struct PredefinedTypes {
    // Members are initialised in declaration order, so the base types are made in this order on
    // the first call to predefined().
    type_t unknown = type_t::makeBase();
    type_t voidType = type_t::makeBase();
    type_t clock = type_t::makeBase();
    type_t integer = type_t::makeBase();
    type_t boolean = type_t::makeBase();
    type_t location = type_t::makeBase();
    type_t channel = type_t::makeBase();
    type_t templateType = type_t::makeBase();
    type_t instance = type_t::makeBase();
    type_t function = type_t::makeBase();
    type_t array = type_t::makeBase();
    type_t record = type_t::makeBase();
    type_t process = type_t::makeBase();
    type_t typeName = type_t::makeBase();
    type_t invariant = type_t::makeBase();
    type_t guard = type_t::makeBase();
    type_t diff = type_t::makeBase();
    type_t constraint = type_t::makeBase();
};

const PredefinedTypes& predefined()
{
    // A function-local static is initialised exactly once, even when first calls run concurrently.
    static const PredefinedTypes* types = new PredefinedTypes();
    return *types;
}

// Makes the predefined types during static initialisation, before main.
[[maybe_unused]] const PredefinedTypes& madeAtStartUp = predefined();

} // namespace

type_t::type_t() = default;
type_t::type_t(const type_t& other) = default;
type_t::type_t(type_t&& other) noexcept = default;
type_t::~type_t() = default;
type_t& type_t::operator=(const type_t& other) = default;
type_t& type_t::operator=(type_t&& other) noexcept = default;

type_t::type_t(Node* node) : node_(node) {}

const type_t& type_t::unknownType() { return predefined().unknown; }
const type_t& type_t::voidType() { return predefined().voidType; }
const type_t& type_t::clockType() { return predefined().clock; }
const type_t& type_t::intType() { return predefined().integer; }
const type_t& type_t::boolType() { return predefined().boolean; }
const type_t& type_t::locationType() { return predefined().location; }
const type_t& type_t::channelType() { return predefined().channel; }
const type_t& type_t::templateType() { return predefined().templateType; }
const type_t& type_t::instanceType() { return predefined().instance; }
const type_t& type_t::functionType() { return predefined().function; }
const type_t& type_t::arrayType() { return predefined().array; }
const type_t& type_t::recordType() { return predefined().record; }
const type_t& type_t::processType() { return predefined().process; }
const type_t& type_t::typeNameType() { return predefined().typeName; }
const type_t& type_t::invariantType() { return predefined().invariant; }
const type_t& type_t::guardType() { return predefined().guard; }
const type_t& type_t::diffType() { return predefined().diff; }
const type_t& type_t::constraintType() { return predefined().constraint; }

type_t type_t::makeBase()
{
    type_t type(new Node());
    // The node's base is the type itself, so getBase() of a predefined type returns that same
    // type; comparisons such as getBase() == intType() depend on this.
    type.node_->base = type;
    return type;
}

// The bounds stay unevaluated expressions, and the type keeps the default depth of 1.
type_t type_t::makeInteger(const expression_t& lower, const expression_t& upper)
{
    type_t type(new Node());
    type.node_->base = intType();
    type.node_->rangeLower = lower;
    type.node_->rangeUpper = upper;
    return type;
}

type_t type_t::makeRecord(const frame_t& fields)
{
    type_t type(new Node());
    type.node_->base = recordType();
    type.node_->frame = fields;
    type.node_->depth = 1 + deepestIn(fields);
    return type;
}

type_t type_t::makeFunction(const frame_t& parameters, const type_t& returnType)
{
    type_t type(new Node());
    type.node_->base = functionType();
    type.node_->frame = parameters;
    type.node_->sub = returnType;
    // Depth follows the deeper of the parameters and the return type: int parameters (1) and an
    // array-of-int result (2) give 3. An empty return type counts as 0.
    type.node_->depth = 1 + std::max(deepestIn(parameters), returnType.getDepth());
    return type;
}

type_t type_t::makeArray(const expression_t& size, const type_t& elementType)
{
    type_t type(new Node());
    type.node_->base = arrayType();
    type.node_->arrayLength = size;
    type.node_->sub = elementType;
    // Each array level adds one: int is 1, an array of int is 2, and an array of that is 3.
    type.node_->depth = 1 + elementType.getDepth();
    return type;
}

type_t type_t::makeTypeName(const type_t& named)
{
    type_t type(new Node());
    type.node_->base = typeNameType();
    type.node_->sub = named;
    type.node_->depth = 1 + named.getDepth();
    return type;
}

type_t type_t::makeTemplate(const frame_t& parameters)
{
    type_t type(new Node());
    type.node_->base = templateType();
    type.node_->frame = parameters;
    type.node_->depth = 1 + deepestIn(parameters);
    return type;
}

type_t type_t::makeProcess(const frame_t& frame)
{
    type_t type(new Node());
    type.node_->base = processType();
    type.node_->frame = frame;
    type.node_->depth = 1 + deepestIn(frame);
    return type;
}

bool type_t::empty() const { return node_.isNull(); }

type_t type_t::getBase() const { return node_->base; }

type_t type_t::getSub() const { return node_->sub; }

frame_t type_t::getFrame() const { return node_->frame; }

frame_t type_t::getFields() const { return node_->frame; }

frame_t type_t::getParameters() const { return node_->frame; }

expression_t type_t::getArrayLength() const { return node_->arrayLength; }

std::pair<expression_t, expression_t> type_t::getRange() const
{
    return {node_->rangeLower, node_->rangeUpper};
}

// An empty type has depth 0, so an empty part adds nothing beyond its container's own level.
int32_t type_t::getDepth() const { return empty() ? 0 : node_->depth; }

// True when any of the given bits is set; requires a non-empty type.
bool type_t::hasPrefix(int32_t bits) const { return (node_->prefix & bits) != 0; }

type_t type_t::setPrefix(bool on, int32_t bits) const
{
    // Copies the node, so holders of the original are unaffected; the copy keeps the same base,
    // sub, frame, expressions and depth. Setting CONSTANT on intType() gives a new type whose base
    // is intType(), and it prints as const int.
    type_t copy(new Node(*node_));
    if (on)
        copy.node_->prefix |= bits;
    else
        copy.node_->prefix &= ~bits;
    // A copy of a predefined base type keeps the original as its base.
    return copy;
}

std::string type_t::toString() const
{
    if (empty())
        return "null";
    std::string text = hasPrefix(CONSTANT) ? "const " : "";
    type_t element = *this;
    // Strips every array level to reach the element type, whose base picks the name; records,
    // functions and other bases print as unknown.
    while (!element.empty() && element.getBase() == arrayType())
        element = element.getSub();
    const type_t base = element.empty() ? type_t() : element.getBase();
    if (base == intType())
        text += "int";
    else if (base == boolType())
        text += "bool";
    else if (base == clockType())
        text += "clock";
    else if (base == channelType())
        text += "channel";
    else if (base == invariantType())
        text += "invariant";
    else if (base == guardType())
        text += "guard";
    else if (base == diffType())
        text += "diff";
    else if (base == constraintType())
        text += "constraint";
    else
        text += "unknown";
    // A single [] is added however many array levels were stripped, so an array of arrays of int
    // prints as int[].
    if (getBase() == arrayType())
        text += "[]";
    return text;
}

std::ostream& operator<<(std::ostream& out, const type_t& type) { return out << type.toString(); }

} // namespace VEKT
