/*
 * Turns the grammar's type, declaration and parameter actions into types, variables and parameters
 * of the parsed system. Types under construction live on a stack of entries, each a type plus a
 * field name. A named or record type is pushed, each declarator reads the top, and the matching
 * end action pops it. Array sizes, integer ranges and initialisers are taken from the fragment
 * stack that the expression actions fill. A type refused as too deep becomes refusedType, and
 * array and record types built on it stay refusedType without a second message.
 */
#include "parser/building/SystemBuilder.h"

#include "parser/parsed/Statement.h"
#include "parser/checking/TypeException.h"

#include <algorithm>

namespace VEKT {

namespace {

// The range given by withDefaultRange to an int element that is neither ranged nor constant.
constexpr int32_t DEFAULT_LOWER = -32767;
constexpr int32_t DEFAULT_UPPER = 32767;

// Prefix codes of the grammar.
constexpr int PREFIX_NONE = 0;
constexpr int PREFIX_CONST = 1;
constexpr int PREFIX_URGENT = 2;
constexpr int PREFIX_BROADCAST = 4;
constexpr int PREFIX_URGENT_BROADCAST = 6;
// applyPrefix matches these codes one by one, so a combination without its own case, such as 9
// (const with meta), is reported as an invalid prefix.
constexpr int PREFIX_META = 8;

bool isArray(const type_t& type)
{
    // An array is recognised by its base; getSub reaches its element one level per dimension.
    return type.getBase() == type_t::arrayType();
}

type_t elementType(type_t type)
{
    // Strips every array level: int[3][4] gives int, and a non-array comes back unchanged.
    while (isArray(type))
        type = type.getSub();
    return type;
}

bool hasRange(const type_t& type)
{
    // A range counts as present when its lower bound expression is non-empty.
    return !type.getRange().first.empty();
}

// `array` with the constant and meta bits of its element added.
type_t carryElementBits(type_t array, const type_t& element)
{
    // Only constant and meta are lifted from the element onto the array, so tests on the outer
    // type, such as the constant test in addVariableDecl, see them.
    for (int32_t bit : {type_t::CONSTANT, type_t::META}) {
        if (element.hasPrefix(bit))
            array = array.setPrefix(true, bit);
    }
    return array;
}

// Rebuilds the array levels of `type` over `change` (element type).
template <class Change>
type_t changeElements(const type_t& type, Change change)
{
    // The recursion ends at the first non-array level, and only that level is passed to `change`.
    if (!isArray(type))
        return change(type);
    const type_t element = changeElements(type.getSub(), change);
    // The length expression is reused as it stands; only the element is rebuilt.
    type_t array = type_t::makeArray(type.getArrayLength(), element);
    // Each prefix bit of the old level is set on the new level, and then the element's constant
    // and meta bits are added on top.
    for (int32_t bit : {type_t::URGENT, type_t::COMMITTED, type_t::CONSTANT, type_t::BROADCAST,
                        type_t::REFERENCE, type_t::META}) {
        if (type.hasPrefix(bit))
            array = array.setPrefix(true, bit);
    }
    return carryElementBits(array, element);
}

} // namespace

SystemBuilder::SystemBuilder(TimedAutomataSystem* system)
    : ExpressionBuilder(system), parameters(frame_t::makeFrame())
{
}

SystemBuilder::~SystemBuilder()
{
    // The body belongs to its function; the blocks above it to nobody yet.
    for (size_t index = blocks.size(); index > 1; --index)
        delete blocks[index - 1];
}

const type_t& SystemBuilder::topType() const
{
    // With nothing pushed, void is returned rather than reading an empty vector.
    return types.empty() ? type_t::voidType() : types.back().type;
}

void SystemBuilder::pushType(const type_t& type, const std::string& name)
{
    types.push_back(TypeEntry{type, name});
}

void SystemBuilder::popType()
{
    if (!types.empty())
        types.pop_back();
}

expression_t SystemBuilder::popFragment()
{
    // takeOperands returns exactly one entry here, the constant 0 when the stack is empty, so [0]
    // is always valid.
    return takeOperands(1)[0];
}

declarations_t& SystemBuilder::currentDeclarations()
{
    // Declarations go to the template being built, or to the globals outside any template.
    if (currentTemplate != nullptr)
        return *currentTemplate;
    return system->getGlobals();
}

type_t SystemBuilder::applyPrefix(int prefix, const type_t& type)
{
    // An unknown type was refused already.
    if (prefix == PREFIX_NONE || type.getBase() == type_t::unknownType())
        return type;
    const type_t base = type.getBase();
    // Const and meta apply only to int, bool, array and record types, while urgent and broadcast
    // apply only to channels. So const on a clock gives bits 0, is reported, and the type is kept
    // without the prefix.
    const bool variable = base == type_t::intType() || base == type_t::boolType()
        || base == type_t::arrayType() || base == type_t::recordType();
    const bool channel = base == type_t::channelType();
    int32_t bits = 0;
    switch (prefix) {
    case PREFIX_CONST: bits = variable ? type_t::CONSTANT : 0; break;
    case PREFIX_META: bits = variable ? type_t::META : 0; break;
    case PREFIX_URGENT: bits = channel ? type_t::URGENT : 0; break;
    case PREFIX_BROADCAST: bits = channel ? type_t::BROADCAST : 0; break;
    case PREFIX_URGENT_BROADCAST: bits = channel ? type_t::URGENT | type_t::BROADCAST : 0; break;
    default: break;
    }
    if (bits == 0) {
        reportError("Invalid prefix");
        return type;
    }
    // A named array type: the elements take the prefix too.
    return changeElements(type, [bits](const type_t& element) {
        return element.setPrefix(true, bits);
    });
}

type_t SystemBuilder::makeArrayType(const type_t& type, int dimensions)
{
    // Refused when adding `dimensions` levels would pass MAX_TYPE_DEPTH. The size fragments are
    // popped anyway, so they are not left for later actions.
    if (type == refusedType || dimensions > MAX_TYPE_DEPTH - type.getDepth()) {
        fragments.pop(dimensions);
        if (type != refusedType)
            reportError("Type nested too deeply");
        return refusedType;
    }
    type_t result = type;
    // Sizes come off the top first, so the size pushed last wraps the element innermost. For
    // example, sizes pushed as 2 then 3 give an array of 2 arrays of 3.
    for (int dimension = 0; dimension < dimensions; ++dimension)
        result = carryElementBits(type_t::makeArray(popFragment(), result), result);
    return result;
}

type_t SystemBuilder::withDefaultRange(const type_t& type, bool keepMeta) const
{
    // Meta survives only with keepMeta, because the ranged int is made fresh. Ranged, constant and
    // non-int elements come back unchanged.
    return changeElements(type, [this, keepMeta](const type_t& element) {
        if (element.getBase() != type_t::intType() || hasRange(element)
            || element.hasPrefix(type_t::CONSTANT))
            return element;
        type_t ranged =
            type_t::makeInteger(makeConstant(DEFAULT_LOWER), makeConstant(DEFAULT_UPPER));
        if (keepMeta && element.hasPrefix(type_t::META))
            ranged = ranged.setPrefix(true, type_t::META);
        return ranged;
    });
}

void SystemBuilder::pushNamedType(int prefix, const char* name, int rangeCount)
{
    symbol_t symbol;
    // The name must resolve to a type-name symbol, whose sub type is the type it names.
    if (!resolve(name, symbol) || symbol.getType().getBase() != type_t::typeNameType()) {
        // The unknown type stands for the refused one: what is declared
        // with it is passed over without a second message.
        fragments.pop(rangeCount);
        pushType(type_t::unknownType());
        throw TypeException("Identifier is undeclared or not a type name");
    }
    type_t type = symbol.getType().getSub();
    // Only int takes a range, and it needs exactly two bounds. takeOperands returns them deepest
    // first, so bounds[0] is the lower bound. Any other count or base is reported and its
    // fragments are dropped.
    if (rangeCount != 0) {
        if (type == type_t::intType() && rangeCount == 2) {
            std::vector<expression_t> bounds = takeOperands(2);
            type = type_t::makeInteger(bounds[0], bounds[1]);
        } else {
            reportError("Invalid number of arguments for this type.");
            fragments.pop(rangeCount);
        }
    }
    pushType(applyPrefix(prefix, type));
}

void SystemBuilder::pushRecordType(int prefix, int fieldCount)
{
    // The last fieldCount entries are the fields in declaration order. The count is clamped to
    // 0..types.size(), so a bad count never reads below the stack.
    const size_t count = std::min(types.size(), static_cast<size_t>(std::max(fieldCount, 0)));
    frame_t fields = frame_t::makeFrame();
    for (size_t index = types.size() - count; index < types.size(); ++index)
        fields.appendSymbol(types[index].name, types[index].type);
    types.resize(types.size() - count);
    const type_t record = type_t::makeRecord(fields);
    bool refusedField = false;
    for (int32_t index = 0; index < fields.getSize(); ++index)
        refusedField = refusedField || fields[index].getType() == refusedType;
    // A refused field refuses the record without a message, since that field was reported already;
    // only depth is reported here.
    if (refusedField || record.getDepth() > MAX_TYPE_DEPTH) {
        if (!refusedField)
            reportError("Type nested too deeply");
        pushType(refusedType);
        return;
    }
    pushType(applyPrefix(prefix, record));
}

void SystemBuilder::addRecordField(const char* name, int dimensions)
{
    // This is a copy, because the entry it is read from is overwritten below.
    const type_t base = topType();
    const type_t field = makeArrayType(withDefaultRange(base, false), dimensions);
    // The field entry goes below the base type, which stays on top for the
    // next declarator; both are there even when the field is refused.
    if (types.empty())
        pushType(base);
    types.back() = TypeEntry{field, name};
    pushType(base);
    // Both throws come after the two entries are in place, so endRecordField's pop still matches.
    // The element check admits only bool, int and records, plus unknown, which was refused
    // already; a clock field, for example, throws.
    if (base.hasPrefix(type_t::CONSTANT))
        throw TypeException("Constant fields not allowed in struct");
    const type_t element = elementType(field).getBase();
    if (element != type_t::unknownType() && element != type_t::boolType()
        && element != type_t::intType() && element != type_t::recordType())
        throw TypeException("Invalid type in structure");
}

void SystemBuilder::endRecordField()
{
    popType();
}

void SystemBuilder::defineTypeName(const char* name, int dimensions)
{
    const type_t type = makeArrayType(topType(), dimensions);
    // The frame stores a type-name wrapper, which pushNamedType later unwraps with getSub.
    currentFrame.appendSymbol(name, type_t::makeTypeName(type));
}

void SystemBuilder::endTypeDefinition()
{
    popType();
}

void SystemBuilder::addVariableDecl(const char* name, int dimensions, int hasInitialiser)
{
    // The initialiser lies above any array sizes, so it must be popped before makeArrayType takes
    // the sizes.
    const expression_t initialiser = hasInitialiser ? popFragment() : expression_t();
    bool constantWithRange = false;
    // For each int element: a constant with a range loses the range and is reported, a constant
    // without one is kept, and a non-constant one gets the default range with meta kept.
    type_t type = changeElements(topType(), [&](const type_t& element) {
        if (element.getBase() != type_t::intType())
            return element;
        const bool constant = element.hasPrefix(type_t::CONSTANT);
        if (constant && hasRange(element)) {
            constantWithRange = true;
            return type_t::intType().setPrefix(true, type_t::CONSTANT);
        }
        return constant ? element : withDefaultRange(element, true);
    });
    if (constantWithRange)
        reportError("Constant must not have a range specification");
    type = makeArrayType(type, dimensions);

    // Clocks and channels may not be declared in functions or be initialised. Int, bool and record
    // constants need an initialiser. Any other base is not declared at all, and only a known base
    // is reported.
    const type_t base = elementType(type).getBase();
    if (base == type_t::clockType()) {
        if (currentFunction != nullptr)
            reportError("Clock declarations are not allowed inside functions");
        if (hasInitialiser)
            reportError("Clocks cannot have initialisers");
    } else if (base == type_t::intType() || base == type_t::boolType()
               || base == type_t::recordType()) {
        if (type.hasPrefix(type_t::CONSTANT) && !hasInitialiser)
            reportError("Constants must have an initialiser");
    } else if (base == type_t::channelType()) {
        if (currentFunction != nullptr)
            reportError("Channel declarations are not allowed inside functions");
        if (hasInitialiser)
            reportError("Channels cannot have initialisers");
    } else {
        if (base != type_t::unknownType())
            reportError("Cannot declare variable of this type");
        return;
    }

    // A function's locals go into its frame; otherwise the variable goes to the template or the
    // globals.
    if (currentFunction != nullptr)
        system->addFunctionVariable(*currentFunction, currentFrame, type, name, initialiser);
    else
        system->addVariable(currentDeclarations(), type, name, initialiser);
}

void SystemBuilder::endVariableDecl()
{
    popType();
}

void SystemBuilder::nameFieldInitialiser(const char* name)
{
    // Wraps the type of the element just pushed in a one-field record named `name`, which
    // makeListInitialiser unpacks. An empty stack is left as it is.
    if (fragments.empty())
        return;
    expression_t& element = fragments[0];
    frame_t named = frame_t::makeFrame();
    named.appendSymbol(name, element.getType());
    element.setType(type_t::makeRecord(named));
}

void SystemBuilder::makeListInitialiser(int elementCount)
{
    // Elements come back in source order, so the record's fields line up with the list.
    std::vector<expression_t> elements = takeOperands(std::max(elementCount, 0));
    frame_t fields = frame_t::makeFrame();
    for (expression_t& element : elements) {
        // nameFieldInitialiser left the name and the element's own type in
        // a one-field record type.
        const type_t named = element.getType();
        std::string name;
        type_t type = named;
        // An element without that wrapper keeps its own type, with no name set.
        if (!named.empty() && named.getBase() == type_t::recordType()
            && named.getFields().getSize() == 1) {
            name = named.getFields()[0].getName();
            type = named.getFields()[0].getType();
        }
        fields.appendSymbol(name, type);
        element.setType(type);
    }
    // The list's type is a record of the element types, named where names were given; pushBuilt
    // applies the depth limit.
    pushBuilt(expression_t::makeList(position, kind::LIST, elements, type_t::makeRecord(fields)),
              elements);
}

void SystemBuilder::addProgressDecl(int hasGuard)
{
    // The measure lies above the optional guard, so it is popped first.
    const expression_t measure = popFragment();
    const expression_t guard = hasGuard ? popFragment() : expression_t();
    system->addProgressMeasure(currentDeclarations(), guard, measure);
}

void SystemBuilder::addParameterDecl(const char* name, int isReference, int dimensions)
{
    type_t type = topType();
    bool reference = isReference != 0;
    // An array-typed or dimensioned parameter is always made a reference, and an explicit
    // reference on one is reported. Only value parameters get the default range.
    if (isArray(type) || dimensions != 0) {
        if (reference)
            reportError("declaration of array of references");
        reference = true;
    }
    if (!reference)
        type = withDefaultRange(type, false);
    type = makeArrayType(type, dimensions);
    if (reference)
        type = type.setPrefix(true, type_t::REFERENCE);
    parameters.appendSymbol(name, type);
    const type_t base = elementType(type).getBase();
    // Clocks and channels may be passed only by reference. The parameter is already in
    // `parameters` when this throws.
    if (!reference && (base == type_t::channelType() || base == type_t::clockType()))
        throw TypeException("Value parameters of this type are not allowed");
}

void SystemBuilder::endParameterDecl()
{
    popType();
}

} // namespace VEKT
