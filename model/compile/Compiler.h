#ifndef MODEL_COMPILER_H
#define MODEL_COMPILER_H

#include "base/Handle.h"
#include "model/code/Program.h"
#include "model/code/ProgramExpression.h"
#include "model/code/VariableTable.h"
#include "parser/checking/Interpreter.h"
#include "parser/parsed/StatementVisitor.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/parsed/declarations.h"
#include "parser/parsed/expression.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace VEKT {
class Statement;
}

// Turns parsed expressions and function bodies into byte-code appended to
// a model's one Program. Identifiers are resolved among the Variables of
// the table from the current scope upward; sizes and ranges of local
// declarations are evaluated with the interpreter.
//
// Compiled code for an expression leaves one word on the stack: a value or
// a reference (a table index). Every compile operation expects an
// expression the type checker accepted; what has no code throws Bug
// ("Cannot build expression", "Cannot normalise %s", "Not supported",
// "Not implemented", "Invalid variable type", "Unknown identifier %s"),
// leaving the words emitted so far in the program (they are never run).
class Compiler : public VEKT::StatementVisitor {
public:
    // `interpreter` and `scope` must outlive the compiler.
    Compiler(base::Handle<Program> program, base::Handle<VariableTable> variables,
             VEKT::Interpreter& interpreter, Variable* scope);

    // Appends a word; returns the compiler so that emissions chain.
    Compiler& emit(int32_t word);
    // Appends n zero words and returns the index of the first.
    int reserve(int n);
    // Overwrites the word at `index`.
    void patch(int index, int32_t word);
    // The index the next word will get.
    int getPosition() const;

    Variable* getScope() const { return scope_; }

    // Code that leaves the expression's value or reference; true for a
    // reference.
    bool compile(const VEKT::expression_t& expression);
    // compile, where a reference is expected (a reference stays one).
    void compileReference(const VEKT::expression_t& expression);
    // compile, then LOADVAR when a reference was left.
    void compileValue(const VEKT::expression_t& expression);

    // LINE, the code of compile / compileValue / compileReference, HALT,
    // from the current position.
    base::Handle<ProgramExpression> buildProgram(const VEKT::expression_t& expression);
    base::Handle<ProgramExpression> buildValueProgram(const VEKT::expression_t& expression);
    base::Handle<ProgramExpression> buildReferenceProgram(const VEKT::expression_t& expression);

    // Compiles a user function: its entry (a ConstantVariable holding the
    // code address) is added under the current scope, its parameters and
    // locals under the entry. Every body ends with PUSH 0, RETURN, so a
    // function that falls off its end returns 0.
    void compileFunction(VEKT::function_t& function);

    // The model's initialiser: the initialisation of every variable of
    // `frame` (the global frame, whose processes are entered) and HALT.
    base::Handle<ProgramExpression> buildInitialiser(const VEKT::frame_t& frame);

    // Declares a function local or parameter (and its elements or fields)
    // under `parent`; returns its entry.
    Variable* declareLocal(Variable* parent, const VEKT::type_t& type, const std::string& name,
                           const VEKT::symbol_t& symbol);
    // Code that gives `variable` the value of `expression`; a list
    // initialises the children element by element.
    void initialise(Variable* variable, const VEKT::expression_t& expression);
    // Code that gives `variable` of `type` its default: 0, or the lower
    // bound when 0 is outside the variable's bounds; arrays and records
    // element by element.
    void initialiseDefault(Variable* variable, const VEKT::type_t& type);
    // Code that initialises every variable of `frame`, children of the
    // scope in frame order; the symbols bound in `parameters` are template
    // parameters (value parameters take their arguments).
    void initialiseFrame(const VEKT::frame_t& frame, const VEKT::argument_map_t& parameters);

    int visitEmptyStatement(VEKT::EmptyStatement* statement) override;
    int visitExprStatement(VEKT::ExprStatement* statement) override;
    int visitForStatement(VEKT::ForStatement* statement) override;
    int visitWhileStatement(VEKT::WhileStatement* statement) override;
    int visitDoWhileStatement(VEKT::DoWhileStatement* statement) override;
    int visitBlockStatement(VEKT::BlockStatement* statement) override;
    // Switch, case, default, break and continue have no code: Bug "Not
    // implemented" (the type checker refuses them).
    int visitSwitchStatement(VEKT::SwitchStatement* statement) override;
    int visitCaseStatement(VEKT::CaseStatement* statement) override;
    int visitDefaultStatement(VEKT::DefaultStatement* statement) override;
    int visitIfStatement(VEKT::IfStatement* statement) override;
    int visitBreakStatement(VEKT::BreakStatement* statement) override;
    int visitContinueStatement(VEKT::ContinueStatement* statement) override;
    int visitReturnStatement(VEKT::ReturnStatement* statement) override;

private:
    void line(const VEKT::expression_t& expression);
    void visit(VEKT::Statement* statement);
    Variable* lookup(const VEKT::expression_t& identifier);
    bool compileClockConstraint(const VEKT::expression_t& expression);
    void compileClockGroup(const VEKT::expression_t& i, const VEKT::expression_t& j, bool negated,
                           const VEKT::expression_t& bound, bool strict);
    bool compileConditional(const VEKT::expression_t& expression);
    void compileCall(const VEKT::expression_t& expression);
    void compileArgument(const VEKT::type_t& parameter, const VEKT::expression_t& argument);
    Variable* copyShape(Variable* parent, Variable* model);
    base::Handle<ProgramExpression> finish(int start);

    base::Handle<Program> program_;
    base::Handle<VariableTable> variables_;
    VEKT::Interpreter& interpreter_;
    Variable* scope_;
    // Identifiers already resolved, by scope and symbol: a symbol has one
    // Variable, so a found one stays right (scopes can be wide).
    std::map<std::pair<const Variable*, VEKT::symbol_t>, Variable*> found_;
};

#endif
