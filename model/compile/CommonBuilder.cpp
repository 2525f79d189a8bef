/*
 * Turns the parsed, type-checked system into the engine's System, VariableTable and Program. build
 * walks the global frame from the root Variable. buildProcess handles each process symbol it finds
 * there with its own interpreter and compiler; the process frame yields locations, variables and
 * functions, and buildTransitions then compiles the edges. declareVariable reserves rows in the
 * clock, channel and variable tables and mirrors them as Variables. resolveVariable finds which
 * Variable a reference argument or synchronisation names. Guards and invariants are compiled both
 * as value code and, for their clock part, as TCTL expressions.
 */
#include "model/compile/CommonBuilder.h"

#include "base/Exceptions.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/compile/ConstantCache.h"
#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "model/property/TCTLExpressions.h"
#include "model/system/Transition.h"
#include "model/compile/VariableAccessCollector.h"
#include "model/tables/VariableInfo.h"

#include <climits>

using VEKT::expression_t;
using VEKT::frame_t;
using VEKT::symbol_t;
using VEKT::type_t;
namespace kind = VEKT::kind;

namespace {

std::string textOf(const expression_t& expression) { return expression.toString(true); }

// The bounds of an integer or boolean variable of that type, the upper
// raised to the lower when below it.
VEKT::range_t rangeOf(VEKT::Interpreter& interpreter, const type_t& type)
{
    // Anything other than int here is bool, with range 0 to 1; for int[5,2] the upper bound is
    // raised and the range becomes [5,5].
    if (type.getBase() != type_t::intType())
        return VEKT::range_t(0, 1);
    VEKT::range_t range = interpreter.evaluateRange(type.getRange());
    if (range.upper < range.lower)
        range.upper = range.lower;
    return range;
}

} // namespace

CommonBuilder::CommonBuilder(VEKT::TimedAutomataSystem* system)
    : parsed_(system), variables_(new VariableTable)
{
    // Added first into the empty table, the root gets index 0 and is the scope of every global;
    // its symbol is empty and its value 0.
    root_ = variables_->addConstant(nullptr, symbol_t(), 0);
}

CommonBuilder::~CommonBuilder()
{
    // The handles are cleared before the cached Constants are dropped, so that Constants reached
    // only through them count as unused.
    program_ = nullptr;
    variables_ = nullptr;
    system_ = nullptr;
    dropUnusedConstants();
}

base::Handle<System> CommonBuilder::build()
{
    // The location count summed over all processes sizes the System's location storage up front.
    int locations = 0;
    for (const VEKT::process_t& process : parsed_->getProcesses())
        locations += int(process.templ->locations.size());
    system_ = new System(int(parsed_->getProcesses().size()), locations);
    program_ = new Program(variables_);

    VEKT::Interpreter interpreter(parsed_->getConstantValuation());
    Compiler compiler(program_, variables_, interpreter, root_);
    const frame_t& globals = parsed_->getGlobals().frame;
    // The global frame includes the process symbols, so this call builds every process too; the
    // clock count is read only afterwards, when ClockInfo holds all clocks.
    buildFrame(root_, VEKT::argument_map_t(), interpreter, compiler, nullptr, "", globals);
    clockCount_ = ClockInfo::size();
    if (clockCount_ > maxDimension)
        throw RuntimeError("Cannot handle systems with more than 254 clocks");
    buildProgressMeasures(compiler);
    // The initialiser and the before-update and after-update code come last, after every variable
    // they may name exists.
    system_->setInitialiser(compiler.buildInitialiser(globals, &system_->getInitialiserSites()));
    if (!parsed_->getBeforeUpdate().empty())
        system_->addBeforeUpdate(compiler.buildProgram(parsed_->getBeforeUpdate()));
    if (!parsed_->getAfterUpdate().empty())
        system_->addAfterUpdate(compiler.buildProgram(parsed_->getAfterUpdate()));
    return system_;
}

ExpressionHandle CommonBuilder::buildExpression(Compiler& compiler, const expression_t& expression)
{
    if (expression.getKind() == kind::CONSTANT)
        return getConstant(expression.getValue());
    return compiler.buildValueProgram(expression);
}

void CommonBuilder::buildFrame(Variable* scope, const VEKT::argument_map_t& parameters,
                               VEKT::Interpreter& interpreter, Compiler& compiler, Process* process,
                               const std::string& prefix, const frame_t& frame)
{
    for (int32_t k = 0; k < frame.getSize(); ++k) {
        const symbol_t symbol = frame[k];
        const type_t type = symbol.getType();
        const type_t base = type.empty() ? type_t() : type.getBase();
        if (base == type_t::processType()) {
            buildProcess(scope, *static_cast<const VEKT::process_t*>(symbol.getUserData()));
        } else if (base == type_t::locationType()) {
            buildLocation(scope, interpreter, compiler, process,
                          *static_cast<const VEKT::location_t*>(symbol.getUserData()));
        } else if (base == type_t::functionType()) {
            compiler.compileFunction(*static_cast<VEKT::function_t*>(symbol.getUserData()));
        } else if (base == type_t::intType() || base == type_t::boolType() || base == type_t::arrayType()
                   || base == type_t::clockType() || base == type_t::channelType()
                   || base == type_t::recordType()) {
            const auto argument = parameters.find(symbol);
            // A reference parameter with an argument becomes an alias: a Constant whose value is
            // the table index of the argument's Variable. When the argument names no Variable, its
            // value is evaluated into a new unparented Constant, and the alias points at that.
            if (argument != parameters.end() && type.hasPrefix(type_t::REFERENCE)) {
                Variable* target = resolveVariable(scope, interpreter, argument->second);
                if (!target)
                    target = variables_->addConstant(nullptr, symbol_t(), interpreter.evaluate(argument->second));
                variables_->addConstant(scope, symbol, target->getTableIndex());
            } else {
                // Non-reference parameters and plain declarations get storage of their own, named
                // with the process prefix, for example "P.x".
                declareVariable(scope, interpreter, prefix + symbol.getName(), type, symbol);
            }
        } else {
            // Any other symbol gets a Constant entry of 0 under the scope.
            variables_->addConstant(scope, symbol, 0);
        }
    }
}

Variable* CommonBuilder::declareVariable(Variable* parent, VEKT::Interpreter& interpreter, const std::string& name,
                                         const type_t& type, const symbol_t& symbol)
{
    const type_t base = type.getBase();
    if (base == type_t::arrayType()) {
        const int32_t size = interpreter.evaluate(type.getArrayLength());
        // The array entry is a Constant 0 whose children are its elements, which resolveVariable
        // reaches by evaluated index.
        Variable* entry = variables_->addConstant(parent, symbol, 0);
        // Integer and boolean cells are laid out as one run of rows and
        // one block of Variables: nothing is kept per cell but its row
        // and its Variable.
        const type_t element = type.getSub();
        const type_t cell = element.getBase();
        if ((cell == type_t::intType() || cell == type_t::boolType()) && !element.hasPrefix(type_t::CONSTANT) &&
            !element.hasPrefix(type_t::META)) {
            if (size <= 0)
                return entry;
            // For a bool array named "a" of size 3, three integer rows ranged 0 to 1 are reserved,
            // and three cells over those rows become the entry's children.
            const VEKT::range_t range = rangeOf(interpreter, element);
            const int first = VariableInfo::integers().addCells(name, size, range.lower, range.upper, 0);
            variables_->addCells(entry, size, first);
            return entry;
        }
        // Other element types, and constant or meta int and bool elements, are declared one by one
        // without symbol as children named a[0], a[1] and so on.
        for (int32_t k = 0; k < size; ++k)
            declareVariable(entry, interpreter, name + "[" + std::to_string(k) + "]", type.getSub(), symbol_t());
        return entry;
    }
    if (base == type_t::clockType())
        return variables_->addClock(parent, symbol, ClockInfo::addClock(name));
    if (base == type_t::channelType()) {
        // The channel's ChannelInfo id becomes the Constant's value, which buildTransitions later
        // reads as the synchronisation value.
        const int id = ChannelInfo::addChannel(type.hasPrefix(type_t::URGENT), type.hasPrefix(type_t::BROADCAST),
                                               name, 0);
        return variables_->addConstant(parent, symbol, id);
    }
    if (base == type_t::recordType()) {
        // Fields become children in field order, named like "r.f", so the field index that
        // resolveVariable uses for a field access picks the right child.
        Variable* entry = variables_->addConstant(parent, symbol, 0);
        const frame_t fields = type.getFields();
        for (int32_t k = 0; k < fields.getSize(); ++k)
            declareVariable(entry, interpreter, name + "." + fields[k].getName(), fields[k].getType(), fields[k]);
        return entry;
    }
    if (base != type_t::intType() && base != type_t::boolType())
        throw Bug("Invalid variable type");

    // Constant ints and bools become StaticVariables with fixed bounds, plus or minus 1073741823
    // or 0 to 1, and take no row in the integer table.
    if (type.hasPrefix(type_t::CONSTANT))
        return base == type_t::intType() ? variables_->addStatic(parent, symbol, name, -1073741823, 1073741823)
                                         : variables_->addStatic(parent, symbol, name, 0, 1);
    const VEKT::range_t range = rangeOf(interpreter, type);
    // Meta variables take rows from the separate metas table and all others from the integers
    // table, each with the declared range.
    if (type.hasPrefix(type_t::META))
        return variables_->addMeta(parent, symbol, VariableInfo::metas().addVariable(name, range.lower, range.upper, 0));
    return variables_->addRegular(parent, symbol,
                                  VariableInfo::integers().addVariable(name, range.lower, range.upper, 0));
}

void CommonBuilder::buildProcess(Variable* scope, const VEKT::process_t& process)
{
    // The process entry holds the process number and is the scope of everything the template
    // declares.
    Variable* entry = variables_->addConstant(scope, process.symbol, process.number);
    // A fresh interpreter sees the global constants plus this process's argument values, so array
    // sizes, ranges and references are evaluated per process.
    VEKT::Interpreter interpreter(parsed_->getConstantValuation());
    interpreter.addValuation(process.arguments);
    Compiler compiler(program_, variables_, interpreter, entry);

    const VEKT::template_t& templ = *process.templ;
    base::Handle<Process> compiled = new Process(int(templ.locations.size()), process.symbol.getName());
    compiled->setIndex(process.number);
    // The frame is built before the transitions because buildLocation creates the ControlStates
    // there, and the edges then look them up by location number.
    buildFrame(entry, process.arguments, interpreter, compiler, compiled.get(), process.symbol.getName() + ".",
               templ.frame);
    buildTransitions(entry, interpreter, compiler, compiled.get(), templ);
    if (!templ.init.empty())
        compiled->setInitialLocation(
            compiled->getLocation(static_cast<const VEKT::location_t*>(templ.init.getUserData())->number));
    system_->setProcess(process.number, compiled);
}

void CommonBuilder::buildTransitions(Variable* entry, VEKT::Interpreter& interpreter, Compiler& compiler,
                                     Process* process, const VEKT::template_t& templ)
{
    VariableAccessCollector collector(interpreter, entry);
    std::vector<TransitionHandle> transitions;
    transitions.reserve(templ.transitions.size());
    for (const VEKT::transition_t& edge : templ.transitions) {
        base::Handle<Transition> transition = new Transition;
        transition->setSource(process->getLocation(edge.source->number));
        transition->setTarget(process->getLocation(edge.target->number));

        // An edge without a guard gets the constant 1 both as value code and as clock guard, with
        // empty text.
        if (edge.guard.empty()) {
            transition->setGuard(getConstant(1), new TCTLExpressionAdaptor(getConstant(1)), "");
        } else {
            // The whole guard becomes value code, while its clock part alone also becomes a TCTL
            // expression; without clock constraints that part is the constant 1.
            const expression_t clockPart = getClockPart(edge.guard);
            TCTLExpressionHandle clockGuard =
                clockPart.empty() ? TCTLExpressionHandle(new TCTLExpressionAdaptor(getConstant(1)))
                                  : buildTCTLExpression(entry, interpreter, compiler, clockPart);
            transition->setGuard(buildExpression(compiler, edge.guard), clockGuard, textOf(edge.guard));
        }
        // An update without effect (a constant, as a missing one is) has no
        // code to run on every successor.
        if (!edge.assignment.empty())
            transition->setAssignment(edge.assignment.getKind() == kind::CONSTANT
                                          ? ExpressionHandle()
                                          : ExpressionHandle(compiler.buildProgram(edge.assignment)),
                                      textOf(edge.assignment));

        // Reads cover the guard, synchronisation and update, and writes only the update; the clock
        // and integer indices among them go to the transition as sets.
        VariableSet read, written;
        collector.collectUpdateReads(edge.guard, read);
        collector.collectUpdateReads(edge.sync, read);
        collector.collectUpdateReads(edge.assignment, read);
        collector.collectWrites(edge.assignment, written);
        transition->setResetClocks(VariableTable::getClockIndices(read), VariableTable::getClockIndices(written));
        transition->setWrittenVariables(VariableTable::getRegularIndices(read),
                                        VariableTable::getRegularIndices(written));

        if (edge.sync.empty()) {
            // No synchronisation means tau, value 0; channel ids are otherwise signed by
            // direction, so id 4 gives 4 when sending and -4 when receiving.
            transition->setSynchronisation(getConstant(0), {}, "tau");
        } else {
            const bool send = edge.sync.getSyncDirection() == VEKT::SYNC_SEND;
            VariableSet channels;
            collector.collectReads(edge.sync[0], channels);
            std::set<int> values;
            // Each Constant among the Variables the channel expression reads adds its signed id to
            // the set of possible values.
            for (Variable* channel : channels)
                if (channel->getKind() == Variable::Kind::Constant) {
                    const int id = static_cast<ConstantVariable*>(channel)->getConstantValue();
                    values.insert(send ? id : -id);
                }
            // A channel fixed statically needs no code on every successor.
            Variable* fixed = collector.resolve(edge.sync[0]);
            ExpressionHandle synchronisation;
            if (fixed && fixed->getKind() == Variable::Kind::Constant) {
                const int id = static_cast<ConstantVariable*>(fixed)->getConstantValue();
                synchronisation = getConstant(send ? id : -id);
            } else {
                synchronisation = compiler.buildProgram(edge.sync);
            }
            transition->setSynchronisation(synchronisation, values, textOf(edge.sync));
        }
        transitions.push_back(transition);
    }
    process->setTransitions(transitions);
}

void CommonBuilder::buildLocation(Variable* scope, VEKT::Interpreter& interpreter, Compiler& compiler,
                                  Process* process, const VEKT::location_t& location)
{
    const type_t type = location.symbol.getType();
    ControlState* state = system_->getLocations().add(process, location.number, location.symbol.getName(),
                                                      type.hasPrefix(type_t::COMMITTED),
                                                      type.hasPrefix(type_t::URGENT));
    // The location table gives null when it cannot take another location, which is reported as the
    // 65535 limit.
    if (!state)
        throw RuntimeError("Cannot handle systems with more than 65535 locations");
    // An empty invariant is the constant 1 with empty text.
    if (location.invariant.empty())
        state->setInvariant(new TCTLExpressionAdaptor(getConstant(1)), "");
    else
        state->setInvariant(buildTCTLExpression(scope, interpreter, compiler, location.invariant),
                            textOf(location.invariant));
    // The Location Variable makes the location's name resolvable in the process scope and records
    // its process and ControlState.
    variables_->addLocation(scope, location.symbol, process->getIndex(), state);
    process->setLocation(location.number, state);
}

Variable* CommonBuilder::resolveVariable(Variable* scope, VEKT::Interpreter& interpreter,
                                         const expression_t& expression)
{
    // Finds statically which Variable an expression denotes, evaluating array indices and
    // conditions with the interpreter; for a[i + 1] with i fixed at 1 it returns child 2 of a. Any
    // other kind, such as arithmetic, gives null.
    switch (expression.getKind()) {
    case kind::IDENTIFIER: {
        const symbol_t symbol = expression.getSymbol();
        return symbol.empty() ? nullptr : scope->find(symbol);
    }
    case kind::ARRAY_ELEMENT: {
        Variable* array = resolveVariable(scope, interpreter, expression[0]);
        return array ? array->getChild(interpreter.evaluate(expression[1])) : nullptr;
    }
    case kind::FIELD_ACCESS: {
        Variable* record = resolveVariable(scope, interpreter, expression[0]);
        return record ? record->getChild(expression.getIndex()) : nullptr;
    }
    case kind::INLINE_IF:
        // Only the operand the condition selects is resolved; for a comma, only the second
        // operand.
        return resolveVariable(scope, interpreter, expression[interpreter.evaluate(expression[0]) ? 1 : 2]);
    case kind::COMMA:
        return resolveVariable(scope, interpreter, expression[1]);
    default:
        return nullptr;
    }
}

void CommonBuilder::buildProgressMeasures(Compiler& compiler)
{
    // Each progress measure pairs its compiled guard, or an empty handle when there is none, with
    // its compiled measure.
    for (const VEKT::progress_t& progress : parsed_->getGlobals().progress)
        system_->getProgressMeasures().emplace_back(
            progress.guard.empty() ? ExpressionHandle() : ExpressionHandle(compiler.buildValueProgram(progress.guard)),
            compiler.buildValueProgram(progress.measure));
}
