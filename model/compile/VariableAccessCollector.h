#ifndef MODEL_VARIABLE_ACCESS_COLLECTOR_H
#define MODEL_VARIABLE_ACCESS_COLLECTOR_H

#include "model/code/Variable.h"
#include "parser/checking/Interpreter.h"
#include "parser/checking/RangeAnalyser.h"
#include "parser/parsed/expression.h"

#include <map>

// Which Variables a parsed expression may denote, reads or is sure to
// write, found statically in the variable tree under a scope. Index
// expressions are bounded by range analysis over the interpreter's
// valuation; nothing is evaluated on a state.
//
// An identifier bound in the valuation to an expression (a constant, or a
// reference parameter of the process bound to its argument) stands for that
// expression; any other identifier is the Variable found from the scope
// upward (a value parameter is a variable of its process). An expression
// whose index range cannot be given counts as possibly any element.
class VariableAccessCollector {
public:
    // Both must outlive the collector; the valuation must not change while
    // the collector is used.
    VariableAccessCollector(VEKT::Interpreter& interpreter, Variable* scope);

    // The one Variable the lvalue denotes when it is fixed statically,
    // else null.
    Variable* resolve(const VEKT::expression_t& expression);
    // Adds every Variable the lvalue may denote.
    void collectReads(const VEKT::expression_t& expression, VariableSet& variables);
    // Adds every Variable that evaluating the expression reads, each with
    // all its sub-variables.
    void collectUpdateReads(const VEKT::expression_t& expression, VariableSet& variables);
    // Adds every Variable that evaluating the expression is sure to write
    // (with its sub-variables when it is assigned as a whole). Writes made
    // inside called functions are not seen.
    void collectWrites(const VEKT::expression_t& expression, VariableSet& variables);

    // Adds the variable and, recursively, all its children.
    static void addWithChildren(Variable* variable, VariableSet& variables);
    // addWithChildren for every member of `from`.
    static void addChildren(const VariableSet& from, VariableSet& to);

private:
    // The expression an identifier stands for, or empty when it names a
    // variable of the tree.
    const VEKT::expression_t* binding(const VEKT::expression_t& identifier) const;
    Variable* find(const VEKT::expression_t& identifier);
    // The argument a reference parameter named through its process (P.r)
    // is bound to, or null.
    static const VEKT::expression_t* argumentOf(const VEKT::expression_t& field);
    void denote(const VEKT::expression_t& expression, VariableSet& variables);

    VEKT::Interpreter& interpreter_;
    VEKT::RangeAnalyser ranges_;
    Variable* scope_;
    // Identifiers already found (a symbol has one Variable).
    std::map<VEKT::symbol_t, Variable*> found_;
};

#endif
