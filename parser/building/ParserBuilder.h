#ifndef PARSER_PARSER_BUILDER_H
#define PARSER_PARSER_BUILDER_H

#include "parser/parsed/position.h"

namespace VEKT {

class ErrorCollector;

// What the model readers build through: one operation per grammar action.
// Names are NUL-terminated strings owned by the caller (a builder copies
// what it keeps); counts and flags are ints (flags 0 or 1); kinds are
// expression kinds. Sub-expressions, types and statements travel on the
// builder's own stacks. An operation that finds the model wrong either
// records an error through the error collector and completes, or throws
// TypeException, which the parser records at the current position.
class ParserBuilder {
public:
    virtual ~ParserBuilder() = default;

    virtual void useErrorCollector(ErrorCollector* collector) = 0;
    // Called before every grammar action with the span the rule covers.
    virtual void notePosition(const position_t& position) = 0;

    // Types and declarations.
    virtual bool namesType(const char* name) = 0;
    virtual void pushNamedType(int prefix, const char* name, int rangeCount) = 0;
    virtual void pushRecordType(int prefix, int fieldCount) = 0;
    virtual void addRecordField(const char* name, int dimensions) = 0;
    virtual void endRecordField() = 0;
    virtual void defineTypeName(const char* name, int dimensions) = 0;
    virtual void endTypeDefinition() = 0;
    virtual void addVariableDecl(const char* name, int dimensions, int hasInitialiser) = 0;
    virtual void endVariableDecl() = 0;
    virtual void makeListInitialiser(int elementCount) = 0;
    // `name` is "" for an unnamed element.
    virtual void nameFieldInitialiser(const char* name) = 0;
    virtual void addProgressDecl(int hasGuard) = 0;
    virtual void addParameterDecl(const char* name, int isReference, int dimensions) = 0;
    virtual void endParameterDecl() = 0;

    // Functions and templates.
    virtual void beginFunctionDecl(const char* name, int parameterCount) = 0;
    virtual void endFunctionDecl() = 0;
    virtual void beginTemplate(const char* name, int parameterCount) = 0;
    virtual void endTemplate() = 0;
    virtual void addLocationDecl(const char* name, int hasInvariant) = 0;
    virtual void markCommitted(const char* location) = 0;
    virtual void markUrgent(const char* location) = 0;
    virtual void setInitialLocation(const char* location) = 0;
    virtual void addTransitionDecl(const char* source, const char* target) = 0;
    virtual void setGuard() = 0;
    // `direction`: 0 receive ("?"), 1 send ("!").
    virtual void setSync(int direction) = 0;
    virtual void setAssignment() = 0;

    // Statements.
    virtual void openBlock() = 0;
    virtual void closeBlock() = 0;
    virtual void addEmptyStatement() = 0;
    virtual void openFor() = 0;
    virtual void closeFor() = 0;
    virtual void openWhile() = 0;
    virtual void closeWhile() = 0;
    virtual void openDoWhile() = 0;
    virtual void closeDoWhile() = 0;
    virtual void openIf() = 0;
    virtual void elseBranch() = 0;
    virtual void closeIf(int hasElse) = 0;
    virtual void addBreak() = 0;
    virtual void addContinue() = 0;
    virtual void openSwitch() = 0;
    virtual void closeSwitch() = 0;
    virtual void openCase() = 0;
    virtual void closeCase() = 0;
    virtual void openDefault() = 0;
    virtual void closeDefault() = 0;
    virtual void addExpressionStatement() = 0;
    virtual void addReturn(int hasValue) = 0;

    // Expressions.
    virtual void pushFalse() = 0;
    virtual void pushTrue() = 0;
    virtual void pushIdentifier(const char* name) = 0;
    virtual void pushNumber(int value) = 0;
    virtual void beginCall(const char* function) = 0;
    virtual void endCall(int argumentCount) = 0;
    virtual void addArgument(int argumentIndex) = 0;
    virtual void pushSubscript() = 0;
    virtual void pushPostIncrement() = 0;
    virtual void pushPreIncrement() = 0;
    virtual void pushPostDecrement() = 0;
    virtual void pushPreDecrement() = 0;
    // `kind`: an assignment kind, 40 to 50.
    virtual void pushAssignment(int kind) = 0;
    virtual void pushUnary(int kind) = 0;
    // `kind`: 0 to 13 or 20 to 25.
    virtual void pushBinary(int kind) = 0;
    virtual void pushConditional() = 0;
    virtual void pushComma() = 0;
    virtual void pushFieldAccess(const char* field) = 0;
    virtual void pushDeadlock() = 0;

    // Instantiations and the system line.
    virtual void beginInstance(const char* instance, const char* templateName) = 0;
    virtual void endInstance(const char* instance, const char* templateName,
                             int argumentCount) = 0;
    virtual void addSystemProcess(const char* process) = 0;
    virtual void finishModel() = 0;

    // Properties: called only by the property grammar; `kind` is the
    // expression kind of the quantifier, 64 for leads-to.
    virtual void addQuit() {}
    virtual void addProperty(int /*kind*/, int /*line*/) {}

    virtual void setBeforeUpdate() = 0;
    virtual void setAfterUpdate() = 0;
    virtual void beginPriorityOrder(const char* name) = 0;
    virtual void addPrioritySame(const char* name) = 0;
    virtual void addPriorityLower(const char* name) = 0;
};

} // namespace VEKT

#endif
