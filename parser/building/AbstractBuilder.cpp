/*
 * Gives every ParserBuilder event a fallback body. The error collector and rule position are only
 * stored, the two name queries answer false, and finishModel does nothing. Each remaining event
 * throws NotSupportedException before touching any state. A builder overrides just the events it
 * builds, so an event it cannot handle surfaces as that exception rather than being dropped in
 * silence.
 */
#include "parser/building/AbstractBuilder.h"

namespace VEKT {

// One message for every refused event; the exception does not say which event it was.
const char* NotSupportedException::what() const noexcept
{
    return "Operation not supported by this builder";
}

// Kept without ownership. nullptr is allowed, and ExpressionBuilder's reportError then drops its
// messages.
void AbstractBuilder::useErrorCollector(ErrorCollector* collector)
{
    errorHandler = collector;
}

// Overwritten on every call, so it always holds the latest span; a builder that stamps nodes reads
// it when each node is made.
void AbstractBuilder::notePosition(const position_t& position)
{
    this->position = position;
}

// Claims no name as a type; a builder with a symbol table, such as ExpressionBuilder, overrides
// this with a lookup.
bool AbstractBuilder::namesType(const char*)
{
    return false;
}

// Likewise claims no name as a location.
bool AbstractBuilder::namesLocation(const char*)
{
    return false;
}

// The one build event here that does not throw, so ending a model works on any builder.
void AbstractBuilder::finishModel() {}

// Type events: a builder without types refuses type pushes, record fields and type definitions at
// the first one it receives.
void AbstractBuilder::pushNamedType(int, const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushRecordType(int, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::addRecordField(const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::endRecordField()
{
    throw NotSupportedException();
}

void AbstractBuilder::defineTypeName(const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::endTypeDefinition()
{
    throw NotSupportedException();
}

// Declarations of variables, initialisers, progress measures, parameters and functions are refused
// the same way.
void AbstractBuilder::addVariableDecl(const char*, int, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::endVariableDecl()
{
    throw NotSupportedException();
}

void AbstractBuilder::makeListInitialiser(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::nameFieldInitialiser(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::addProgressDecl(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::addParameterDecl(const char*, int, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::endParameterDecl()
{
    throw NotSupportedException();
}

void AbstractBuilder::beginFunctionDecl(const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::endFunctionDecl()
{
    throw NotSupportedException();
}

// Template structure: templates, locations and their kinds, and transitions.
void AbstractBuilder::beginTemplate(const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::endTemplate()
{
    throw NotSupportedException();
}

void AbstractBuilder::addLocationDecl(const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::markCommitted(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::markUrgent(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::setInitialLocation(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::addTransitionDecl(const char*, const char*)
{
    throw NotSupportedException();
}

// Edge labels: guard, synchronisation and assignment.
void AbstractBuilder::setGuard()
{
    throw NotSupportedException();
}

void AbstractBuilder::setSync(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::setAssignment()
{
    throw NotSupportedException();
}

// Statement events; a builder of lone expressions refuses the first statement event it is sent.
void AbstractBuilder::openBlock()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeBlock()
{
    throw NotSupportedException();
}

void AbstractBuilder::addEmptyStatement()
{
    throw NotSupportedException();
}

void AbstractBuilder::openFor()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeFor()
{
    throw NotSupportedException();
}

void AbstractBuilder::openWhile()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeWhile()
{
    throw NotSupportedException();
}

void AbstractBuilder::openDoWhile()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeDoWhile()
{
    throw NotSupportedException();
}

void AbstractBuilder::openIf()
{
    throw NotSupportedException();
}

void AbstractBuilder::elseBranch()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeIf(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::addBreak()
{
    throw NotSupportedException();
}

void AbstractBuilder::addContinue()
{
    throw NotSupportedException();
}

void AbstractBuilder::openSwitch()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeSwitch()
{
    throw NotSupportedException();
}

void AbstractBuilder::openCase()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeCase()
{
    throw NotSupportedException();
}

void AbstractBuilder::openDefault()
{
    throw NotSupportedException();
}

void AbstractBuilder::closeDefault()
{
    throw NotSupportedException();
}

void AbstractBuilder::addExpressionStatement()
{
    throw NotSupportedException();
}

void AbstractBuilder::addReturn(int)
{
    throw NotSupportedException();
}

// Expression events; ExpressionBuilder gives bodies to every one of these.
void AbstractBuilder::pushFalse()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushTrue()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushIdentifier(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushNumber(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::beginCall(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::endCall(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::addArgument(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushSubscript()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushPostIncrement()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushPreIncrement()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushPostDecrement()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushPreDecrement()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushAssignment(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushUnary(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushBinary(int)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushConditional()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushComma()
{
    throw NotSupportedException();
}

void AbstractBuilder::pushFieldAccess(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::pushDeadlock()
{
    throw NotSupportedException();
}

// System composition: process instances, the process list and properties.
void AbstractBuilder::beginInstance(const char*, const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::endInstance(const char*, const char*, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::addSystemProcess(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::addProperty(int, int)
{
    throw NotSupportedException();
}

void AbstractBuilder::setBeforeUpdate()
{
    throw NotSupportedException();
}

void AbstractBuilder::setAfterUpdate()
{
    throw NotSupportedException();
}

// Priority orderings are refused like any other construct the builder does not build.
void AbstractBuilder::beginPriorityOrder(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::addPrioritySame(const char*)
{
    throw NotSupportedException();
}

void AbstractBuilder::addPriorityLower(const char*)
{
    throw NotSupportedException();
}

} // namespace VEKT
