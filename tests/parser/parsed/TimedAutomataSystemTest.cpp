/*
 * Tests TimedAutomataSystem, which builds a model from global declarations, templates with
 * locations and transitions, instances, processes and functions. The tests pin down the
 * TypeException messages for duplicate or misused names, and they show that duplicates are still
 * stored while a rejected process is not. They also cover which variables count as constants, the
 * fixed order in which accept drives a SystemVisitor, and the deletion of function bodies when the
 * system is destroyed. typeError turns a thrown TypeException into its message, so each check
 * compares plain strings.
 */
#include "parser/parsed/Statement.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/checking/TypeException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VEKT;

// Builds an integer constant expression at a default position, for use as initialisers, invariants
// and arguments.
expression_t constant(int value)
{
    return expression_t::makeConstant(position_t{}, value);
}

// Runs `action` and answers the message of the TypeException it throws, or
// "" when it throws none.
template <class Action>
std::string typeError(Action action)
{
    try {
        // Only TypeException is caught; any other exception escapes to the test.
        action();
    } catch (const TypeException& exception) {
        return exception.what();
    }
    return "";
}

TEST(TimedAutomataSystem, NewSystemHoldsTheTypeNamesAndTheReferenceClock)
{
    TimedAutomataSystem system;
    const frame_t& globals = system.getGlobals().frame;
    // A new system has six global symbols: the five type names checked below, then the reference
    // clock "t(0)".
    ASSERT_EQ(globals.getSize(), 6);
    const char* names[] = {"bool", "int", "chan", "clock", "void"};
    const type_t named[] = {type_t::boolType(), type_t::intType(), type_t::channelType(),
                            type_t::clockType(), type_t::voidType()};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(globals[i].getName(), names[i]);
        // Each type-name symbol has a typeName type whose sub type is the type it names.
        EXPECT_TRUE(globals[i].getType().getBase() == type_t::typeNameType());
        EXPECT_TRUE(globals[i].getType().getSub() == named[i]);
        EXPECT_EQ(globals[i].getUserData(), nullptr);
    }
    ASSERT_EQ(system.getGlobals().variables.size(), 1u);
    const variable_t& clock = system.getGlobals().variables.front();
    EXPECT_EQ(clock.symbol.getName(), "t(0)");
    EXPECT_TRUE(clock.symbol.getType() == type_t::clockType());
    // The clock's user data points back at its own variable_t in the variables list.
    EXPECT_EQ(clock.symbol.getUserData(), &clock);
    EXPECT_TRUE(clock.initialiser.empty());
    EXPECT_TRUE(system.getTemplates().empty());
    EXPECT_TRUE(system.getProcesses().empty());
    EXPECT_TRUE(system.getConstants().empty());
}

TEST(TimedAutomataSystem, DuplicatesRaiseTheirOwnMessageAndStayInTheModel)
{
    TimedAutomataSystem system;
    declarations_t& globals = system.getGlobals();
    system.addVariable(globals, type_t::intType(), "x", expression_t());
    // The duplicate throws, yet it is still appended: variables holds the clock and both x entries
    // (3), and lookup finds the newest x.
    EXPECT_EQ(typeError([&] { system.addVariable(globals, type_t::intType(), "x", constant(1)); }),
              "Duplicate definition of identifier x");
    EXPECT_EQ(globals.variables.size(), 3u);
    symbol_t found;
    ASSERT_TRUE(globals.frame.lookup("x", found));
    EXPECT_TRUE(found == globals.variables.back().symbol);

    template_t& templ = system.addTemplate("P", frame_t::makeFrame());
    templ.addLocation("L", expression_t());
    location_t* second = nullptr;
    // Duplicate locations use a shorter message without "identifier", and the second "L" is still
    // added with number 1 and its own invariant.
    EXPECT_EQ(typeError([&] { second = &templ.addLocation("L", constant(2)); }),
              "Duplicate definition of L");
    ASSERT_EQ(templ.locations.size(), 2u);
    EXPECT_EQ(templ.locations.back().number, 1);
    EXPECT_TRUE(templ.locations.back().invariant.equal(constant(2)));
    // A location may reuse the name of the global variable x without any error.
    EXPECT_EQ(typeError([&] { templ.addLocation("x", expression_t()); }), "");

    function_t* first = nullptr;
    function_t* again = nullptr;
    const type_t function_type = type_t::makeFunction(frame_t::makeFrame(), type_t::voidType());
    // addFunction reports a clash through its bool result instead of throwing, both for another
    // function and for the variable x. It still appends each entry (3 functions) and points the
    // out-pointer at the newest.
    EXPECT_TRUE(globals.addFunction(function_type, "f", first));
    EXPECT_FALSE(globals.addFunction(function_type, "f", again));
    EXPECT_FALSE(globals.addFunction(function_type, "x", again));
    ASSERT_EQ(globals.functions.size(), 3u);
    EXPECT_EQ(again, &globals.functions.back());
    EXPECT_EQ(first->symbol.getUserData(), first);

    frame_t block = frame_t::makeFrame(globals.frame);
    // A clash between variables added to the same function block throws, but the second x is kept,
    // so the function holds 2 variables.
    system.addFunctionVariable(*first, block, type_t::intType(), "x", expression_t());
    EXPECT_EQ(typeError([&] {
                  system.addFunctionVariable(*first, block, type_t::intType(), "x", constant(0));
              }),
              "Duplicate definition of identifier x");
    EXPECT_EQ(first->variables.size(), 2u);
}

TEST(TimedAutomataSystem, TemplatesGetNumbersAndAFrameSeeingTheirParameters)
{
    TimedAutomataSystem system;
    frame_t parameters = frame_t::makeFrame();
    // The template parameter carries the REFERENCE prefix.
    symbol_t n = parameters.appendSymbol("n", type_t::intType().setPrefix(true, type_t::REFERENCE));
    template_t& first = system.addTemplate("A", frame_t::makeFrame());
    template_t& second = system.addTemplate("B", parameters);
    // Templates are numbered from 0 in the order they are added.
    EXPECT_EQ(first.number, 0);
    EXPECT_EQ(second.number, 1);
    EXPECT_TRUE(second.symbol.getType().getBase() == type_t::templateType());
    EXPECT_TRUE(second.symbol.getType().getParameters() == parameters);
    EXPECT_EQ(second.symbol.getUserData(), &second);
    EXPECT_TRUE(second.parameters == parameters);
    // The template frame's parent is the global frame. It holds the parameters (size 1), so "n" is
    // found in the template's own frame and resolves to the very node passed in, while "t(0)" is
    // found through the parent.
    EXPECT_TRUE(second.frame.parent() == system.getGlobals().frame);
    EXPECT_EQ(second.frame.getSize(), 1);
    symbol_t found;
    ASSERT_TRUE(second.frame.lookup("n", found));
    EXPECT_TRUE(found == n);
    ASSERT_TRUE(second.frame.lookup("t(0)", found));
    EXPECT_TRUE(second.init.empty());

    location_t& idle = second.addLocation("idle", expression_t());
    location_t& busy = second.addLocation("busy", constant(1));
    // addTransition takes location symbols and stores pointers to the matching location_t objects.
    // Transitions are numbered per template from 0 and start with empty guard, assignment and
    // sync.
    transition_t& go = second.addTransition(idle.symbol, busy.symbol);
    transition_t& back = second.addTransition(busy.symbol, idle.symbol);
    EXPECT_EQ(go.number, 0);
    EXPECT_EQ(back.number, 1);
    EXPECT_EQ(go.source, &idle);
    EXPECT_EQ(go.target, &busy);
    EXPECT_TRUE(go.guard.empty() && go.assignment.empty() && go.sync.empty());
    EXPECT_TRUE(idle.symbol.getType() == type_t::locationType());
    EXPECT_EQ(busy.symbol.getUserData(), &busy);
}

TEST(TimedAutomataSystem, ProcessesComeFromInstancesAndTemplatesWithoutParameters)
{
    TimedAutomataSystem system;
    frame_t parameters = frame_t::makeFrame();
    symbol_t n = parameters.appendSymbol("n", type_t::intType());
    template_t& plain = system.addTemplate("Plain", frame_t::makeFrame());
    template_t& parameterised = system.addTemplate("Param", parameters);
    instance_t& instance = system.addInstance("I", &parameterised);
    // Arguments are bound by parameter symbol, here n to 7.
    instance.arguments[n] = constant(7);
    EXPECT_TRUE(instance.symbol.getType() == type_t::instanceType());
    system.addVariable(system.getGlobals(), type_t::intType(), "x", expression_t());

    symbol_t symbol;
    ASSERT_TRUE(system.getGlobals().frame.lookup("Param", symbol));
    // addProcess rejects a template that has parameters and any symbol that is not a template or
    // instance; unlike duplicates, a rejected process is not stored, so the process list stays
    // empty.
    EXPECT_EQ(typeError([&] { system.addProcess(symbol); }),
              "Invalid use of parameterised template: Param");
    ASSERT_TRUE(system.getGlobals().frame.lookup("x", symbol));
    EXPECT_EQ(typeError([&] { system.addProcess(symbol); }), "Not a template: x");
    EXPECT_TRUE(system.getProcesses().empty());

    ASSERT_TRUE(system.getGlobals().frame.lookup("I", symbol));
    const symbol_t instance_symbol = symbol;
    process_t& from_instance = system.addProcess(symbol);
    EXPECT_EQ(from_instance.number, 0);
    EXPECT_EQ(from_instance.templ, &parameterised);
    ASSERT_EQ(from_instance.arguments.size(), 1u);
    EXPECT_TRUE(from_instance.arguments.at(n).equal(constant(7)));
    EXPECT_TRUE(symbol == from_instance.symbol);
    EXPECT_FALSE(symbol == instance_symbol);
    EXPECT_TRUE(instance.symbol == instance_symbol);
    EXPECT_TRUE(symbol.getType().getBase() == type_t::processType());
    // The process symbol's type carries the template's frame.
    EXPECT_TRUE(symbol.getType().getFrame() == parameterised.frame);
    EXPECT_EQ(symbol.getUserData(), &from_instance);
    symbol_t found;
    ASSERT_TRUE(system.getGlobals().frame.lookup("I", found));
    EXPECT_TRUE(found == from_instance.symbol);

    ASSERT_TRUE(system.getGlobals().frame.lookup("Plain", symbol));
    // A template without parameters can become a process directly; it gets number 1 and no
    // arguments.
    process_t& from_template = system.addProcess(symbol);
    EXPECT_EQ(from_template.number, 1);
    EXPECT_EQ(from_template.templ, &plain);
    EXPECT_TRUE(from_template.arguments.empty());
    EXPECT_EQ(system.getProcesses().size(), 2u);
}

TEST(TimedAutomataSystem, ConstantsOfGlobalAndTemplateScopesButNotOfFunctions)
{
    TimedAutomataSystem system;
    const type_t constant_int = type_t::intType().setPrefix(true, type_t::CONSTANT);
    variable_t& global = system.addVariable(system.getGlobals(), constant_int, "N", constant(3));
    template_t& templ = system.addTemplate("P", frame_t::makeFrame());
    variable_t& local = system.addVariable(templ, constant_int, "M", constant(4));
    variable_t& plain = system.addVariable(templ, type_t::intType(), "y", constant(5));
    function_t* function = nullptr;
    templ.addFunction(type_t::makeFunction(frame_t::makeFrame(), type_t::voidType()), "f",
                      function);
    // A constant declared inside a function keeps its initialiser but is not counted among the
    // system's constants.
    variable_t& inner = system.addFunctionVariable(*function, frame_t::makeFrame(templ.frame),
                                                   constant_int, "K", constant(6));
    EXPECT_TRUE(inner.initialiser.equal(constant(6)));
    EXPECT_TRUE(plain.initialiser.equal(constant(5)));

    // Only CONSTANT-prefixed variables of the global and template scopes are collected: N and M,
    // but neither the plain y nor the function-local K.
    const std::set<symbol_t> expected = {global.symbol, local.symbol};
    EXPECT_EQ(system.getConstants(), expected);
    // The valuation maps each collected constant to its initialiser expression.
    const auto& valuation = system.getConstantValuation();
    ASSERT_EQ(valuation.size(), 2u);
    EXPECT_TRUE(valuation.at(global.symbol) == global.initialiser);
    EXPECT_TRUE(valuation.at(local.symbol).equal(constant(4)));

    // A progress measure is stored with its guard as given, here empty.
    system.addProgressMeasure(templ, expression_t(), constant(1));
    ASSERT_EQ(templ.progress.size(), 1u);
    EXPECT_TRUE(templ.progress.front().guard.empty());
}

// Logs one line per callback. enterTemplate answers the flag given at construction, and that
// answer decides whether the template's contents are visited.
struct RecordingVisitor : SystemVisitor {
    explicit RecordingVisitor(bool enter) : enter(enter) {}
    void enterSystem(TimedAutomataSystem*) override { log.push_back("enterSystem"); }
    void leaveSystem(TimedAutomataSystem*) override { log.push_back("leaveSystem"); }
    void visitVariable(variable_t& v) override { log.push_back("var " + v.symbol.getName()); }
    bool enterTemplate(template_t& t) override
    {
        log.push_back("enter " + t.symbol.getName());
        return enter;
    }
    void leaveTemplate(template_t& t) override { log.push_back("leave " + t.symbol.getName()); }
    void visitLocation(location_t& l) override { log.push_back("loc " + l.symbol.getName()); }
    void visitTransition(transition_t& t) override
    {
        log.push_back("edge " + std::to_string(t.number));
    }
    void visitInstance(instance_t& i) override { log.push_back("inst " + i.symbol.getName()); }
    void visitProcess(process_t& p) override { log.push_back("proc " + p.symbol.getName()); }
    void visitFunction(function_t& f) override { log.push_back("fun " + f.symbol.getName()); }

    bool enter;
    std::vector<std::string> log;
};

TEST(TimedAutomataSystem, AcceptVisitsInItsFixedOrder)
{
    TimedAutomataSystem system;
    declarations_t& globals = system.getGlobals();
    const type_t function_type = type_t::makeFunction(frame_t::makeFrame(), type_t::voidType());
    function_t* function = nullptr;
    globals.addFunction(function_type, "g", function);
    system.addVariable(globals, type_t::intType(), "x", expression_t());
    template_t& templ = system.addTemplate("T", frame_t::makeFrame());
    templ.addFunction(function_type, "h", function);
    location_t& a = templ.addLocation("A", expression_t());
    templ.addTransition(a.symbol, a.symbol);
    system.addVariable(templ, type_t::intType(), "y", expression_t());
    location_t& b = templ.addLocation("B", expression_t());
    templ.addTransition(a.symbol, b.symbol);
    system.addInstance("I", &templ);
    symbol_t process;
    ASSERT_TRUE(globals.frame.lookup("T", process));
    system.addProcess(process);
    system.setBeforeUpdate(constant(1));
    system.addProgressMeasure(globals, expression_t(), constant(2));

    RecordingVisitor entering(true);
    // The order is fixed: global variables (the clock first) and global functions, then each
    // template's variables, functions, all locations and all transitions, although they were added
    // interleaved, then instances and processes. The process is named "T" after its template, and
    // the before-update expression and progress measure raise no callback.
    system.accept(entering);
    const std::vector<std::string> expected = {
        "enterSystem", "var t(0)", "var x", "fun g", "enter T", "var y", "fun h", "loc A",
        "loc B",       "edge 0",   "edge 1", "leave T", "inst I", "proc T", "leaveSystem"};
    EXPECT_EQ(entering.log, expected);

    RecordingVisitor skipping(false);
    // When enterTemplate answers false, the template's contents and its leaveTemplate call are
    // both skipped.
    system.accept(skipping);
    const std::vector<std::string> skipped = {"enterSystem", "var t(0)", "var x",  "fun g",
                                              "enter T",     "inst I",   "proc T", "leaveSystem"};
    EXPECT_EQ(skipping.log, skipped);
}

TEST(TimedAutomataSystem, DestroyingTheSystemDeletesFunctionBodies)
{
    // Counts its own destruction through the shared counter.
    struct Probe : EmptyStatement {
        explicit Probe(int* deleted) : deleted(deleted) {}
        ~Probe() override { ++*deleted; }
        int* deleted;
    };
    int deleted = 0;
    {
        TimedAutomataSystem system;
        function_t* function = nullptr;
        system.getGlobals().addFunction(
            type_t::makeFunction(frame_t::makeFrame(), type_t::voidType()), "f", function);
        // The body is allocated with new and handed to the function. Leaving the scope destroys
        // the system, which deletes the body and the statement nested in it exactly once (count
        // 1).
        function->body = new BlockStatement(frame_t::makeFrame(system.getGlobals().frame));
        function->body->appendStatement(new Probe(&deleted));
    }
    EXPECT_EQ(deleted, 1);
}

} // namespace
