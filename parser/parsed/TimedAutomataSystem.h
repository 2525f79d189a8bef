#ifndef PARSER_TIMED_AUTOMATA_SYSTEM_H
#define PARSER_TIMED_AUTOMATA_SYSTEM_H

#include "parser/parsed/SystemVisitor.h"
#include "parser/parsed/declarations.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <list>
#include <map>
#include <set>
#include <string>

namespace VEKT {

// Parameter symbols mapped to the argument expressions of an
// instantiation; iterates in declaration order.
using argument_map_t = std::map<symbol_t, expression_t>;

struct location_t {
    // In the template frame; typed location, later urgent or committed.
    symbol_t symbol;
    // Empty when the location has none.
    expression_t invariant;
    // Index in the template's list of locations.
    int number = 0;
};

// One edge of a template.
struct transition_t {
    int number = 0;
    location_t* source = nullptr;
    location_t* target = nullptr;
    expression_t guard;
    expression_t assignment;
    // Empty when the edge does not synchronise.
    expression_t sync;
};

// An automaton template. Its own frame (declarations_t::frame) is a child
// of the global frame holding the parameters, then the template's own
// declarations and locations.
struct template_t : declarations_t {
    // Appends a location and declares it in the template frame. Throws
    // TypeException "Duplicate definition of %s" when the frame already
    // held the name; the location stays appended and declared.
    location_t& addLocation(const std::string& name, const expression_t& invariant);
    // Appends an edge between the locations the two symbols name.
    // Precondition: both are locations of this template.
    transition_t& addTransition(const symbol_t& source, const symbol_t& target);

    // In the global frame, typed template over the parameter frame.
    symbol_t symbol;
    int number = 0;
    // Empty until set.
    symbol_t init;
    frame_t parameters;
    std::list<location_t> locations;
    std::list<transition_t> transitions;
};

// A named instantiation I := T(arguments).
struct instance_t {
    // In the global frame, typed instance.
    symbol_t symbol;
    template_t* templ = nullptr;
    argument_map_t arguments;
};

// A process of the system line.
struct process_t {
    // In the global frame, typed process over the template's frame.
    symbol_t symbol;
    template_t* templ = nullptr;
    // Copied from the instance; empty for a template without parameters.
    argument_map_t arguments;
    int number = 0;
};

// The parsed model. Records are appended in order of declaration and never
// move or disappear while the system lives: symbols point at them through
// their user data. Numbers count from 0 in order of appending.
class TimedAutomataSystem {
public:
    // A global frame holding the type names "bool", "int", "chan",
    // "clock" and "void", and the global clock "t(0)" as first variable.
    TimedAutomataSystem();
    TimedAutomataSystem(const TimedAutomataSystem&) = delete;
    TimedAutomataSystem& operator=(const TimedAutomataSystem&) = delete;
    virtual ~TimedAutomataSystem();

    std::list<template_t>& getTemplates() { return templates; }
    const std::list<template_t>& getTemplates() const { return templates; }
    std::list<process_t>& getProcesses() { return processes; }
    const std::list<process_t>& getProcesses() const { return processes; }
    declarations_t& getGlobals() { return globals; }
    const declarations_t& getGlobals() const { return globals; }
    // The variables whose type is constant, declared globally or in a
    // template, and their initialisers.
    std::set<symbol_t>& getConstants() { return constants; }
    const std::set<symbol_t>& getConstants() const { return constants; }
    std::map<symbol_t, expression_t>& getConstantValuation() { return valuation; }
    const std::map<symbol_t, expression_t>& getConstantValuation() const { return valuation; }

    void setBeforeUpdate(const expression_t& expression) { beforeUpdate = expression; }
    expression_t getBeforeUpdate() const { return beforeUpdate; }
    void setAfterUpdate(const expression_t& expression) { afterUpdate = expression; }
    expression_t getAfterUpdate() const { return afterUpdate; }

    // Appends a template numbered after the last one, declares `name` in
    // the global frame typed template over `parameters`, and gives it a
    // frame of its own holding the parameters. The caller checks for
    // duplicate names.
    template_t& addTemplate(const std::string& name, const frame_t& parameters);
    // Appends an instantiation of `templ` and declares `name` in the
    // global frame typed instance. The caller fills in the arguments.
    instance_t& addInstance(const std::string& name, template_t* templ);
    // Appends a process for `symbol`, an instance or a template without
    // parameters, and declares its name again in the global frame as the
    // process; `symbol` is then replaced by the new process symbol. Throws
    // TypeException "Invalid use of parameterised template: %s" or "Not a
    // template: %s" and appends nothing when `symbol` names anything else.
    process_t& addProcess(symbol_t& symbol);
    // Appends a variable to `declarations` and declares it in their frame
    // with the initialiser (may be empty). A constant enters the constant
    // set and the valuation. Throws TypeException "Duplicate definition of
    // identifier %s" when the frame already held the name; the variable
    // stays appended and declared.
    variable_t& addVariable(declarations_t& declarations, const type_t& type,
                            const std::string& name, const expression_t& initialiser);
    // A local variable of `function` declared in the block frame `frame`;
    // duplicates throw like addVariable. Never a constant of the system.
    variable_t& addFunctionVariable(function_t& function, const frame_t& frame,
                                    const type_t& type, const std::string& name,
                                    const expression_t& initialiser);
    void addProgressMeasure(declarations_t& declarations, const expression_t& guard,
                            const expression_t& measure);

    // Visits the global variables and functions, each template that the
    // visitor enters (variables, functions, locations, edges), then the
    // instances and the processes, between enterSystem and leaveSystem.
    void accept(SystemVisitor& visitor);

private:
    std::list<template_t> templates;
    std::list<instance_t> instances;
    std::list<process_t> processes;
    std::set<symbol_t> constants;
    std::map<symbol_t, expression_t> valuation;
    declarations_t globals;
    expression_t beforeUpdate;
    expression_t afterUpdate;
};

} // namespace VEKT

#endif
