#ifndef PARSER_TYPE_CHECKER_H
#define PARSER_TYPE_CHECKER_H

#include "parser/checking/ContextVisitor.h"
#include "parser/checking/Interpreter.h"
#include "parser/building/PersistentVariables.h"
#include "parser/checking/RangeAnalyser.h"
#include "parser/parsed/StatementVisitor.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace VEKT {

// Classes of a typed expression, read from the base of its type. Integer:
// int or bool. The clock constraints nest: every invariant is a guard and
// every guard a constraint; integer expressions belong to all three, and
// so does the empty expression. All answer false for an expression without
// a type; all but isInvariant answer false for an empty expression.
bool isInteger(const expression_t& expression);
bool isClock(const expression_t& expression);
bool isDiff(const expression_t& expression);
bool isRecord(const expression_t& expression);
bool isVoid(const expression_t& expression);
bool isInvariant(const expression_t& expression);
bool isGuard(const expression_t& expression);
bool isConstraint(const expression_t& expression);

// The semantic check of a parsed model. Construct it over the system and
// let it visit the system (TimedAutomataSystem::accept); properties are
// checked one by one with checkProperty. Every finding is recorded in the
// error collector at the XPath and position of the offending text; nothing
// is thrown. Checking changes the system: accepted expressions carry their
// final types, constants are bound in the constant valuation to their
// initialisers, and array and record initialisers are replaced by lists in
// declaration order.
//
// A model it accepts can be compiled: besides the typing rules it rejects
// bounds that cannot be evaluated unless they depend on a template
// parameter (and then each instance's arguments must make them evaluate),
// arguments for constant parameters without a value, initialisers that can
// never be evaluated, variables too large to be represented, clock
// constraints whose bound has no computable range or is a constant a zone
// cannot hold (magnitude of at least maxClockBound), integer constants and
// arguments of constant parameters of magnitude above maxConstant (a
// function's local constants too), each also where an instance's arguments
// make it so, more clocks than a zone holds (maxZoneDimension, the
// reference clock "t(0)" included), and statements compilation does not
// support.
class TypeChecker : public ContextVisitor, public StatementVisitor {
public:
    // Constant clock bounds must lie strictly between -maxClockBound and
    // maxClockBound.
    static constexpr int64_t maxClockBound = 1073741823;
    // The integer constants of a compiled model hold values of magnitude
    // at most maxConstant.
    static constexpr int64_t maxConstant = 1073741823;
    // The largest zone dimension: clocks with the reference clock.
    static constexpr int64_t maxZoneDimension = 255;

    // Collects the persistent variables and checks the system's before-
    // and after-update expressions (reported with the empty path). Both
    // pointers must outlive the checker; `errors` may be null.
    TypeChecker(TimedAutomataSystem* system, ErrorCollector* errors);

    // Also checks the types of the template's parameters.
    bool enterTemplate(template_t& templ) override;
    void visitVariable(variable_t& variable) override;
    void visitLocation(location_t& location) override;
    void visitTransition(transition_t& transition) override;
    void visitInstance(instance_t& instance) override;
    void visitFunction(function_t& function) override;
    // Checks the progress measures of the system line, then counts the
    // clocks of the global declarations and of every process.
    void leaveSystem(TimedAutomataSystem* system) override;

    // A state formula or a leads-to property: side effect free and of the
    // constraint class. Reported with the empty path.
    virtual void checkProperty(const expression_t& property);
    // Types one expression; the answer is dropped.
    void checkSingleExpression(const expression_t& expression);

    // Types the tree bottom-up and answers whether it is acceptable; false
    // when a fault was reported at any depth. A rejected node keeps the
    // type it had, and so do all nodes above it.
    bool checkExpression(const expression_t& expression);
    // The type of a two-operand operation whose operands are not both
    // integer, or the empty type when the combination is not allowed.
    type_t typeOfBinaryOperation(const expression_t& left, int32_t op, const expression_t& right) const;
    static bool areEquivalent(const type_t& first, const type_t& second);
    static bool areAssignmentCompatible(const type_t& target, const type_t& value);
    bool isLeftValue(const expression_t& expression) const;
    // Whether the expression denotes one variable that cannot change while
    // the expression lives (what a non-constant reference parameter of a
    // template may be bound to).
    bool isFixedReference(const expression_t& expression) const;
    // Whether the expression writes no persistent variable.
    bool isSideEffectFree(const expression_t& expression) const;

    // Checks a bound or size: integer and reading no persistent variable.
    // Answers whether nothing was reported.
    bool checkIntegerConstant(const expression_t& expression);
    // Checks the expressions inside a declared type.
    void checkType(const type_t& type, bool inRecord);
    // The initialiser normalised for the declared type; throws
    // InitialiserException for a fault that makes it unusable (and reports
    // some faults of record initialisers directly).
    expression_t checkInitialiser(const type_t& type, const expression_t& initialiser);
    void checkFunctionCallArguments(const expression_t& call);
    // Checks an argument `argument` for a parameter of type `parameter`,
    // evaluating sizes and ranges with `interpreter`.
    void checkParameterCompatible(Interpreter& interpreter, const type_t& parameter,
                                  const expression_t& argument);

    // Function bodies; each answers 0.
    int visitEmptyStatement(EmptyStatement* statement) override;
    int visitExprStatement(ExprStatement* statement) override;
    int visitForStatement(ForStatement* statement) override;
    int visitWhileStatement(WhileStatement* statement) override;
    int visitDoWhileStatement(DoWhileStatement* statement) override;
    int visitBlockStatement(BlockStatement* statement) override;
    int visitSwitchStatement(SwitchStatement* statement) override;
    int visitCaseStatement(CaseStatement* statement) override;
    int visitDefaultStatement(DefaultStatement* statement) override;
    int visitIfStatement(IfStatement* statement) override;
    int visitBreakStatement(BreakStatement* statement) override;
    int visitContinueStatement(ContinueStatement* statement) override;
    int visitReturnStatement(ReturnStatement* statement) override;
    void checkStatementExpression(const expression_t& expression);
    void checkConditionExpression(const expression_t& expression);

private:
    // A progress measure and its guard: integer and side effect free.
    void checkProgressMeasure(const progress_t& progress);
    void checkVariableDeclaration(variable_t& variable);
    void checkVariableInitialiser(variable_t& variable);
    void checkComputable(const expression_t& initialiser);
    // Appends to `out` the initialiser, or each element of a list
    // initialiser, of an integer constant of the type (an int with the
    // constant bit, or arrays of them) whose value evaluated with
    // `interpreter` has a magnitude above maxConstant. Parts that do not
    // evaluate are not appended.
    static void collectConstantsOutOfRange(Interpreter& interpreter, const type_t& type,
                                           const expression_t& initialiser, std::vector<expression_t>& out);
    void checkBound(const expression_t& bound, bool constant);
    // The cells of a value of the type, at most Interpreter::maxCells + 1;
    // `size` becomes the first array size met, when it was empty.
    int64_t countCells(const type_t& type, expression_t& size);
    void checkSize(const type_t& type);
    // checkType within one declared type.
    void checkTypeParts(const type_t& type, bool inRecord);
    void checkStatements(BlockStatement* block);
    // A range bound or array size in the type that does not evaluate, or
    // the empty expression.
    // `records` holds the record types already searched, by first field.
    expression_t failingBound(Interpreter& interpreter, const type_t& type,
                              std::map<symbol_t, frame_t>& records);
    void checkInstanceTypes(Interpreter& interpreter, const instance_t& instance);
    // Whether the argument evaluates; reports it when not.
    bool isComputable(Interpreter& interpreter, const expression_t& argument);
    void checkBlockDeclarations(BlockStatement* block);
    // Reports the parts of a function's local constant whose value, with
    // the constants and the function's local constants declared so far,
    // is out of range.
    void checkLocalConstant(const variable_t& local);
    // The same for the open local constants of the template's functions,
    // with an instance's arguments.
    void checkLocalConstants(Interpreter& interpreter, const template_t& templ);
    void checkClockBound(const expression_t& comparison);
    // The number of clocks a variable of the type holds (a clock or an
    // array of them), sizes evaluated with `interpreter` (0 where a size
    // does not evaluate), at most maxZoneDimension + 1.
    static int64_t countClocks(Interpreter& interpreter, const type_t& type);
    // Where to report the clock comparison's bound, evaluated with
    // `interpreter`, when it has a magnitude of maxClockBound or more (its
    // integer term when it has one, else the comparison); the empty
    // expression when it fits or some integer term does not evaluate as
    // compiled code would (a division by zero, a negative shift count).
    static expression_t clockBoundOutOfRange(Interpreter& interpreter, const expression_t& comparison);
    // The clock comparisons in a typed invariant or guard with an integer
    // term that depends on a template parameter.
    void collectParameterisedBounds(const expression_t& expression,
                                    std::vector<expression_t>& comparisons);
    // The integer terms of the clock comparison that depend on a template
    // parameter.
    void collectParameterisedTerms(const expression_t& comparison, std::vector<expression_t>& terms);
    // Reports the parameterised clock bounds of the template that the
    // instance's constants (`fixed`: constants, constant and reference
    // parameters) make out of range, each bound once over all instances.
    void checkParameterisedBoundValues(Interpreter& fixed, const template_t& templ);
    // Whether the expression reads one of `parameters`, also through the
    // bindings of the constants it reads.
    bool dependsOn(const expression_t& expression, const std::set<symbol_t>& parameters) const;
    // dependsOn the template parameters, remembering the answer for each
    // constant whose binding it follows.
    bool dependsOnTemplateParameter(const expression_t& expression);
    bool checkElement(const expression_t& expression);
    bool checkOperation(const expression_t& expression);

    TimedAutomataSystem* system_;
    PersistentVariables persistent_;
    // The parameters of every template.
    std::set<symbol_t> templateParameters_;
    // Evaluates over the system's constant valuation as it is now.
    Interpreter constants_;
    // The ranges over the same valuation.
    RangeAnalyser ranges_;
    // Whether the binding of a constant depends on a template parameter.
    std::map<symbol_t, bool> parameterDependent_;
    // The record types checked within the declared type being checked, and
    // the cells and first array size of every record type counted, by
    // their first field: a type can hold the same record type many times.
    std::map<symbol_t, frame_t> checkedRecords_;
    struct RecordCells {
        frame_t fields;
        int64_t cells;
        expression_t size;
    };
    std::map<symbol_t, RecordCells> countedRecords_;
    // The local variables of the function being checked.
    std::map<symbol_t, variable_t*> locals_;
    // The constants with the local constants of the function being checked
    // bound as well; made at the first local constant.
    std::unique_ptr<Interpreter> functionConstants_;
    // The local constants that did not evaluate at their declaration and
    // were not reported there: an instance's arguments may give them a
    // value.
    std::set<symbol_t> openLocalConstants_;
    // The parameterised clock bounds reported out of range.
    std::set<expression_t> reportedBounds_;
};

} // namespace VEKT

#endif
