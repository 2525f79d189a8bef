/*
 * Checks templates, instances, function bodies and properties. visitInstance evaluates each
 * argument with the system constants plus the instance's bindings and tests it against its
 * parameter with checkParameterCompatible. It then runs checkInstanceTypes, which re-evaluates the
 * template's type bounds, constants, local constants and parameter-dependent clock bounds with
 * those arguments, blaming the first argument a failing bound reads. Errors in a template's own
 * declarations are reported in that template's context through setTemplate and the enter calls,
 * after which the instantiation context is entered again. Function bodies are walked as
 * statements, with locals_ and functionConstants_ holding per-function state.
 */
#include "parser/checking/TypeChecker.h"

#include "parser/checking/InitialiserException.h"
#include "parser/checking/RangeAnalyser.h"
#include "parser/checking/TypeCheckerQueries.h"
#include "parser/parsed/Statement.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The type checker on templates (parameters, locations, edges), instances
// and calls, functions and their statements, and properties.

namespace VEKT {

using namespace type_checking;

namespace {

// 0 urgent, 1 broadcast, 2 plain: a channel may be passed for a parameter
// of the same or a lower rank.
int channelRank(const type_t& type)
{
    if (type.hasPrefix(type_t::URGENT))
        return 0;
    if (type.hasPrefix(type_t::BROADCAST))
        return 1;
    return 2;
}

} // namespace

// Locations, edges, instantiations and calls.

void TypeChecker::visitLocation(location_t& location)
{
    if (location.invariant.empty())
        return;
    // The context is entered first so messages attach to this invariant; class and side-effect
    // errors come only once the expression has typed.
    enterInvariant(location);
    if (!checkExpression(location.invariant))
        return;
    if (!isInvariant(location.invariant))
        addError(location.invariant, "Invalid invariant expression");
    if (!isSideEffectFree(location.invariant))
        addError(location.invariant, "Invariant must be side effect free");
}

void TypeChecker::visitTransition(transition_t& transition)
{
    // The guard is checked even when empty, and an empty guard counts as an invariant, so it
    // passes isGuard.
    enterGuard(transition);
    if (checkExpression(transition.guard)) {
        if (!isGuard(transition.guard))
            addError(transition.guard, "Invalid guard");
        else if (!isSideEffectFree(transition.guard))
            addError(transition.guard, "Guard must be side effect free");
    }

    if (!transition.sync.empty()) {
        enterSynchronisation(transition);
        if (checkExpression(transition.sync)) {
            const expression_t channel = transition.sync[0];
            // Any guard with a non-integer type involves a clock, such as `x > 2`; an integer
            // guard such as `n > 2` does not count.
            const bool clockGuard = !transition.guard.empty() && !isInteger(transition.guard);
            // The else chain reports at most one synchronisation problem per edge.
            if (baseOf(channel) != type_t::channelType()) {
                addError(channel.empty() ? transition.sync : channel, "Channel expected");
            } else if (!isSideEffectFree(transition.sync)) {
                addError(transition.sync, "Synchronisation must be side effect free");
            } else if (channel.getType().hasPrefix(type_t::URGENT) && clockGuard) {
                addError(transition.sync, "Clock guards are not allowed on urgent edges.");
            } else if (channel.getType().hasPrefix(type_t::BROADCAST)
                       && transition.sync.getSyncDirection() == SYNC_RECEIVE && clockGuard) {
                addError(transition.sync, "Clock guards are not allowed on broadcast receivers.");
            }
        }
    }

    enterAssignment(transition);
    const expression_t update = transition.assignment;
    if (checkExpression(update) && !update.empty()) {
        if (!isInteger(update) && !isClock(update) && !isRecord(update) && !isVoid(update))
            addError(update, "Invalid assignment expression");
        // An edge written without update carries the constant 1.
        const bool noUpdate = update.getKind() == kind::CONSTANT && update.getValue() == 1;
        // An update that writes no persistent variable, such as `n + 1`, gets the warning.
        if (!noUpdate && isSideEffectFree(update))
            addWarning(update, "Expression does not have any effect");
    }
}

bool TypeChecker::enterTemplate(template_t& templ)
{
    ContextVisitor::enterTemplate(templ);
    // Compilation sizes the parameters as it sizes variables.
    enterParameters();
    for (int32_t i = 0; !templ.parameters.empty() && i < templ.parameters.getSize(); ++i)
        checkType(templ.parameters[i].getType(), false);
    return true;
}

// Returns the first bound in the type that does not evaluate with the given interpreter, or the
// empty expression. The search covers integer range bounds (lower first), array lengths from the
// outside in, then element types, and record fields in order.
expression_t TypeChecker::failingBound(Interpreter& interpreter, const type_t& type,
                                       std::map<symbol_t, frame_t>& records)
{
    if (type.empty())
        return expression_t();
    const type_t base = type.getBase();
    if (base == type_t::intType() && hasRange(type)) {
        for (const expression_t& bound : {type.getRange().first, type.getRange().second})
            if (!tryEvaluate(interpreter, bound))
                return bound;
    } else if (base == type_t::arrayType()) {
        if (!tryEvaluate(interpreter, type.getArrayLength()))
            return type.getArrayLength();
        return failingBound(interpreter, type.getSub(), records);
    } else if (base == type_t::recordType() && !type.getFields().empty()) {
        const frame_t fields = type.getFields();
        if (fields.getSize() == 0)
            return expression_t();
        // The records map is keyed by the first field symbol, and a frame already entered under
        // that key is not searched again.
        const auto [visited, isNew] = records.emplace(fields[0], fields);
        if (!isNew && visited->second == fields)
            return expression_t();
        for (int32_t i = 0; i < fields.getSize(); ++i) {
            const expression_t bound = failingBound(interpreter, fields[i].getType(), records);
            if (!bound.empty())
                return bound;
        }
    }
    return expression_t();
}

void TypeChecker::checkInstanceTypes(Interpreter& interpreter, const instance_t& instance)
{
    // The types of the template compile with the arguments of the
    // instance: a bound that depends on a parameter must evaluate.
    const template_t& templ = *instance.templ;
    // Types are gathered from the parameters, the template variables, and each function's
    // parameters and locals.
    std::vector<type_t> types;
    for (int32_t i = 0; i < templ.parameters.getSize(); ++i)
        types.push_back(templ.parameters[i].getType());
    for (const variable_t& variable : templ.variables)
        types.push_back(variable.symbol.getType());
    for (const function_t& function : templ.functions) {
        const frame_t parameters = function.symbol.empty() || function.symbol.getType().empty()
            ? frame_t()
            : function.symbol.getType().getParameters();
        for (int32_t i = 0; !parameters.empty() && i < parameters.getSize(); ++i)
            types.push_back(parameters[i].getType());
        for (const variable_t& local : function.variables)
            types.push_back(local.symbol.getType());
    }
    // Each parameter's argument gets at most one message from blame over all checks of this
    // instance.
    std::set<symbol_t> reported;
    // Reports at the argument of the first parameter that `bound` reads.
    auto blame = [&](const expression_t& bound, const char* message) {
        // A bound that reads no bound parameter is not reported at all; when it reads several,
        // only the first in parameter order is blamed. In int[0,N+M] with N declared first, the
        // argument for N gets the error.
        for (int32_t i = 0; i < templ.parameters.getSize(); ++i) {
            const symbol_t parameter = templ.parameters[i];
            const auto binding = instance.arguments.find(parameter);
            if (binding != instance.arguments.end() && dependsOn(bound, {parameter})) {
                if (reported.insert(parameter).second)
                    addError(binding->second, message);
                return;
            }
        }
    };
    for (const type_t& type : types) {
        std::map<symbol_t, frame_t> records;
        const expression_t bound = failingBound(interpreter, type, records);
        // A bound that reads a persistent variable is reported already.
        if (!bound.empty() && !bound.readsAnyOf(persistent_.get()))
            blame(bound, "A type of the template cannot be evaluated with this argument");
    }
    // The template's constants, where they depend on the arguments.
    for (const variable_t& variable : templ.variables) {
        // Only initialisers that depend on a parameter can change with the arguments.
        if (!dependsOnTemplateParameter(variable.initialiser))
            continue;
        std::vector<expression_t> outOfRange;
        collectConstantsOutOfRange(interpreter, variable.symbol.getType(), variable.initialiser, outOfRange);
        for (const expression_t& part : outOfRange)
            blame(part, "A constant of the template is out of range with this argument "
                        "(its magnitude must be below 1073741824)");
    }

    // Retries the local function constants that could not be evaluated without the instance's
    // arguments.
    checkLocalConstants(interpreter, templ);

    std::vector<expression_t> comparisons;
    for (const location_t& location : templ.locations)
        collectParameterisedBounds(location.invariant, comparisons);
    for (const transition_t& transition : templ.transitions)
        collectParameterisedBounds(transition.guard, comparisons);
    if (comparisons.empty())
        return;
    std::vector<expression_t> terms;
    for (const expression_t& comparison : comparisons)
        collectParameterisedTerms(comparison, terms);
    // The analyser sees the interpreter's valuation, which holds the system constants and this
    // instance's arguments, so parameter-dependent terms get ranges.
    RangeAnalyser analyser(std::as_const(interpreter).getValuation());
    for (const expression_t& term : terms) {
        try {
            analyser.getRange(term);
        } catch (const UndefinedRangeException&) {
            blame(term, "Clock bound has no known range with this argument");
        }
    }
    // Values are tested after ranges, with the analyser standing as the interpreter.
    checkParameterisedBoundValues(analyser, templ);
}

// An out-of-range bound is reported once over all instances: reportedBounds_ keeps every reported
// expression, so a later instance with the same result adds nothing.
void TypeChecker::checkParameterisedBoundValues(Interpreter& fixed, const template_t& templ)
{
    // Reported where the bound is written, as a bound without parameters
    // is, in the context of its invariant or guard.
    bool reported = false;
    auto check = [&](const expression_t& constraint, auto enter) {
        std::vector<expression_t> comparisons;
        collectParameterisedBounds(constraint, comparisons);
        for (const expression_t& comparison : comparisons) {
            const expression_t outOfRange = clockBoundOutOfRange(fixed, comparison);
            if (outOfRange.empty() || !reportedBounds_.insert(outOfRange).second)
                continue;
            // setTemplate and the enter call move the message context to the template's invariant
            // or guard.
            setTemplate(&templ);
            enter();
            addError(outOfRange, clockBoundOutOfRangeMessage);
            reported = true;
        }
    };
    for (const location_t& location : templ.locations)
        check(location.invariant, [&] { enterInvariant(location); });
    for (const transition_t& transition : templ.transitions)
        check(transition.guard, [&] { enterGuard(transition); });
    // The instantiation context is restored only when it was left.
    if (reported) {
        setTemplate(nullptr);
        enterInstantiation();
    }
}

bool TypeChecker::isComputable(Interpreter& interpreter, const expression_t& argument)
{
    // cells receives every cell of the value, so arrays and records evaluate as well as scalars;
    // only success is used.
    std::vector<int32_t> cells;
    try {
        interpreter.evaluate(argument, cells);
        return true;
    } catch (const InterpreterException&) {
        addError(argument, "Argument cannot be evaluated");
        return false;
    }
}

void TypeChecker::visitInstance(instance_t& instance)
{
    // The interpreter holds the system constants plus this instance's bindings, and
    // checkInstanceTypes reuses it.
    Interpreter interpreter(system_->getConstantValuation());
    interpreter.addValuation(instance.arguments);
    enterInstantiation();
    // Templates without parameters need no argument checks, and checkInstanceTypes is skipped for
    // them too.
    if (instance.templ == nullptr || instance.templ->parameters.empty())
        return;
    // In parameter order, so that messages come in the order of the text.
    const frame_t& parameters = instance.templ->parameters;
    for (int32_t i = 0; i < parameters.getSize(); ++i) {
        const symbol_t parameter = parameters[i];
        const auto binding = instance.arguments.find(parameter);
        // A parameter without a binding gets no check.
        if (binding == instance.arguments.end())
            continue;
        const expression_t argument = binding->second;
        const type_t type = parameter.getType();
        // An argument that fails typing is not checked further, to avoid follow-on errors.
        if (type.empty() || !checkExpression(argument))
            continue;
        const bool reference = type.hasPrefix(type_t::REFERENCE);
        const bool constant = type.hasPrefix(type_t::CONSTANT);
        // A constant parameter that is not bound to a variable is bound to
        // the argument's value when compiled: it must have one.
        if (!isSideEffectFree(argument)) {
            addError(argument, "Argument must be side effect free");
        } else if (reference && constant && !argument.readsAnyOf(persistent_.get())) {
            if (isComputable(interpreter, argument))
                checkParameterCompatible(interpreter, type, argument);
        } else if (reference ? !isFixedReference(argument) : argument.readsAnyOf(persistent_.get())) {
            addError(argument, "Incompatible argument");
        } else if (reference || !constant || isComputable(interpreter, argument)) {
            checkParameterCompatible(interpreter, type, argument);
            // A constant value parameter is compiled as a constant.
            std::vector<expression_t> outOfRange;
            // Only value parameters are tested for constants out of range, and one message covers
            // all out-of-range parts.
            if (!reference)
                collectConstantsOutOfRange(interpreter, type, argument, outOfRange);
            if (!outOfRange.empty())
                addError(argument, constantOutOfRange);
        }
    }
    checkInstanceTypes(interpreter, instance);
}

void TypeChecker::checkFunctionCallArguments(const expression_t& call)
{
    const type_t callee = call[0].getType();
    const frame_t parameters = callee.getParameters();
    const int32_t expected = parameters.empty() ? 0 : parameters.getSize();
    // call[0] is the callee, so argument j is call[j]. f(int a, int b) called with four arguments
    // reports at the third and fourth.
    const int32_t given = call.getSize() - 1;
    if (given < expected) {
        addError(call, "Too few arguments");
    } else if (given > expected) {
        for (int32_t i = expected + 1; i < call.getSize(); ++i)
            addError(call[i], "Too many arguments");
    } else {
        // Compatibility is checked only when the count matches, against the global constants_.
        for (int32_t i = 0; i < expected; ++i)
            checkParameterCompatible(constants_, parameters[i].getType(), call[i + 1]);
    }
}

void TypeChecker::checkParameterCompatible(Interpreter& interpreter, const type_t& parameter,
                                           const expression_t& argument)
{
    // With no parameter type or no typed argument there is nothing to compare.
    if (parameter.empty() || argument.empty() || argument.getType().empty())
        return;
    const bool reference = parameter.hasPrefix(type_t::REFERENCE);
    const bool constant = parameter.hasPrefix(type_t::CONSTANT);
    bool leftValue = isLeftValue(argument);
    type_t p = parameter;
    type_t t = argument.getType();

    // A non-constant reference needs a left value; a constant reference may bind to any value.
    if (reference && !constant && !leftValue) {
        addError(argument, "Reference parameter requires left value argument");
        return;
    }
    if (!reference) {
        // Value parameters convert between int and bool. A bool argument is tested as a value
        // against the range [0,1], an int argument for a bool parameter is taken as bool, and
        // neither counts as a left value afterwards.
        if (p.getBase() == type_t::intType() && t.getBase() == type_t::boolType()) {
            const position_t at = argument.getPosition();
            t = type_t::makeInteger(expression_t::makeConstant(at, 0), expression_t::makeConstant(at, 1));
            leftValue = false;
        } else if (p.getBase() == type_t::boolType() && t.getBase() == type_t::intType()) {
            t = type_t::boolType();
            leftValue = false;
        }
    }
    // Array dimensions are matched one by one; sizes are compared only when both evaluate, so a
    // size that cannot be evaluated is not reported here.
    while (p.getBase() == type_t::arrayType()) {
        if (t.empty() || t.getBase() != type_t::arrayType()) {
            addError(argument, "Incompatible argument to array parameter");
            return;
        }
        const std::optional<int32_t> ps = tryEvaluate(interpreter, p.getArrayLength());
        const std::optional<int32_t> ts = ps ? tryEvaluate(interpreter, t.getArrayLength()) : std::nullopt;
        if (ps && ts && *ps != *ts)
            addError(argument, "Parameter array size does not match argument array size");
        p = p.getSub();
        t = t.getSub();
        if (p.empty() || t.empty())
            return;
    }
    if (t.getBase() != p.getBase()) {
        addError(argument, "Incompatible argument");
        return;
    }

    const type_t base = p.getBase();
    if (base == type_t::channelType()) {
        // The argument's rank must be at least the parameter's. A plain channel (2) may be passed
        // for an urgent parameter (0), but an urgent channel for a plain parameter fails.
        if (channelRank(t) < channelRank(p))
            addError(argument, "Incompatible channel type");
    } else if (base == type_t::recordType()) {
        if (t.getFields() != p.getFields())
            addError(argument, "Argument has incompatible type");
    } else if (base == type_t::intType() && hasRange(p)) {
        try {
            const range_t formal = interpreter.evaluateRange(p.getRange());
            // An argument that is no left value is evaluated, and the join of its cells must lie
            // in the formal range: 12 fails for int[0,10].
            if (!leftValue) {
                std::vector<int32_t> cells;
                interpreter.evaluate(argument, cells);
                range_t actual;
                for (int32_t cell : cells)
                    actual = actual.join(range_t(cell));
                if (!formal.contains(actual))
                    addError(argument, "Range of argument is outside of the range of the formal parameter");
                return;
            }
            const range_t actual = interpreter.evaluateRange(t.getRange());
            // For left values the declared ranges are compared. A non-constant reference needs
            // equal ranges, a constant reference needs containment, and a value parameter needs
            // only overlap: an int[0,20] variable passes for an int[0,10] value parameter, while
            // int[11,20] fails.
            if (reference && !constant && actual != formal) {
                addError(argument, "Range of argument does not match range of formal parameter");
                return;
            }
            if (reference && constant && !formal.contains(actual)) {
                addError(argument, "Range of argument is outside of the range of the formal parameter");
                return;
            }
            if (actual.intersect(formal).isEmpty())
                addError(argument, "Range of argument is outside of the range of the formal parameter");
        } catch (const InterpreterException&) {
            // When a range does not evaluate, references fall back to comparing range expressions,
            // and value parameters are not reported.
            if (reference && !sameRangeExpressions(p, t))
                addError(argument, "Range of argument does not match range of formal parameter");
        }
    }
}

// Functions and statements.

void TypeChecker::visitFunction(function_t& function)
{
    enterDeclaration();
    // locals_ lets checkBlockDeclarations find a frame symbol's variable. It and
    // functionConstants_ are cleared before and after the body, so nothing carries over between
    // functions.
    locals_.clear();
    functionConstants_.reset();
    for (variable_t& local : function.variables)
        locals_[local.symbol] = &local;
    if (function.body != nullptr)
        function.body->accept(this);
    locals_.clear();
    functionConstants_.reset();
}

void TypeChecker::checkLocalConstant(const variable_t& local)
{
    // The interpreter is made at a function's first constant from the global constant valuation,
    // and binding each constant lets later initialisers read it.
    if (!functionConstants_)
        functionConstants_ = std::make_unique<Interpreter>(std::as_const(constants_).getValuation());
    functionConstants_->bind(local.symbol, local.initialiser);
    std::vector<expression_t> outOfRange;
    collectConstantsOutOfRange(*functionConstants_, local.symbol.getType(), local.initialiser, outOfRange);
    for (const expression_t& part : outOfRange)
        addError(part, constantOutOfRange);
    std::vector<int32_t> cells;
    // A constant that does not evaluate here and had no part out of range goes into
    // openLocalConstants_, for checkLocalConstants to retry with each instance's arguments.
    try {
        functionConstants_->evaluate(local.initialiser, cells);
    } catch (const InterpreterException&) {
        if (outOfRange.empty())
            openLocalConstants_.insert(local.symbol);
    }
}

void TypeChecker::checkLocalConstants(Interpreter& interpreter, const template_t& templ)
{
    bool open = false;
    for (const function_t& function : templ.functions)
        for (const variable_t& local : function.variables)
            open = open || openLocalConstants_.count(local.symbol) != 0;
    // Nothing to do unless one of this template's functions has an open constant.
    if (!open)
        return;
    // All constant locals are bound first, so an open constant that reads another constant can
    // evaluate.
    for (const function_t& function : templ.functions)
        for (const variable_t& local : function.variables)
            if (local.symbol.getType().hasPrefix(type_t::CONSTANT) && !local.initialiser.empty())
                interpreter.bind(local.symbol, local.initialiser);
    // Reported once, at the declaration, for the first instance that
    // makes a part out of range.
    std::vector<expression_t> outOfRange;
    for (const function_t& function : templ.functions) {
        for (const variable_t& local : function.variables) {
            if (openLocalConstants_.count(local.symbol) == 0)
                continue;
            const size_t before = outOfRange.size();
            collectConstantsOutOfRange(interpreter, local.symbol.getType(), local.initialiser, outOfRange);
            // A constant with a reported part is closed, so later instances do not report it
            // again.
            if (outOfRange.size() > before)
                openLocalConstants_.erase(local.symbol);
        }
    }
    if (outOfRange.empty())
        return;
    setTemplate(&templ);
    enterDeclaration();
    for (const expression_t& part : outOfRange)
        addError(part, constantOutOfRange);
    setTemplate(nullptr);
    enterInstantiation();
}

void TypeChecker::checkStatementExpression(const expression_t& expression)
{
    // Function statements accept integer, clock, record and void expressions; an absent one, as in
    // `for (;;)`, passes.
    if (!expression.empty() && !isInteger(expression) && !isClock(expression)
        && !isRecord(expression) && !isVoid(expression))
        addError(expression, "Invalid expression in function");
}

void TypeChecker::checkConditionExpression(const expression_t& expression)
{
    // Conditions must be integer (bool included), so clock comparisons are refused.
    if (!expression.empty() && !isInteger(expression))
        addError(expression, "Boolean expected here");
}

int TypeChecker::visitEmptyStatement(EmptyStatement*)
{
    return 0;
}

int TypeChecker::visitExprStatement(ExprStatement* statement)
{
    if (checkExpression(statement->expr))
        checkStatementExpression(statement->expr);
    return 0;
}

int TypeChecker::visitForStatement(ForStatement* statement)
{
    if (checkExpression(statement->init))
        checkStatementExpression(statement->init);
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (checkExpression(statement->step))
        checkStatementExpression(statement->step);
    if (statement->stat != nullptr)
        statement->stat->accept(this);
    return 0;
}

int TypeChecker::visitWhileStatement(WhileStatement* statement)
{
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (statement->stat != nullptr)
        statement->stat->accept(this);
    return 0;
}

int TypeChecker::visitDoWhileStatement(DoWhileStatement* statement)
{
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (statement->stat != nullptr)
        statement->stat->accept(this);
    return 0;
}

void TypeChecker::checkBlockDeclarations(BlockStatement* block)
{
    if (block->frame.empty())
        return;
    for (int32_t i = 0; i < block->frame.getSize(); ++i) {
        const symbol_t symbol = block->frame[i];
        // Every frame symbol's type is checked, but only symbols found in locals_ get size,
        // initialiser and constant checks.
        checkType(symbol.getType(), false);
        const auto local = locals_.find(symbol);
        if (local == locals_.end())
            continue;
        variable_t& variable = *local->second;
        const type_t type = symbol.getType();
        checkSize(type);
        if (variable.initialiser.empty())
            continue;
        const bool typed = checkExpression(variable.initialiser);
        try {
            // checkInitialiser may return a new initialiser, which is stored back. On
            // InitialiserException the constant check is skipped.
            variable.initialiser = checkInitialiser(type, variable.initialiser);
        } catch (const InitialiserException& fault) {
            addError(fault.getExpression(), fault.what());
            continue;
        }
        // Only a typed initialiser of a constant is evaluated. Declarations go in order, so each
        // constant is bound before later ones read it.
        if (typed && type.hasPrefix(type_t::CONSTANT))
            checkLocalConstant(variable);
    }
}

int TypeChecker::visitBlockStatement(BlockStatement* statement)
{
    // Declarations are checked before statements, so statements see checked initialisers.
    checkBlockDeclarations(statement);
    checkStatements(statement);
    return 0;
}

void TypeChecker::checkStatements(BlockStatement* block)
{
    for (Statement* inner : *block)
        if (inner != nullptr)
            inner->accept(this);
}

// The body of a switch, case or default shares the enclosing scope, whose
// declarations are checked already: only its statements are visited.

int TypeChecker::visitSwitchStatement(SwitchStatement* statement)
{
    // The switch is still typed and its body visited, so other errors inside it are reported.
    checkExpression(statement->expr);
    // Compilation has no code for switch statements.
    addError(statement->expr, "Switch statements are not supported");
    checkStatements(statement);
    return 0;
}

int TypeChecker::visitCaseStatement(CaseStatement* statement)
{
    checkExpression(statement->expr);
    checkStatements(statement);
    return 0;
}

int TypeChecker::visitDefaultStatement(DefaultStatement* statement)
{
    checkStatements(statement);
    return 0;
}

int TypeChecker::visitIfStatement(IfStatement* statement)
{
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (statement->trueCase != nullptr)
        statement->trueCase->accept(this);
    if (statement->falseCase != nullptr)
        statement->falseCase->accept(this);
    return 0;
}

// Break and continue are refused by the builder.

int TypeChecker::visitBreakStatement(BreakStatement*)
{
    return 0;
}

int TypeChecker::visitContinueStatement(ContinueStatement*)
{
    return 0;
}

int TypeChecker::visitReturnStatement(ReturnStatement* statement)
{
    checkExpression(statement->value);
    return 0;
}

// Properties.

namespace {

// Whether the expression writes a process or one of its locations, which
// are no variables and so not among the persistent ones.
bool writesProcessOrLocation(const expression_t& expression)
{
    std::set<symbol_t> written;
    expression.collectWrites(written);
    for (const symbol_t& symbol : written) {
        const type_t type = symbol.getType();
        if (!type.empty()
            && (type.getBase() == type_t::processType() || type.getBase() == type_t::locationType()))
            return true;
    }
    return false;
}

} // namespace

void TypeChecker::checkProperty(const expression_t& property)
{
    // The context is cleared so messages are not tied to any template or declaration.
    clearContext();
    if (!checkExpression(property))
        return;
    if (!isSideEffectFree(property) || writesProcessOrLocation(property))
        addError(property, "Property must be side effect free");
    // In a leads-to property each side must be a constraint on its own; any other property must be
    // one as a whole.
    const bool constraint = !property.empty() && property.getKind() == kind::LEADS_TO
        ? isConstraint(property[0]) && isConstraint(property[1])
        : isConstraint(property);
    if (!constraint)
        addError(property, "Property must be a constraint");
}

} // namespace VEKT
