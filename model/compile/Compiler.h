#ifndef MODEL_COMPILER_H
#define MODEL_COMPILER_H

#include "base/Handle.h"
#include "model/code/Program.h"
#include "model/code/ProgramExpression.h"
#include "model/code/VariableTable.h"
#include "model/system/InitialiserSites.h"
#include "parser/checking/Interpreter.h"
#include "parser/parsed/StatementVisitor.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/parsed/declarations.h"
#include "parser/parsed/expression.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // reference. Records compare leaf by leaf, a call of a function that
    // returns a record leaves a reference to its call site's copy of the
    // result, and a bool value parameter takes its argument as 0 or 1.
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
    // locals under the entry. A bool function returns 0 or 1. A function
    // returning a record returns the index of its result variable (the
    // entry's last child, without symbol), into which `return` copies the
    // value (a plain value returned there leaves it as it was); each call
    // copies it on into storage of its own call site. Every body ends
    // with a return of 0 (of the result for a record), so a function that
    // falls off its end returns that.
    void compileFunction(VEKT::function_t& function);

    // The model's initialiser: the initialisation of every variable of
    // `frame` (the global frame, whose processes are entered) and HALT.
    // Records in `sites` (when not null) where its parts begin and come
    // from.
    base::Handle<ProgramExpression> buildInitialiser(const VEKT::frame_t& frame,
                                                     InitialiserSites* sites = nullptr);

    // Declares a function local or parameter (and its elements or fields)
    // under `parent`; returns its entry.
    Variable* declareLocal(Variable* parent, const VEKT::type_t& type, const std::string& name,
                           const VEKT::symbol_t& symbol);
    // Code that gives `variable` of `type` the value of `expression`; a
    // list initialises the children element by element, and a bool takes
    // 0 or 1 as an assignment gives it.
    void initialise(Variable* variable, const VEKT::type_t& type, const VEKT::expression_t& expression);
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
    // Notes that an initialiser part from `origin` (an initialiser of the
    // current template's declarations, or an argument of the
    // instantiation) begins here.
    void noteInitialiserPart(const VEKT::expression_t& origin, bool argument);
    void visit(VEKT::Statement* statement);
    Variable* lookup(const VEKT::expression_t& identifier);
    bool compileClockConstraint(const VEKT::expression_t& expression);
    void compileClockGroup(const VEKT::expression_t& i, const VEKT::expression_t& j, bool negated,
                           const VEKT::expression_t& bound, bool strict);
    bool compileConditional(const VEKT::expression_t& expression);
    bool compileCall(const VEKT::expression_t& expression);
    void compileArgument(const VEKT::type_t& parameter, const VEKT::expression_t& argument);
    bool compileRecordComparison(const VEKT::expression_t& comparison);
    void compareLeaves(const VEKT::type_t& type, Variable* shape, std::vector<int32_t>& path,
                       Variable* const sides[2], bool& first);
    Variable* shapeOf(const VEKT::expression_t& expression);
    Variable* copyShape(Variable* parent, Variable* model);
    base::Handle<ProgramExpression> finish(int start);

    base::Handle<Program> program_;
    base::Handle<VariableTable> variables_;
    VEKT::Interpreter& interpreter_;
    Variable* scope_;
    // The function whose body is compiled: its return type, and the
    // variable a record result is returned in (null for other types).
    struct Function {
        VEKT::type_t returned;
        Variable* result = nullptr;
    };
    Function function_;
    // Identifiers already resolved, by scope and symbol: a symbol has one
    // Variable, so a found one stays right (scopes can be wide).
    std::map<std::pair<const Variable*, VEKT::symbol_t>, Variable*> found_;
    // While the initialiser is built: where its parts are recorded (null:
    // nowhere) and the template whose process is initialised (null: the
    // global declarations).
    InitialiserSites* sites_ = nullptr;
    const VEKT::template_t* template_ = nullptr;
};

#endif
