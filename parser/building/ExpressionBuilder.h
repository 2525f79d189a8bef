#ifndef PARSER_EXPRESSION_BUILDER_H
#define PARSER_EXPRESSION_BUILDER_H

#include "base/FormattedError.h"
#include "parser/building/AbstractBuilder.h"
#include "parser/building/FragmentStack.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/symbols.h"

#include <cstdint>
#include <vector>

namespace VEKT {

class TimedAutomataSystem;

// The deepest expression a builder makes (see expression_t::getDepth): far
// beyond any real model, and shallow enough for every recursive walk of a
// tree (printing, checking, evaluation, compilation) to stay well within
// the stack.
constexpr int32_t MAX_EXPRESSION_DEPTH = 1000;

// Builds expression trees from the expression actions of the grammar,
// resolving names in the current frame of a parsed system. Every node it
// makes carries the position last given to notePosition. Finished
// sub-expressions stay on the fragment stack, where the caller (or a
// derived builder) takes them from.
//
// Faults: an unknown or unusable identifier throws TypeException after the
// stack has been given one fragment in its place; a bad field access is
// recorded through the error collector. An expression nested deeper than
// MAX_EXPRESSION_DEPTH throws TypeException "Expression nested too deeply"
// once: a stand-in takes its place on the stack, and whatever is built on
// the stand-in is the stand-in again, without another message. Operands
// missing after a syntax error read as the constant 0; nothing is ever
// taken from below the bottom of the stack.
class ExpressionBuilder : public AbstractBuilder {
public:
    // Names are resolved in the global frame of `system`, which must
    // outlive the builder.
    explicit ExpressionBuilder(TimedAutomataSystem* system);

    FragmentStack& getExpressions() { return fragments; }
    // A constant at the current position.
    expression_t makeConstant(int32_t value) const;
    virtual bool buildsProperties();

    bool namesType(const char* name) override;
    // True for a location not yet marked urgent or committed.
    bool namesLocation(const char* name) override;

    void pushFalse() override;
    void pushTrue() override;
    void pushIdentifier(const char* name) override;
    void pushNumber(int value) override;
    void beginCall(const char* function) override;
    // The call takes every fragment pushed since its beginCall, whatever
    // `argumentCount` says, so a broken argument list never consumes
    // fragments that belong to an enclosing expression.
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

protected:
    // Looks `name` up in the current frame and its parents.
    bool resolve(const char* name, symbol_t& symbol) const;
    // Removes the top `count` fragments and returns them deepest first;
    // those the stack does not hold are the constant 0.
    std::vector<expression_t> takeOperands(int32_t count);
    // Records an error through the collector (when one is set), at the
    // position the collector holds: the reader sets it with the builder's.
    void reportError(const char* format, ...) BASE_PRINTF_FORMAT(2, 3);
    // Pushes `node`, made of `operands` taken from the stack; always pushes
    // exactly one fragment. A node deeper than MAX_EXPRESSION_DEPTH is
    // replaced by the stand-in and TypeException is thrown; when an operand
    // is the stand-in, the stand-in is pushed and nothing is thrown.
    void pushBuilt(const expression_t& node, const std::vector<expression_t>& operands);
    // Whether `fragment` stands in for a refused expression.
    bool isStandIn(const expression_t& fragment) const;

    FragmentStack fragments;
    // Not owned.
    TimedAutomataSystem* system;
    // Where names are resolved.
    frame_t currentFrame;

private:
    void replaceTopByUnary(int32_t unaryKind, bool typedLikeOperand);

    // Stack positions of the callee identifiers of the calls begun and not
    // yet ended, innermost last.
    std::vector<int32_t> openCalls;
    // What stands in for refused expressions: the constant 0, made at the
    // first refusal.
    expression_t standIn;
};

} // namespace VEKT

#endif
