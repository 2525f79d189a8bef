/*
 * Builds the parsed model: the system owns templates, instances, processes and global
 * declarations. Each add method creates a record, registers a symbol for it in a frame with the
 * record's address as user data, and numbers it. Symbols later lead back to records through that
 * user data, as addTransition and addProcess do. Duplicate names are reported by throwing after
 * the record and symbol have already been added. accept then walks all records in a fixed order
 * for a SystemVisitor.
 */
#include "parser/parsed/TimedAutomataSystem.h"

#include "parser/checking/TypeException.h"

namespace VEKT {

namespace {

// Appends a variable record to `variables` and declares it in `frame`;
// throws for a name the frame itself already held, leaving the record.
variable_t& declareVariable(std::list<variable_t>& variables, frame_t& frame,
                            const type_t& type, const std::string& name)
{
    // The duplicate test must come before appendSymbol, because afterwards the name would always
    // be found.
    const bool duplicate = frame.indexOf(name) != -1;
    // std::list keeps this reference valid as more variables are added, so the address stored as
    // the symbol's user data stays usable.
    variable_t& variable = variables.emplace_back();
    variable.symbol = frame.appendSymbol(name, type, &variable);
    if (duplicate)
        throw TypeException("Duplicate definition of identifier %s", name.c_str());
    return variable;
}

} // namespace

location_t& template_t::addLocation(const std::string& name, const expression_t& invariant)
{
    const bool duplicate = frame.indexOf(name) != -1;
    location_t& location = locations.emplace_back();
    location.symbol = frame.appendSymbol(name, type_t::locationType(), &location);
    // Numbers follow insertion order: the first location is 0, the third is 2.
    location.number = static_cast<int>(locations.size()) - 1;
    location.invariant = invariant;
    if (duplicate)
        throw TypeException("Duplicate definition of %s", name.c_str());
    return location;
}

transition_t& template_t::addTransition(const symbol_t& source, const symbol_t& target)
{
    // One past the last transition's number, or 0 for the first: after 0, 1 and 2 comes 3.
    const int number = transitions.empty() ? 0 : transitions.back().number + 1;
    transition_t& transition = transitions.emplace_back();
    transition.number = number;
    // Source and target are the location records that addLocation attached to the symbols as user
    // data.
    transition.source = static_cast<location_t*>(source.getUserData());
    transition.target = static_cast<location_t*>(target.getUserData());
    return transition;
}

TimedAutomataSystem::TimedAutomataSystem()
{
    // Built-in type names are declared first, as symbols of the global frame, before any user
    // declaration can use them.
    frame_t& frame = globals.frame = frame_t::makeFrame();
    frame.appendSymbol("bool", type_t::makeTypeName(type_t::boolType()));
    frame.appendSymbol("int", type_t::makeTypeName(type_t::intType()));
    frame.appendSymbol("chan", type_t::makeTypeName(type_t::channelType()));
    frame.appendSymbol("clock", type_t::makeTypeName(type_t::clockType()));
    frame.appendSymbol("void", type_t::makeTypeName(type_t::voidType()));
    // The built-in clock goes through addVariable, so it becomes a global variable record like any
    // other.
    addVariable(globals, type_t::clockType(), "t(0)", expression_t());
}

TimedAutomataSystem::~TimedAutomataSystem() = default;

template_t& TimedAutomataSystem::addTemplate(const std::string& name, const frame_t& parameters)
{
    const int number = templates.empty() ? 0 : templates.back().number + 1;
    template_t& templ = templates.emplace_back();
    templ.number = number;
    // The template symbol is declared globally without a duplicate check. Its frame is made from
    // the global frame, with the parameters appended to it.
    templ.symbol = globals.frame.appendSymbol(name, type_t::makeTemplate(parameters), &templ);
    templ.parameters = parameters;
    templ.frame = frame_t::makeFrame(globals.frame);
    if (!parameters.empty())
        templ.frame.appendAll(parameters);
    return templ;
}

instance_t& TimedAutomataSystem::addInstance(const std::string& name, template_t* templ)
{
    // The instance's arguments are left empty here for the caller to fill.
    instance_t& instance = instances.emplace_back();
    instance.symbol = globals.frame.appendSymbol(name, type_t::instanceType(), &instance);
    instance.templ = templ;
    return instance;
}

process_t& TimedAutomataSystem::addProcess(symbol_t& symbol)
{
    // Name and type are copied because `symbol` is overwritten with the process symbol at the end.
    const std::string name = symbol.getName();
    const type_t type = symbol.getType();
    const type_t base = type.empty() ? type_t() : type.getBase();
    template_t* templ = nullptr;
    const argument_map_t* arguments = nullptr;
    // An instance supplies both the template and its arguments. A bare template is accepted only
    // without parameters, since a process made from it has no arguments to bind. Anything else,
    // including a symbol without user data, throws.
    if (base == type_t::instanceType() && symbol.getUserData()) {
        const instance_t* instance = static_cast<const instance_t*>(symbol.getUserData());
        templ = instance->templ;
        arguments = &instance->arguments;
    } else if (base == type_t::templateType() && symbol.getUserData()) {
        templ = static_cast<template_t*>(symbol.getUserData());
        if (!templ->parameters.empty() && templ->parameters.getSize() > 0)
            throw TypeException("Invalid use of parameterised template: %s", name.c_str());
    }
    if (!templ)
        throw TypeException("Not a template: %s", name.c_str());

    const int number = processes.empty() ? 0 : processes.back().number + 1;
    process_t& process = processes.emplace_back();
    process.number = number;
    process.templ = templ;
    if (arguments)
        process.arguments = *arguments;
    process.symbol = globals.frame.appendSymbol(name, type_t::makeProcess(templ->frame), &process);
    // Rebinds the caller's symbol to the new process symbol.
    symbol = process.symbol;
    return process;
}

variable_t& TimedAutomataSystem::addVariable(declarations_t& declarations, const type_t& type,
                                             const std::string& name,
                                             const expression_t& initialiser)
{
    variable_t& variable = declareVariable(declarations.variables, declarations.frame, type, name);
    variable.initialiser = initialiser;
    // Constants are recorded with their initialiser in valuation. A duplicate name throws first,
    // so a duplicate never reaches these tables.
    if (type.hasPrefix(type_t::CONSTANT)) {
        constants.insert(variable.symbol);
        valuation[variable.symbol] = initialiser;
    }
    return variable;
}

variable_t& TimedAutomataSystem::addFunctionVariable(function_t& function, const frame_t& frame,
                                                     const type_t& type, const std::string& name,
                                                     const expression_t& initialiser)
{
    // Declares the variable in a copy of the given frame. Unlike addVariable, a constant type is
    // not entered into constants or valuation.
    frame_t scope = frame;
    variable_t& variable = declareVariable(function.variables, scope, type, name);
    variable.initialiser = initialiser;
    return variable;
}

void TimedAutomataSystem::addProgressMeasure(declarations_t& declarations,
                                             const expression_t& guard,
                                             const expression_t& measure)
{
    // Measures are kept in the order they are added.
    declarations.progress.push_back(progress_t{guard, measure});
}

void TimedAutomataSystem::accept(SystemVisitor& visitor)
{
    visitor.enterSystem(this);
    // Order: global variables, then global functions, then for each template its variables,
    // functions, locations and transitions, then instances, then processes.
    for (variable_t& variable : globals.variables)
        visitor.visitVariable(variable);
    for (function_t& function : globals.functions)
        visitor.visitFunction(function);
    for (template_t& templ : templates) {
        if (!visitor.enterTemplate(templ))
            continue;
        for (variable_t& variable : templ.variables)
            visitor.visitVariable(variable);
        for (function_t& function : templ.functions)
            visitor.visitFunction(function);
        for (location_t& location : templ.locations)
            visitor.visitLocation(location);
        for (transition_t& transition : templ.transitions)
            visitor.visitTransition(transition);
        visitor.leaveTemplate(templ);
    }
    for (instance_t& instance : instances)
        visitor.visitInstance(instance);
    for (process_t& process : processes)
        visitor.visitProcess(process);
    visitor.leaveSystem(this);
}

} // namespace VEKT
