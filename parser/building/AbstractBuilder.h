/*
 * Declares NotSupportedException and AbstractBuilder, a base a builder can derive from so that it
 * overrides only the ParserBuilder events it builds. The two protected fields are the state its
 * subclasses share: the collector that errors go to, and the span of the current grammar rule.
 * They are set through useErrorCollector and notePosition.
 */
#ifndef PARSER_ABSTRACT_BUILDER_H
#define PARSER_ABSTRACT_BUILDER_H

#include "parser/building/ParserBuilder.h"

#include <exception>

namespace VEKT {

// A reader asked a builder for something it does not build (a template
// declaration while parsing a single expression, for instance).
class NotSupportedException : public std::exception {
public:
    // Declared noexcept, as overriding std::exception::what requires.
    const char* what() const noexcept override;
};

// The defaults between ParserBuilder and the builders: the error collector
// and the position are stored, namesType and namesLocation answer false,
// finishModel and addQuit do nothing, and every other operation throws
// NotSupportedException.
class AbstractBuilder : public ParserBuilder {
public:
    // Only stores the pointer; errorHandler stays null until this is called.
    void useErrorCollector(ErrorCollector* collector) override;
    // Copies the span so that nodes made by later events are stamped with it.
    void notePosition(const position_t& position) override;
    // False in this class; override it where a symbol table can answer.
    bool namesType(const char* name) override;
    // Whether `name` is a location of the current template.
    virtual bool namesLocation(const char* name);
    // Does nothing, so ending the model never throws here.
    void finishModel() override;

    // From here on each event throws unless overridden. A subclass that overrides one half of a
    // pair, such as beginTemplate, must also override the other half, endTemplate, or the second
    // event still throws.
    void pushNamedType(int prefix, const char* name, int rangeCount) override;
    void pushRecordType(int prefix, int fieldCount) override;
    void addRecordField(const char* name, int dimensions) override;
    void endRecordField() override;
    void defineTypeName(const char* name, int dimensions) override;
    void endTypeDefinition() override;
    void addVariableDecl(const char* name, int dimensions, int hasInitialiser) override;
    void endVariableDecl() override;
    void makeListInitialiser(int elementCount) override;
    void nameFieldInitialiser(const char* name) override;
    void addProgressDecl(int hasGuard) override;
    void addParameterDecl(const char* name, int isReference, int dimensions) override;
    void endParameterDecl() override;
    void beginFunctionDecl(const char* name, int parameterCount) override;
    void endFunctionDecl() override;
    void beginTemplate(const char* name, int parameterCount) override;
    void endTemplate() override;
    void addLocationDecl(const char* name, int hasInvariant) override;
    void markCommitted(const char* location) override;
    void markUrgent(const char* location) override;
    void setInitialLocation(const char* location) override;
    void addTransitionDecl(const char* source, const char* target) override;
    void setGuard() override;
    void setSync(int direction) override;
    void setAssignment() override;
    void openBlock() override;
    void closeBlock() override;
    void addEmptyStatement() override;
    void openFor() override;
    void closeFor() override;
    void openWhile() override;
    void closeWhile() override;
    void openDoWhile() override;
    void closeDoWhile() override;
    void openIf() override;
    void elseBranch() override;
    void closeIf(int hasElse) override;
    void addBreak() override;
    void addContinue() override;
    void openSwitch() override;
    void closeSwitch() override;
    void openCase() override;
    void closeCase() override;
    void openDefault() override;
    void closeDefault() override;
    void addExpressionStatement() override;
    void addReturn(int hasValue) override;
    // Expression events, the ones ExpressionBuilder overrides.
    void pushFalse() override;
    void pushTrue() override;
    void pushIdentifier(const char* name) override;
    void pushNumber(int value) override;
    void beginCall(const char* function) override;
    void endCall(int argumentCount) override;
    void addArgument(int argumentIndex) override;
    void pushSubscript() override;
    void pushPostIncrement() override;
    void pushPreIncrement() override;
    void pushPostDecrement() override;
    void pushPreDecrement() override;
    void pushAssignment(int kind) override;
    void pushUnary(int kind) override;
    void pushBinary(int kind) override;
    void pushConditional() override;
    void pushComma() override;
    void pushFieldAccess(const char* field) override;
    void pushDeadlock() override;
    // System declaration and property events.
    void beginInstance(const char* instance, const char* templateName) override;
    void endInstance(const char* instance, const char* templateName, int argumentCount) override;
    void addSystemProcess(const char* process) override;
    void addProperty(int kind, int line) override;
    void setBeforeUpdate() override;
    void setAfterUpdate() override;
    // Priority ordering events.
    void beginPriorityOrder(const char* name) override;
    void addPrioritySame(const char* name) override;
    void addPriorityLower(const char* name) override;

protected:
    // Not owned; none until useErrorCollector.
    ErrorCollector* errorHandler = nullptr;
    // The span of the grammar rule of the current action.
    position_t position;
};

} // namespace VEKT

#endif
