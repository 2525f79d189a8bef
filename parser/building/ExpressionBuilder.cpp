/*
 * Builds expression trees bottom-up on the fragments stack. A leaf event pushes a node, and an
 * operator event takes its operands off the top and pushes the node made from them. Each node is
 * stamped with the current rule position, and names are resolved in currentFrame, which starts as
 * the system's global frame. A failing event still leaves one result on the stack before it throws
 * TypeException or reports to the collector, so enclosing operators still find their operands.
 * Calls are delimited by the stack heights kept in openCalls.
 */
#include "parser/building/ExpressionBuilder.h"

#include "parser/reading/ErrorCollector.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/checking/TypeException.h"
#include "parser/parsed/type.h"

#include <cstdarg>
#include <cstdio>

namespace VEKT {

namespace {

// Base types an identifier may have when it stands in an expression.
bool isReferenceable(const type_t& type)
{
    // Compares base types only, so arrays and records of any shape pass, while a symbol whose base
    // is a type name does not.
    const type_t base = type.getBase();
    return base == type_t::intType() || base == type_t::boolType()
        || base == type_t::arrayType() || base == type_t::clockType()
        || base == type_t::channelType() || base == type_t::recordType()
        || base == type_t::processType() || base == type_t::voidType();
}

} // namespace

// system must not be null: its global frame is read here.
ExpressionBuilder::ExpressionBuilder(TimedAutomataSystem* system)
    : system(system), currentFrame(system->getGlobals().frame)
{
}

expression_t ExpressionBuilder::makeConstant(int32_t value) const
{
    return expression_t::makeConstant(position, value);
}

bool ExpressionBuilder::buildsProperties()
{
    return false;
}

bool ExpressionBuilder::resolve(const char* name, symbol_t& symbol) const
{
    return currentFrame.lookup(name, symbol);
}

std::vector<expression_t> ExpressionBuilder::takeOperands(int32_t count)
{
    std::vector<expression_t> operands;
    operands.reserve(count > 0 ? count : 0);
    // Operands come out deepest first, and slots missing from a short stack become constant 0.
    // Example: a then b pushed with count 2 gives {a, b}; with only b on the stack it gives {0,
    // b}.
    for (int32_t index = count - 1; index >= 0; --index)
        operands.push_back(index < fragments.size() ? fragments[index] : makeConstant(0));
    fragments.pop(count);
    return operands;
}

void ExpressionBuilder::reportError(const char* format, ...)
{
    if (errorHandler == nullptr)
        return;
    char message[base::FormattedError::capacity];
    va_list arguments;
    va_start(arguments, format);
    // Long messages are cut to the buffer. Passing the result through "%s" keeps a % in a name
    // from being read as a format.
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    errorHandler->addError("%s", message);
}

void ExpressionBuilder::pushBuilt(const expression_t& node,
                                  const std::vector<expression_t>& operands)
{
    for (const expression_t& operand : operands) {
        // Any operand that is standIn makes the node standIn and skips the depth check. A too-deep
        // error is therefore thrown once, not again for each enclosing operator.
        if (isStandIn(operand)) {
            fragments.push(standIn);
            return;
        }
    }
    if (node.getDepth() <= MAX_EXPRESSION_DEPTH) {
        fragments.push(node);
        return;
    }
    // Made on first need and then reused, so isStandIn can recognise it afterwards.
    if (standIn.empty())
        standIn = makeConstant(0);
    // Pushed before the throw so the stack still holds one result for this node.
    fragments.push(standIn);
    throw TypeException("Expression nested too deeply");
}

bool ExpressionBuilder::isStandIn(const expression_t& fragment) const
{
    // Until standIn is made nothing matches it, not even an empty operand.
    return !standIn.empty() && fragment == standIn;
}

bool ExpressionBuilder::namesType(const char* name)
{
    symbol_t symbol;
    return resolve(name, symbol) && symbol.getType().getBase() == type_t::typeNameType();
}

bool ExpressionBuilder::namesLocation(const char* name)
{
    symbol_t symbol;
    return resolve(name, symbol) && symbol.getType() == type_t::locationType();
}

void ExpressionBuilder::pushFalse()
{
    fragments.push(makeConstant(0));
}

void ExpressionBuilder::pushTrue()
{
    fragments.push(makeConstant(1));
}

void ExpressionBuilder::pushNumber(int value)
{
    fragments.push(makeConstant(value));
}

void ExpressionBuilder::pushIdentifier(const char* name)
{
    symbol_t symbol;
    if (!resolve(name, symbol)) {
        // The false keeps one operand on the stack for the enclosing operator.
        pushFalse();
        throw TypeException("Unknown identifier: %s", name);
    }
    fragments.push(expression_t::makeIdentifier(position, symbol));
    if (!isReferenceable(symbol.getType()))
        throw TypeException("Identifier of this type cannot be referenced in an expression");
}

void ExpressionBuilder::beginCall(const char* function)
{
    symbol_t symbol;
    const bool found = resolve(function, symbol);
    // Pushed even when unresolved, so endCall finds a callee. openCalls records the height right
    // after the push, which is the callee's position counted from the bottom.
    fragments.push(expression_t::makeIdentifier(position, symbol));
    openCalls.push_back(fragments.size());
    if (!found)
        throw TypeException("Unknown identifier: %s", function);
}

void ExpressionBuilder::endCall(int argumentCount)
{
    // Calls whose callee is gone were abandoned by error recovery.
    while (!openCalls.empty() && !fragments.holds(openCalls.back()))
        openCalls.pop_back();
    int32_t callee;
    if (!openCalls.empty()) {
        callee = openCalls.back();
        openCalls.pop_back();
    } else {
        // With no recorded call, the top argumentCount fragments are taken as arguments and the
        // one below them as callee: stack size 5 with two arguments puts the callee at 3.
        callee = fragments.size() - (argumentCount > 0 ? argumentCount : 0);
        if (!fragments.holds(callee)) {
            // No callee position on the stack: everything is dropped and false is pushed.
            fragments.pop(fragments.size());
            pushFalse();
            return;
        }
    }

    std::vector<expression_t> elements;
    // Example: beginCall at height 3 and two arguments make size 5. The elements are positions 3
    // to 5, callee first, and three are popped.
    for (int32_t at = callee; at <= fragments.size(); ++at)
        elements.push_back(fragments.at(at));
    fragments.pop(fragments.size() - callee + 1);

    const expression_t& identifier = elements.front();
    const symbol_t symbol =
        identifier.getKind() == kind::IDENTIFIER ? identifier.getSymbol() : symbol_t();
    // A callee that is not a resolved identifier makes the call false.
    if (symbol.empty()) {
        pushFalse();
        return;
    }
    const type_t type = symbol.getType();
    // A callee that is not a function gives the call type void.
    const type_t result =
        type.getBase() == type_t::functionType() ? type.getSub() : type_t::voidType();
    pushBuilt(expression_t::makeList(position, kind::CALL, elements, result), elements);
}

// Arguments are found by stack height, so this event adds nothing.
void ExpressionBuilder::addArgument(int) {}

void ExpressionBuilder::pushSubscript()
{
    std::vector<expression_t> operands = takeOperands(2);
    const type_t arrayType = operands[0].getType();
    // Indexing a non-array, or an untyped operand, gives unknownType instead of failing.
    const type_t element = !arrayType.empty() && arrayType.getBase() == type_t::arrayType()
        ? arrayType.getSub()
        : type_t::unknownType();
    pushBuilt(
        expression_t::makeBinary(position, kind::ARRAY_ELEMENT, operands[0], operands[1], element),
        operands);
}

void ExpressionBuilder::replaceTopByUnary(int32_t unaryKind, bool typedLikeOperand)
{
    const expression_t operand = takeOperands(1)[0];
    // Increment and decrement keep the operand's type; other unary operators leave it unknown.
    const type_t type = typedLikeOperand ? operand.getType() : type_t::unknownType();
    pushBuilt(expression_t::makeUnary(position, unaryKind, operand, type), {operand});
}

void ExpressionBuilder::pushPostIncrement()
{
    replaceTopByUnary(kind::POST_INCREMENT, true);
}

void ExpressionBuilder::pushPreIncrement()
{
    replaceTopByUnary(kind::PRE_INCREMENT, true);
}

void ExpressionBuilder::pushPostDecrement()
{
    replaceTopByUnary(kind::POST_DECREMENT, true);
}

void ExpressionBuilder::pushPreDecrement()
{
    replaceTopByUnary(kind::PRE_DECREMENT, true);
}

void ExpressionBuilder::pushAssignment(int assignmentKind)
{
    std::vector<expression_t> operands = takeOperands(2);
    // An assignment is typed as its left side.
    pushBuilt(expression_t::makeBinary(position, assignmentKind, operands[0], operands[1],
                                       operands[0].getType()),
              operands);
}

void ExpressionBuilder::pushUnary(int operatorKind)
{
    // Unary plus builds no node. Unary minus arrives as SUBTRACT and is renamed so it is not taken
    // for the binary operator.
    if (operatorKind == kind::ADD)
        return;
    replaceTopByUnary(operatorKind == kind::SUBTRACT ? kind::UNARY_MINUS : operatorKind, false);
}

void ExpressionBuilder::pushBinary(int operatorKind)
{
    std::vector<expression_t> operands = takeOperands(2);
    pushBuilt(expression_t::makeBinary(position, operatorKind, operands[0], operands[1],
                                       type_t::unknownType()),
              operands);
}

void ExpressionBuilder::pushConditional()
{
    std::vector<expression_t> operands = takeOperands(3);
    // Typed as the true branch; the false branch is not consulted.
    pushBuilt(expression_t::makeTernary(position, kind::INLINE_IF, operands[0], operands[1],
                                        operands[2], operands[1].getType()),
              operands);
}

void ExpressionBuilder::pushComma()
{
    std::vector<expression_t> operands = takeOperands(2);
    pushBuilt(expression_t::makeBinary(position, kind::COMMA, operands[0], operands[1],
                                       operands[1].getType()),
              operands);
}

void ExpressionBuilder::pushFieldAccess(const char* field)
{
    const expression_t operand = takeOperands(1)[0];
    // standIn passes through without a report, as in pushBuilt.
    if (isStandIn(operand)) {
        fragments.push(standIn);
        return;
    }
    const type_t type = operand.getType();
    const type_t base = type.empty() ? type_t() : type.getBase();
    if (base != type_t::recordType() && base != type_t::processType()) {
        // A node with field -1 is still pushed and the error only reported, so parsing continues
        // without a throw.
        pushBuilt(expression_t::makeFieldAccess(position, operand, -1, type_t::unknownType()),
                  {operand});
        reportError("This is not a structure");
        return;
    }
    // Only the operand's own fields count: a process frame's parent is the
    // global frame, whose names are no members.
    const frame_t fields = type.getFrame();
    const int32_t index = fields.empty() ? -1 : fields.indexOf(field);
    if (index == -1) {
        pushBuilt(expression_t::makeFieldAccess(position, operand, -1, type_t::unknownType()),
                  {operand});
        reportError("%s has no member named %s", operand.toString(true).c_str(), field);
        return;
    }
    type_t fieldType = fields[index].getType();
    // A location field of a process is read as an int.
    if (fieldType.getBase() == type_t::locationType())
        fieldType = type_t::intType();
    pushBuilt(expression_t::makeFieldAccess(position, operand, index, fieldType), {operand});
}

void ExpressionBuilder::pushDeadlock()
{
    // Deadlock is a leaf with no operands.
    fragments.push(expression_t::makeDeadlock(position));
}

} // namespace VEKT
