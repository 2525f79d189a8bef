/*
 * Drives SystemBuilder through the calls a parser makes for process templates, locations, edges,
 * instances and the system line, then checks the resulting system and the messages or exceptions
 * captured by the fixture. The helper opens a template in the order parsed text does: parameters
 * are declared first, beginTemplate then takes that many of them, and locations follow. Label
 * calls such as setGuard or setSync only mark a fragment on the builder's expression stack. The
 * next location or edge consumes or drops those marks, and most tests check that the stack ends
 * empty, so no fragment leaks into the next declaration.
 */
#include "tests/parser/building/SystemBuilderFixture.h"

#include <stdexcept>

namespace {

using namespace VEKT;

// Helpers over the fixture's builder and system that keep each test down to the calls under test.
class SystemBuilderTemplateTest : public SystemBuilderTest {
protected:
    // process <name>(int a, ...) { state <locations>; ... begun, not ended.
    template_t& beginTemplate(const char* name, std::vector<const char*> parameters,
                              std::vector<const char*> locations)
    {
        // Each parameter is an int: push the type, declare the name, then end the declaration.
        // Locations get flag 0, so none of them pops an invariant from the stack.
        for (const char* parameter : parameters) {
            builder.pushNamedType(0, "int", 0);
            builder.addParameterDecl(parameter, 0, 0);
            builder.endParameterDecl();
        }
        // Called after the parameter loop, as in parsed text, with the number of parameters just
        // declared.
        builder.beginTemplate(name, static_cast<int>(parameters.size()));
        for (const char* location : locations)
            builder.addLocationDecl(location, 0);
        return system.getTemplates().back();
    }

    // Searches by name, so tests need not rely on where a location sits in the list. A missing
    // name throws, failing the test instead of returning an invalid reference.
    static const location_t& locationNamed(const template_t& templ, const char* name)
    {
        for (const location_t& location : templ.locations) {
            if (location.symbol.getName() == name)
                return location;
        }
        throw std::logic_error("no such location");
    }

    // Empty when the edge is accepted; otherwise the message of what addTransitionDecl threw.
    std::string thrownByEdge(const char* source, const char* target)
    {
        return thrown([&] { builder.addTransitionDecl(source, target); });
    }

    // Zero after a call means the call consumed or discarded every fragment pushed for it.
    int32_t fragmentCount() { return builder.getExpressions().size(); }
};

// g is declared before the template, a as its parameter and v in its body. Inside the template
// both a and g resolve. After endTemplate only T is global, and v is out of scope but kept in the
// template's variables.
TEST_F(SystemBuilderTemplateTest, TemplateScopeHoldsParametersAndDeclarations)
{
    declare(0, "int", "g");
    template_t& templ = beginTemplate("T", {"a"}, {});
    declare(0, "int", "v");
    EXPECT_EQ(thrown([&] { builder.pushIdentifier("a"); }), "");
    EXPECT_EQ(thrown([&] { builder.pushIdentifier("g"); }), "");
    builder.endTemplate();

    EXPECT_EQ(global("T"), templ.symbol);
    EXPECT_EQ(templ.symbol.getType().getBase(), type_t::templateType());
    EXPECT_EQ(templ.parameters.getSize(), 1);
    ASSERT_EQ(templ.variables.size(), 1u);
    EXPECT_EQ(templ.variables.front().symbol.getName(), "v");
    EXPECT_EQ(thrown([&] { builder.pushIdentifier("v"); }), "Unknown identifier: v");
    // The next template starts with no parameters of its own.
    EXPECT_EQ(beginTemplate("U", {}, {}).parameters.getSize(), 0);
}

// A repeated template name is reported as a message rather than thrown. Both templates stay in the
// system, numbered from 0, so the second is 1.
TEST_F(SystemBuilderTemplateTest, SecondTemplateOfOneNameIsRecordedAndKept)
{
    beginTemplate("T", {}, {});
    builder.endTemplate();
    beginTemplate("T", {}, {});
    builder.endTemplate();
    EXPECT_EQ(messages(), std::vector<std::string>{"Identifier defined multiple times"});
    EXPECT_EQ(system.getTemplates().size(), 2u);
    EXPECT_EQ(system.getTemplates().back().number, 1);
}

// A location with flag 1 takes the top of the stack as its invariant, c <= 5 for B. C also has
// flag 1 but finds an empty stack, so its invariant is empty. The second A throws, yet the count
// of four includes it.
TEST_F(SystemBuilderTemplateTest, LocationsWithAndWithoutInvariant)
{
    declare(0, "clock", "c");
    template_t& templ = beginTemplate("T", {}, {"A"});
    builder.pushIdentifier("c");
    builder.pushNumber(5);
    builder.pushBinary(kind::LESS_EQUAL);
    builder.addLocationDecl("B", 1);
    // An invariant claimed but never pushed.
    builder.addLocationDecl("C", 1);
    EXPECT_EQ(thrown([&] { builder.addLocationDecl("A", 0); }), "Duplicate definition of A");

    ASSERT_EQ(templ.locations.size(), 4u);
    EXPECT_TRUE(locationNamed(templ, "A").invariant.empty());
    EXPECT_EQ(locationNamed(templ, "B").invariant.toString(), "c <= 5");
    // Locations are numbered from 0 in declaration order, so B is 1.
    EXPECT_EQ(locationNamed(templ, "B").number, 1);
    EXPECT_TRUE(locationNamed(templ, "C").invariant.empty());
    EXPECT_EQ(fragmentCount(), 0);
    EXPECT_TRUE(builder.namesLocation("A"));
}

// Only the first mark of each location sticks: U stays urgent and C stays committed, and each
// clash adds a message. A name that is unknown, or not a location, adds "Location expected here"
// instead of throwing.
TEST_F(SystemBuilderTemplateTest, UrgentAndCommittedMarks)
{
    declare(0, "int", "x");
    template_t& templ = beginTemplate("T", {}, {"U", "C", "K"});
    builder.markUrgent("U");
    builder.markCommitted("U");
    builder.markCommitted("C");
    builder.markUrgent("C");
    builder.markCommitted("nothing");
    builder.markUrgent("x");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "States cannot be committed and urgent at the same time.",
                              "States cannot be committed and urgent at the same time.",
                              "Location expected here", "Location expected here"}));
    const type_t urgent = locationNamed(templ, "U").symbol.getType();
    EXPECT_TRUE(urgent.hasPrefix(type_t::URGENT));
    EXPECT_FALSE(urgent.hasPrefix(type_t::COMMITTED));
    EXPECT_EQ(urgent.getBase(), type_t::locationType());
    const type_t committed = locationNamed(templ, "C").symbol.getType();
    EXPECT_TRUE(committed.hasPrefix(type_t::COMMITTED));
    EXPECT_FALSE(committed.hasPrefix(type_t::URGENT));
    // Marked locations carry a prefixed copy of the location type.
    EXPECT_FALSE(builder.namesLocation("U"));
    // K was never marked, so it keeps the plain location type.
    EXPECT_TRUE(builder.namesLocation("K"));
}

// A successful call stores A's symbol as init. The two failing calls throw and leave init
// unchanged.
TEST_F(SystemBuilderTemplateTest, InitialLocationMustBeALocation)
{
    declare(0, "int", "x");
    template_t& templ = beginTemplate("T", {}, {"A"});
    EXPECT_EQ(thrown([&] { builder.setInitialLocation("A"); }), "");
    EXPECT_EQ(templ.init, locationNamed(templ, "A").symbol);
    EXPECT_EQ(thrown([&] { builder.setInitialLocation("nothing"); }), "Location expected here");
    EXPECT_EQ(thrown([&] { builder.setInitialLocation("x"); }), "Location expected here");
    EXPECT_EQ(templ.init, locationNamed(templ, "A").symbol);
}

// Each case pushes its labels through a plain function and then adds an edge from A to B. Unset
// labels default to 1 for the guard and the assignment and to an empty synchronisation. setSync's
// argument picks the direction: 1 prints as c! and 0 as c?.
TEST_F(SystemBuilderTemplateTest, EdgeLabelsDefaultToTheConstantOne)
{
    declare(0, "int", "x");
    declare(0, "chan", "c");
    template_t& templ = beginTemplate("T", {}, {"A", "B"});
    struct Case {
        const char* name;
        void (*labels)(SystemBuilder&);
        const char* guard;
        const char* sync;
        const char* assignment;
    };
    const Case cases[] = {
        {"no labels", [](SystemBuilder&) {}, "1", "", "1"},
        {"synchronisation only", [](SystemBuilder& b) {
             b.pushIdentifier("c");
             b.setSync(1);
         }, "1", "c!", "1"},
        {"guard only", [](SystemBuilder& b) {
             b.pushIdentifier("x");
             b.pushNumber(2);
             b.pushBinary(kind::GREATER);
             b.setGuard();
         }, "x > 2", "", "1"},
        {"all three", [](SystemBuilder& b) {
             b.pushIdentifier("x");
             b.setGuard();
             b.pushIdentifier("c");
             b.setSync(0);
             b.pushIdentifier("x");
             b.pushNumber(0);
             b.pushAssignment(kind::ASSIGN);
             b.setAssignment();
         }, "x", "c?", "x = 0"},
    };
    // All edges land in one template and each pass checks the newest, so four cases leave four
    // edges numbered 0 to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.labels(builder);
        EXPECT_EQ(thrownByEdge("A", "B"), "");
        const transition_t& edge = templ.transitions.back();
        // The edge refers to the stored location records themselves.
        EXPECT_EQ(edge.source, &locationNamed(templ, "A"));
        EXPECT_EQ(edge.target, &locationNamed(templ, "B"));
        EXPECT_EQ(edge.guard.toString(), c.guard);
        EXPECT_EQ(edge.sync.toString(), c.sync);
        EXPECT_EQ(edge.assignment.toString(), c.assignment);
        EXPECT_EQ(fragmentCount(), 0);
    }
    EXPECT_EQ(templ.transitions.size(), 4u);
    EXPECT_EQ(templ.transitions.back().number, 3);
}

// Every case marks a sync and a guard, then names a missing or non-location endpoint. The edge
// throws, adds no transition and empties the stack. The final good edge gets only defaults, so no
// failed edge's marks carried forward.
TEST_F(SystemBuilderTemplateTest, FailingEdgeAddsNothingAndPassesNoLabelOn)
{
    declare(0, "chan", "c");
    declare(0, "int", "x");
    template_t& templ = beginTemplate("T", {}, {"A", "B"});
    struct Case {
        const char* source;
        const char* target;
        const char* message;
    };
    const Case cases[] = {
        {"A", "nowhere", "No such location (destination)"},
        {"x", "B", "No such location (source)"},
        {"nowhere", "B", "No such location (source)"},
        {"A", "c", "No such location (destination)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        builder.pushIdentifier("c");
        builder.setSync(1);
        builder.pushIdentifier("x");
        builder.setGuard();
        EXPECT_EQ(thrownByEdge(c.source, c.target), c.message);
        EXPECT_TRUE(templ.transitions.empty());
        EXPECT_EQ(fragmentCount(), 0);
    }
    EXPECT_EQ(thrownByEdge("A", "B"), "");
    EXPECT_TRUE(templ.transitions.back().sync.empty());
    EXPECT_EQ(templ.transitions.back().guard.toString(), "1");
}

TEST_F(SystemBuilderTemplateTest, EdgeLabelsInsideALocationReachNoEdge)
{
    // An XML location with an invariant and guard, synchronisation and
    // assignment labels, in either order around the invariant.
    declare(0, "clock", "t");
    declare(0, "chan", "c");
    template_t& templ = beginTemplate("T", {}, {});
    builder.pushIdentifier("t");
    builder.setGuard();
    builder.pushIdentifier("t");
    builder.pushNumber(3);
    builder.pushBinary(kind::LESS);
    builder.pushIdentifier("c");
    builder.setSync(1);
    builder.pushIdentifier("t");
    builder.pushNumber(0);
    builder.pushAssignment(kind::ASSIGN);
    builder.setAssignment();
    // The unmarked t < 3 becomes A's invariant. The guard, sync and assignment marked around it
    // are dropped with their fragments, so the stack is empty and a later edge from A gets only
    // defaults.
    builder.addLocationDecl("A", 1);
    EXPECT_EQ(fragmentCount(), 0);
    builder.addLocationDecl("B", 0);

    EXPECT_EQ(locationNamed(templ, "A").invariant.toString(), "t < 3");
    EXPECT_EQ(thrownByEdge("A", "B"), "");
    const transition_t& edge = templ.transitions.back();
    EXPECT_EQ(edge.guard.toString(), "1");
    EXPECT_TRUE(edge.sync.empty());
    EXPECT_EQ(edge.assignment.toString(), "1");
}

// Guard and assignment are marked, then pop(2) removes their fragments, and 7 is pushed unmarked
// in their place. The edge takes the defaults, showing that popped marks do not pick up a later
// fragment.
TEST_F(SystemBuilderTemplateTest, MarkOutsideTheStackIsAbsent)
{
    template_t& templ = beginTemplate("T", {}, {"A"});
    builder.pushNumber(1);
    builder.pushNumber(2);
    builder.setGuard();
    builder.setAssignment();
    builder.getExpressions().pop(2);
    builder.pushNumber(7);
    EXPECT_EQ(thrownByEdge("A", "A"), "");
    EXPECT_EQ(templ.transitions.back().guard.toString(), "1");
    EXPECT_EQ(templ.transitions.back().assignment.toString(), "1");
    // The unmarked fragment is no label of the edge, and is dropped with it.
    EXPECT_EQ(fragmentCount(), 0);
}

// A sync marked but never used before endTemplate does not attach to the next template's first
// edge.
TEST_F(SystemBuilderTemplateTest, MarksPendingAtTheEndOfATemplateAreForgotten)
{
    declare(0, "chan", "c");
    beginTemplate("T", {}, {"A"});
    builder.pushIdentifier("c");
    builder.setSync(1);
    builder.endTemplate();
    template_t& next = beginTemplate("U", {}, {"A"});
    EXPECT_EQ(thrownByEdge("A", "A"), "");
    EXPECT_TRUE(next.transitions.back().sync.empty());
}

// beginTemplate inside an open template opens B on its own, so B's edges and initial location
// cannot see A's L. After B ends, locations, variables and edges go to A again. Declarations
// become global only after A ends, and a further endTemplate with nothing open is accepted.
TEST_F(SystemBuilderTemplateTest, TemplateInsideATemplateReturnsToTheOuterOne)
{
    template_t& outer = beginTemplate("A", {}, {"L"});
    template_t& inner = beginTemplate("B", {}, {"M"});
    // The outer template's location belongs to no edge of the inner one.
    EXPECT_EQ(thrownByEdge("M", "L"), "No such location (destination)");
    EXPECT_EQ(thrown([&] { builder.setInitialLocation("L"); }), "Location expected here");
    builder.endTemplate();
    builder.addLocationDecl("N", 0);
    declare(0, "int", "v");
    EXPECT_EQ(thrownByEdge("L", "N"), "");
    builder.endTemplate();
    declare(0, "int", "w");

    EXPECT_EQ(outer.locations.size(), 2u);
    EXPECT_EQ(inner.locations.size(), 1u);
    EXPECT_TRUE(inner.transitions.empty());
    EXPECT_EQ(outer.transitions.size(), 1u);
    ASSERT_EQ(outer.variables.size(), 1u);
    EXPECT_FALSE(global("w").empty());
    // endTemplate without a template changes nothing.
    builder.endTemplate();
    declare(0, "int", "z");
    EXPECT_FALSE(global("z").empty());
}

// With no template open, location, mark and label calls still take their fragments, so the stack
// ends empty. The initial location and the edge throw, and no template is created.
TEST_F(SystemBuilderTemplateTest, TemplateOperationsOutsideATemplateKeepTheStackShape)
{
    builder.pushNumber(1);
    builder.addLocationDecl("A", 1);
    builder.markUrgent("A");
    builder.markCommitted("A");
    EXPECT_EQ(thrown([&] { builder.setInitialLocation("A"); }), "Location expected here");
    builder.pushNumber(1);
    builder.setGuard();
    EXPECT_EQ(thrownByEdge("A", "A"), "No such location (source)");
    EXPECT_EQ(fragmentCount(), 0);
    EXPECT_TRUE(system.getTemplates().empty());
}

// T(a, b) is instantiated five ways. Extra or missing arguments are only reported: with three
// arguments, a and b still map to 1 and 2; with one, only a maps to 1. An unknown name or a
// non-template throws and defines no instance. In every case the arguments leave the stack.
TEST_F(SystemBuilderTemplateTest, InstancesMapTheirArgumentsToParameters)
{
    declare(0, "int", "x");
    template_t& templ = beginTemplate("T", {"a", "b"}, {"A"});
    builder.endTemplate();
    struct Case {
        const char* instance;
        const char* templateName;
        int arguments;
        std::vector<std::string> mapped;
        const char* message;
        const char* thrownMessage;
    };
    const Case cases[] = {
        {"P", "T", 2, {"1", "2"}, nullptr, nullptr},
        {"Q", "T", 3, {"1", "2"}, "Too many arguments", nullptr},
        {"R", "T", 1, {"1"}, "Too few arguments", nullptr},
        {"S", "nothing", 2, {}, nullptr, "Unknown identifier"},
        {"V", "x", 1, {}, nullptr, "Not a template: x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        // Messages are cleared per case, so each case expects only its own.
        errors.clear();
        builder.beginInstance(c.instance, c.templateName);
        for (int argument = 1; argument <= c.arguments; ++argument)
            builder.pushNumber(argument);
        EXPECT_EQ(thrown([&] { builder.endInstance(c.instance, c.templateName, c.arguments); }),
                  c.thrownMessage ? c.thrownMessage : "");
        EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message}
                                        : std::vector<std::string>{});
        EXPECT_EQ(fragmentCount(), 0);
        const symbol_t instance = global(c.instance);
        if (c.thrownMessage) {
            EXPECT_TRUE(instance.empty());
            continue;
        }
        ASSERT_FALSE(instance.empty());
        // The instance symbol's user data is its instance record, mapping parameter symbols to
        // argument expressions.
        auto* record = static_cast<instance_t*>(instance.getUserData());
        EXPECT_EQ(record->templ, &templ);
        std::vector<std::string> mapped;
        // Collects arguments in parameter order and skips unmapped parameters, so the short case
        // yields one entry.
        for (int32_t index = 0; index < templ.parameters.getSize(); ++index) {
            auto argument = record->arguments.find(templ.parameters[index]);
            if (argument != record->arguments.end())
                mapped.push_back(argument->second.toString());
        }
        EXPECT_EQ(mapped, c.mapped);
    }
}

TEST_F(SystemBuilderTemplateTest, SystemLineAddsProcessesOfTemplatesAndInstances)
{
    declare(0, "int", "x");
    beginTemplate("Plain", {}, {"A"});
    builder.endTemplate();
    beginTemplate("Param", {"a"}, {"A"});
    builder.endTemplate();
    builder.pushNumber(4);
    builder.endInstance("I", "Param", 1);

    EXPECT_EQ(thrown([&] { builder.addSystemProcess("Plain"); }), "");
    EXPECT_EQ(thrown([&] { builder.addSystemProcess("I"); }), "");
    EXPECT_EQ(thrown([&] { builder.addSystemProcess("X"); }), "No such template: X");
    EXPECT_EQ(thrown([&] { builder.addSystemProcess("x"); }), "Not a template: x");
    EXPECT_EQ(thrown([&] { builder.addSystemProcess("Param"); }),
              "Invalid use of parameterised template: Param");
    builder.finishModel();

    const std::list<process_t>& processes = system.getProcesses();
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes.front().symbol.getName(), "Plain");
    EXPECT_TRUE(processes.front().arguments.empty());
    EXPECT_EQ(processes.back().symbol.getName(), "I");
    EXPECT_EQ(processes.back().number, 1);
    ASSERT_EQ(processes.back().arguments.size(), 1u);
    EXPECT_EQ(processes.back().arguments.begin()->second.getValue(), 4);
    EXPECT_EQ(global("I").getType().getBase(), type_t::processType());
}

// Each update setter takes the top fragment into the system, leaving the stack empty. Every
// priority call throws the same message.
TEST_F(SystemBuilderTemplateTest, UpdateExpressionsAndTheDisabledPrioritySyntax)
{
    builder.pushNumber(1);
    builder.setBeforeUpdate();
    builder.pushNumber(2);
    builder.setAfterUpdate();
    EXPECT_EQ(system.getBeforeUpdate().getValue(), 1);
    EXPECT_EQ(system.getAfterUpdate().getValue(), 2);
    EXPECT_EQ(fragmentCount(), 0);

    EXPECT_EQ(thrown([&] { builder.beginPriorityOrder("a"); }), "Priority syntax disabled");
    EXPECT_EQ(thrown([&] { builder.addPrioritySame("a"); }), "Priority syntax disabled");
    EXPECT_EQ(thrown([&] { builder.addPriorityLower("a"); }), "Priority syntax disabled");
}

} // namespace
