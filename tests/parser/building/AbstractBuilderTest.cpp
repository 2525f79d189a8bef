/*
 * Checks the base builder's default behaviour. It only stores the error collector and the noted
 * position, answers false to the namesType and namesLocation queries, and does nothing on
 * finishModel and addQuit. Every operation in the list of building calls throws
 * NotSupportedException. A small subclass exposes the protected fields so the stored values can be
 * read back. A builder made for a particular input overrides only what that input needs, and every
 * operation it leaves out fails loudly.
 */
#include "parser/building/AbstractBuilder.h"
#include "parser/reading/ErrorCollector.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exposes the protected errorHandler and position fields for reading only; it adds no behaviour.
struct Builder : VEKT::AbstractBuilder {
    VEKT::ErrorCollector* collector() const { return errorHandler; }
    const VEKT::position_t& current() const { return position; }
};

TEST(AbstractBuilder, DefaultsStoreAnswerFalseOrDoNothing)
{
    Builder builder;
    VEKT::ErrorCollector errors;
    // No collector is set until useErrorCollector is called.
    EXPECT_EQ(builder.collector(), nullptr);
    builder.useErrorCollector(&errors);
    EXPECT_EQ(builder.collector(), &errors);
    // The four fields are given distinct values so a swapped pair would be caught.
    builder.notePosition(VEKT::position_t{1, 2, 3, 4});
    EXPECT_EQ(builder.current().first_line, 1);
    EXPECT_EQ(builder.current().first_column, 2);
    EXPECT_EQ(builder.current().last_line, 3);
    EXPECT_EQ(builder.current().last_column, 4);
    EXPECT_FALSE(builder.namesType("int"));
    EXPECT_FALSE(builder.namesLocation("L0"));
    // finishModel and addQuit do nothing by default, and neither reports an error.
    builder.finishModel();
    builder.addQuit();
    EXPECT_FALSE(errors.hasErrors());
}

TEST(AbstractBuilder, EveryOtherOperationIsNotSupported)
{
    // Each entry pairs a call with its name, so a failing expectation names the operation that did
    // not throw.
    struct Call {
        const char* name;
        std::function<void(Builder&)> call;
    };
    // The arguments are arbitrary; each call must throw before it uses any of them.
    const Call calls[] = {
        {"pushNamedType", [](Builder& b) { b.pushNamedType(1, "x", 1); }},
        {"pushRecordType", [](Builder& b) { b.pushRecordType(1, 1); }},
        {"addRecordField", [](Builder& b) { b.addRecordField("x", 1); }},
        {"endRecordField", [](Builder& b) { b.endRecordField(); }},
        {"defineTypeName", [](Builder& b) { b.defineTypeName("x", 1); }},
        {"endTypeDefinition", [](Builder& b) { b.endTypeDefinition(); }},
        {"addVariableDecl", [](Builder& b) { b.addVariableDecl("x", 1, 1); }},
        {"endVariableDecl", [](Builder& b) { b.endVariableDecl(); }},
        {"makeListInitialiser", [](Builder& b) { b.makeListInitialiser(1); }},
        {"nameFieldInitialiser", [](Builder& b) { b.nameFieldInitialiser("x"); }},
        {"addProgressDecl", [](Builder& b) { b.addProgressDecl(1); }},
        {"addParameterDecl", [](Builder& b) { b.addParameterDecl("x", 1, 1); }},
        {"endParameterDecl", [](Builder& b) { b.endParameterDecl(); }},
        {"beginFunctionDecl", [](Builder& b) { b.beginFunctionDecl("x", 1); }},
        {"endFunctionDecl", [](Builder& b) { b.endFunctionDecl(); }},
        {"beginTemplate", [](Builder& b) { b.beginTemplate("x", 1); }},
        {"endTemplate", [](Builder& b) { b.endTemplate(); }},
        {"addLocationDecl", [](Builder& b) { b.addLocationDecl("x", 1); }},
        {"markCommitted", [](Builder& b) { b.markCommitted("x"); }},
        {"markUrgent", [](Builder& b) { b.markUrgent("x"); }},
        {"setInitialLocation", [](Builder& b) { b.setInitialLocation("x"); }},
        {"addTransitionDecl", [](Builder& b) { b.addTransitionDecl("x", "x"); }},
        {"setGuard", [](Builder& b) { b.setGuard(); }},
        {"setSync", [](Builder& b) { b.setSync(1); }},
        {"setAssignment", [](Builder& b) { b.setAssignment(); }},
        {"openBlock", [](Builder& b) { b.openBlock(); }},
        {"closeBlock", [](Builder& b) { b.closeBlock(); }},
        {"addEmptyStatement", [](Builder& b) { b.addEmptyStatement(); }},
        {"openFor", [](Builder& b) { b.openFor(); }},
        {"closeFor", [](Builder& b) { b.closeFor(); }},
        {"openWhile", [](Builder& b) { b.openWhile(); }},
        {"closeWhile", [](Builder& b) { b.closeWhile(); }},
        {"openDoWhile", [](Builder& b) { b.openDoWhile(); }},
        {"closeDoWhile", [](Builder& b) { b.closeDoWhile(); }},
        {"openIf", [](Builder& b) { b.openIf(); }},
        {"elseBranch", [](Builder& b) { b.elseBranch(); }},
        {"closeIf", [](Builder& b) { b.closeIf(1); }},
        {"addBreak", [](Builder& b) { b.addBreak(); }},
        {"addContinue", [](Builder& b) { b.addContinue(); }},
        {"openSwitch", [](Builder& b) { b.openSwitch(); }},
        {"closeSwitch", [](Builder& b) { b.closeSwitch(); }},
        {"openCase", [](Builder& b) { b.openCase(); }},
        {"closeCase", [](Builder& b) { b.closeCase(); }},
        {"openDefault", [](Builder& b) { b.openDefault(); }},
        {"closeDefault", [](Builder& b) { b.closeDefault(); }},
        {"addExpressionStatement", [](Builder& b) { b.addExpressionStatement(); }},
        {"addReturn", [](Builder& b) { b.addReturn(1); }},
        {"pushFalse", [](Builder& b) { b.pushFalse(); }},
        {"pushTrue", [](Builder& b) { b.pushTrue(); }},
        {"pushIdentifier", [](Builder& b) { b.pushIdentifier("x"); }},
        {"pushNumber", [](Builder& b) { b.pushNumber(1); }},
        {"beginCall", [](Builder& b) { b.beginCall("x"); }},
        {"endCall", [](Builder& b) { b.endCall(1); }},
        {"addArgument", [](Builder& b) { b.addArgument(1); }},
        {"pushSubscript", [](Builder& b) { b.pushSubscript(); }},
        {"pushPostIncrement", [](Builder& b) { b.pushPostIncrement(); }},
        {"pushPreIncrement", [](Builder& b) { b.pushPreIncrement(); }},
        {"pushPostDecrement", [](Builder& b) { b.pushPostDecrement(); }},
        {"pushPreDecrement", [](Builder& b) { b.pushPreDecrement(); }},
        {"pushAssignment", [](Builder& b) { b.pushAssignment(1); }},
        {"pushUnary", [](Builder& b) { b.pushUnary(1); }},
        {"pushBinary", [](Builder& b) { b.pushBinary(1); }},
        {"pushConditional", [](Builder& b) { b.pushConditional(); }},
        {"pushComma", [](Builder& b) { b.pushComma(); }},
        {"pushFieldAccess", [](Builder& b) { b.pushFieldAccess("x"); }},
        {"pushDeadlock", [](Builder& b) { b.pushDeadlock(); }},
        {"beginInstance", [](Builder& b) { b.beginInstance("x", "x"); }},
        {"endInstance", [](Builder& b) { b.endInstance("x", "x", 1); }},
        {"addSystemProcess", [](Builder& b) { b.addSystemProcess("x"); }},
        {"addProperty", [](Builder& b) { b.addProperty(1, 1); }},
        {"setBeforeUpdate", [](Builder& b) { b.setBeforeUpdate(); }},
        {"setAfterUpdate", [](Builder& b) { b.setAfterUpdate(); }},
        {"beginPriorityOrder", [](Builder& b) { b.beginPriorityOrder("x"); }},
        {"addPrioritySame", [](Builder& b) { b.addPrioritySame("x"); }},
        {"addPriorityLower", [](Builder& b) { b.addPriorityLower("x"); }},
    };
    Builder builder;
    // One builder serves every call, since each throws before changing any state.
    for (const Call& c : calls)
        EXPECT_THROW(c.call(builder), VEKT::NotSupportedException) << c.name;
}

} // namespace
