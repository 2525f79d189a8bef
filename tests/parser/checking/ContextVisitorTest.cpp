/*
 * Checks that ContextVisitor keeps a path for the part of the model being checked. Template,
 * location and transition positions in the path are 1-based, following the system's order. Errors
 * and warnings it reports reach the ErrorCollector tagged with the current path and the
 * expression's position. Without a collector, reports are dropped. Once the visitor is destroyed,
 * later errors carry no path.
 */
#include "parser/checking/ContextVisitor.h"

#include "parser/parsed/TimedAutomataSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VEKT;

namespace {

TEST(ContextVisitor, PathsFollowTheTemplateAndTheElement)
{
    TimedAutomataSystem system;
    system.addTemplate("A", frame_t::makeFrame());
    // B is the second template, l1 its second location and third its third edge, giving
    // template[2], location[2] and transition[3].
    template_t& second = system.addTemplate("B", frame_t::makeFrame());
    const location_t& l0 = second.addLocation("l0", expression_t());
    second.addLocation("l1", expression_t());
    second.addTransition(l0.symbol, l0.symbol);
    second.addTransition(l0.symbol, l0.symbol);
    const transition_t& third = second.addTransition(l0.symbol, l0.symbol);
    const location_t& l1 = second.locations.back();

    ErrorCollector errors;
    ContextVisitor visitor(&errors);
    visitor.enterDeclaration();
    EXPECT_EQ(visitor.get(), "/nta/declaration");
    EXPECT_TRUE(visitor.enterTemplate(system.getTemplates().front()));
    visitor.enterDeclaration();
    EXPECT_EQ(visitor.get(), "/nta/template[1]/declaration");
    // Leaving the template returns declarations to the top-level path.
    visitor.leaveTemplate(system.getTemplates().front());
    visitor.enterDeclaration();
    EXPECT_EQ(visitor.get(), "/nta/declaration");

    visitor.enterTemplate(second);
    visitor.enterParameters();
    EXPECT_EQ(visitor.get(), "/nta/template[2]/parameter");
    visitor.enterInvariant(l1);
    EXPECT_EQ(visitor.get(), "/nta/template[2]/location[2]/label[@kind=\"invariant\"]");
    visitor.enterSynchronisation(third);
    EXPECT_EQ(visitor.get(), "/nta/template[2]/transition[3]/label[@kind=\"synchronisation\"]");
    visitor.enterAssignment(third);
    EXPECT_EQ(visitor.get(), "/nta/template[2]/transition[3]/label[@kind=\"assignment\"]");
    visitor.enterGuard(third);
    EXPECT_EQ(visitor.get(), "/nta/template[2]/transition[3]/label[@kind=\"guard\"]");

    const expression_t guard = expression_t::makeConstant(position_t{3, 4, 5, 6}, 1);
    // The error takes the guard path current here, plus the lines and columns of position 3, 4, 5,
    // 6.
    visitor.addError(guard, "Invalid guard");
    visitor.enterInstantiation();
    EXPECT_EQ(visitor.get(), "/nta/instantiation");
    // Model text is never a format.
    visitor.addWarning(guard, "%s%n");
    visitor.clearContext();
    EXPECT_EQ(visitor.get(), "");

    ASSERT_EQ(errors.getErrors().size(), 1u);
    const VEKT::error_t& error = errors.getErrors()[0];
    EXPECT_EQ(error.xpath, "/nta/template[2]/transition[3]/label[@kind=\"guard\"]");
    EXPECT_EQ(error.message, "Invalid guard");
    EXPECT_EQ(error.first_line, 3);
    EXPECT_EQ(error.first_column, 4);
    EXPECT_EQ(error.last_line, 5);
    EXPECT_EQ(error.last_column, 6);
    ASSERT_EQ(errors.getWarnings().size(), 1u);
    EXPECT_EQ(errors.getWarnings()[0].message, "%s%n");
    EXPECT_EQ(errors.getWarnings()[0].xpath, "/nta/instantiation");
}

TEST(ContextVisitor, WithoutCollectorNothingIsReported)
{
    // With a null collector the reporting calls still run, and the context is still tracked.
    ContextVisitor visitor(nullptr);
    visitor.enterDeclaration();
    visitor.addError(expression_t::makeConstant(position_t{1, 1, 1, 2}, 0), "Invalid guard");
    visitor.addWarning(expression_t(), "Expression does not have any effect");
    EXPECT_EQ(visitor.get(), "/nta/declaration");
}

TEST(ContextVisitor, DetachesFromItsCollectorWhenDestroyed)
{
    ErrorCollector errors;
    auto visitor = std::make_unique<ContextVisitor>(&errors);
    visitor->enterInstantiation();
    visitor->addError(expression_t::makeConstant(position_t{1, 1, 1, 2}, 0), "Incompatible argument");
    // The collector stays usable after the visitor is gone, and an error added afterwards has an
    // empty path rather than /nta/instantiation.
    visitor.reset();
    errors.addError("later");
    ASSERT_EQ(errors.getErrors().size(), 2u);
    EXPECT_EQ(errors.getErrors()[0].xpath, "/nta/instantiation");
    EXPECT_EQ(errors.getErrors()[1].xpath, "");
}

} // namespace
