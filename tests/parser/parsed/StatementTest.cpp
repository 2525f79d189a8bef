/*
 * Tests the Statement tree: ownership and deletion order, visitor dispatch, the walk done by
 * AbstractStatementVisitor, and function_t's change sets. Probe is an empty leaf that logs its
 * name when destroyed, so tests can check which statements were freed and in what order. Compound
 * statements take ownership of the raw pointers passed in, and function_t deletes its body when it
 * is destroyed.
 */
#include "parser/parsed/AbstractStatementVisitor.h"
#include "parser/parsed/Statement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VEKT;

// A leaf statement that logs its destruction.
struct Probe : EmptyStatement {
    // The log is not owned and must outlive the probe.
    Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    // Logging from the destructor records the exact order in which the owning statements delete
    // their children.
    ~Probe() override { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

expression_t constant(int value)
{
    return expression_t::makeConstant(position_t{}, value);
}

TEST(Statement, CompoundStatementsDeleteEverySubStatementOnce)
{
    std::vector<std::string> log;
    frame_t frame = frame_t::makeFrame();
    // The block's frame is a child of frame.
    auto* body = new BlockStatement(frame_t::makeFrame(frame));
    body->appendStatement(new ForStatement(constant(0), constant(1), constant(2),
                                           new Probe(&log, "for")));
    body->appendStatement(new WhileStatement(constant(1), new Probe(&log, "while")));
    body->appendStatement(new DoWhileStatement(new Probe(&log, "do"), constant(1)));
    body->appendStatement(new IfStatement(constant(1), new Probe(&log, "then"),
                                          new Probe(&log, "else")));
    // Switch, case and default all collect sub-statements through appendStatement, like a block.
    auto* cases = new SwitchStatement(frame, constant(3));
    auto* label = new CaseStatement(frame, constant(3));
    label->appendStatement(new Probe(&log, "case"));
    cases->appendStatement(label);
    auto* otherwise = new DefaultStatement(frame);
    otherwise->appendStatement(new Probe(&log, "default"));
    cases->appendStatement(otherwise);
    body->appendStatement(cases);

    auto function = std::make_unique<function_t>();
    function->body = body;
    // Destroying the record deletes the whole body, last statement first.
    function.reset();
    // The top-level statements are freed in reverse order of appending. Inside the if, the
    // else-branch goes before the then-branch, and the switch frees default before case.
    const std::vector<std::string> expected = {"default", "case", "else", "then",
                                               "do",      "while", "for"};
    EXPECT_EQ(log, expected);
}

// Deleting needs neither memory nor stack per level: every statement hands
// its sub-statements along through the statements themselves, so nesting of
// any depth is freed also when no allocation could succeed.
TEST(Statement, NestingOfAnyDepthIsDeletedWithoutRecursion)
{
    // The wrapper kind cycles through five choices by level % 5, so a million levels mix every
    // compound kind.
    constexpr int levels = 1000000;
    std::vector<std::string> log;
    frame_t frame = frame_t::makeFrame();
    Statement* nested = new Probe(&log, "innermost");
    for (int level = 0; level < levels; ++level) {
        switch (level % 5) {
        case 0:
            nested = new WhileStatement(constant(level), nested);
            break;
        case 1:
            // The else-branch is a Probe only when level % 100000 == 1, that is at levels 1,
            // 100001, ..., 900001, giving ten logged "else" entries.
            nested = new IfStatement(constant(1), nested,
                                     level % 100000 == 1 ? new Probe(&log, "else") : new EmptyStatement);
            break;
        case 2:
            // An empty expression serves as the for-loop update.
            nested = new ForStatement(constant(0), constant(1), expression_t(), nested);
            break;
        case 3:
            nested = new DoWhileStatement(nested, constant(1));
            break;
        default:
            // Only levels with level % 1000 == 4 get a two-statement container: a block when level
            // % 2000 == 4 (for example 4 and 2004), otherwise a case (1004). All other levels here
            // wrap in another while.
            if (level % 1000 == 4) {
                auto* block = level % 2000 == 4 ? new BlockStatement(frame) : new CaseStatement(frame, constant(2));
                block->appendStatement(nested);
                block->appendStatement(new EmptyStatement);
                nested = block;
            } else {
                nested = new WhileStatement(constant(level), nested);
            }
            break;
        }
    }
    auto function = std::make_unique<function_t>();
    function->body = new BlockStatement(frame);
    function->body->appendStatement(nested);
    function->body->appendStatement(new Probe(&log, "last"));
    function.reset();
    // "last" is freed first and "innermost" last, so the deepest leaf outlives every enclosing
    // else-branch probe.
    const std::vector<std::string> expected = {"last",  "else", "else", "else", "else", "else",
                                               "else",  "else", "else", "else", "else", "innermost"};
    EXPECT_EQ(log, expected);
}

TEST(Statement, AbsentSubStatementsAreAccepted)
{
    frame_t frame = frame_t::makeFrame();
    // Null sub-statements and empty expressions must be accepted by construction, by deletion and
    // by the visitor walk.
    BlockStatement block(frame);
    block.appendStatement(new ForStatement(expression_t(), expression_t(), expression_t(),
                                           nullptr));
    block.appendStatement(new WhileStatement(constant(1), nullptr));
    block.appendStatement(new DoWhileStatement(nullptr, constant(1)));
    block.appendStatement(new IfStatement(constant(1), nullptr));
    block.appendStatement(nullptr);
    AbstractStatementVisitor visitor;
    // The walk over the null children answers 0, and the visit methods also take nullptr directly.
    EXPECT_EQ(block.accept(&visitor), 0);
    EXPECT_EQ(visitor.visitForStatement(nullptr), 0);
    EXPECT_EQ(visitor.visitIfStatement(nullptr), 0);
    EXPECT_EQ(visitor.visitSwitchStatement(nullptr), 0);
    EXPECT_EQ(visitor.visitReturnStatement(nullptr), 0);
}

TEST(Statement, RemoveLastStatementHandsOverOwnership)
{
    std::vector<std::string> log;
    auto block = std::make_unique<BlockStatement>(frame_t::makeFrame());
    // An empty block answers nullptr.
    EXPECT_EQ(block->removeLastStatement(), nullptr);
    block->appendStatement(new Probe(&log, "first"));
    block->appendStatement(new Probe(&log, "second"));

    // After removal the caller owns the statement, so destroying the block frees only "first".
    std::unique_ptr<Statement> taken(block->removeLastStatement());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(static_cast<Probe*>(taken.get())->name, "second");
    block.reset();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    taken.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(Statement, BlockKeepsItsScopeApartFromItsDeclarations)
{
    frame_t scope = frame_t::makeFrame();
    BlockStatement block(scope);
    // BlockStatement has its own frame member that equals the scope, while the frame of its
    // declarations_t base, reached by the cast, stays empty.
    EXPECT_TRUE(block.frame == scope);
    EXPECT_TRUE(static_cast<declarations_t&>(block).frame.empty());
}

// Answers a distinct number per operation, so dispatch mistakes show.
struct NumberingVisitor : StatementVisitor {
    int visitEmptyStatement(EmptyStatement*) override { return 1; }
    int visitExprStatement(ExprStatement*) override { return 2; }
    int visitForStatement(ForStatement*) override { return 3; }
    int visitWhileStatement(WhileStatement*) override { return 4; }
    int visitDoWhileStatement(DoWhileStatement*) override { return 5; }
    int visitBlockStatement(BlockStatement*) override { return 6; }
    int visitSwitchStatement(SwitchStatement*) override { return 7; }
    int visitCaseStatement(CaseStatement*) override { return 8; }
    int visitDefaultStatement(DefaultStatement*) override { return 9; }
    int visitIfStatement(IfStatement*) override { return 10; }
    int visitBreakStatement(BreakStatement*) override { return 11; }
    int visitContinueStatement(ContinueStatement*) override { return 12; }
    int visitReturnStatement(ReturnStatement*) override { return 13; }
};

// The statements are created in the same order as NumberingVisitor's numbers, so statement i must
// answer i + 1.
TEST(Statement, AcceptCallsTheOperationOfItsOwnClass)
{
    frame_t frame = frame_t::makeFrame();
    std::vector<std::unique_ptr<Statement>> statements;
    statements.emplace_back(new EmptyStatement);
    statements.emplace_back(new ExprStatement(constant(1)));
    statements.emplace_back(new ForStatement(constant(0), constant(1), constant(2), nullptr));
    statements.emplace_back(new WhileStatement(constant(1), nullptr));
    statements.emplace_back(new DoWhileStatement(nullptr, constant(1)));
    statements.emplace_back(new BlockStatement(frame));
    statements.emplace_back(new SwitchStatement(frame, constant(1)));
    statements.emplace_back(new CaseStatement(frame, constant(1)));
    statements.emplace_back(new DefaultStatement(frame));
    statements.emplace_back(new IfStatement(constant(1), nullptr));
    statements.emplace_back(new BreakStatement);
    statements.emplace_back(new ContinueStatement);
    statements.emplace_back(new ReturnStatement(constant(4)));
    NumberingVisitor visitor;
    for (std::size_t i = 0; i < statements.size(); ++i)
        EXPECT_EQ(statements[i]->accept(&visitor), static_cast<int>(i) + 1);
    // A default ReturnStatement has an empty value.
    EXPECT_TRUE(ReturnStatement().value.empty());
}

// Numbers every leaf in order of visit and answers that number.
struct LeafCounter : AbstractStatementVisitor {
    // Each leaf reached by the walk lands here, and the number it answers is its 1-based position
    // in the visit order.
    int visitStatement(Statement* statement) override
    {
        leaves.push_back(statement);
        return static_cast<int>(leaves.size());
    }
    std::vector<Statement*> leaves;
};

TEST(Statement, AbstractVisitorWalksTheTreeAndAnswersTheLastResult)
{
    frame_t frame = frame_t::makeFrame();
    BlockStatement body(frame);
    auto* first = new ExprStatement(constant(1));
    auto* then_branch = new BreakStatement;
    auto* else_branch = new ContinueStatement;
    auto* in_loop = new ReturnStatement;
    auto* in_case = new EmptyStatement;
    body.appendStatement(first);
    body.appendStatement(new IfStatement(constant(1), then_branch, else_branch));
    body.appendStatement(new WhileStatement(constant(1), in_loop));
    auto* cases = new SwitchStatement(frame, constant(0));
    auto* label = new CaseStatement(frame, constant(0));
    label->appendStatement(in_case);
    cases->appendStatement(label);
    cases->appendStatement(new DefaultStatement(frame));
    body.appendStatement(cases);

    LeafCounter counter;
    // The empty default block comes last and answers 0.
    EXPECT_EQ(body.accept(&counter), 0);
    const std::vector<Statement*> expected = {first, then_branch, else_branch, in_loop, in_case};
    EXPECT_EQ(counter.leaves, expected);

    IfStatement only_then(constant(1), new EmptyStatement);
    // The counter already holds five leaves, so the sole then-branch is the sixth. The absent
    // else-branch adds nothing.
    EXPECT_EQ(only_then.accept(&counter), 6);
    BlockStatement empty(frame);
    // A block with no statements answers 0.
    EXPECT_EQ(empty.accept(&counter), 0);
}

TEST(Statement, FunctionChangeSetsMeetBySharedSymbol)
{
    frame_t frame = frame_t::makeFrame();
    symbol_t a = frame.appendSymbol("a", type_t::intType());
    symbol_t b = frame.appendSymbol("b", type_t::intType());
    symbol_t c = frame.appendSymbol("c", type_t::intType());
    symbol_t d = frame.appendSymbol("d", type_t::intType());
    function_t function;
    // changesAnyOf is true only when the two sets share a symbol. An empty query, or a function
    // with no changes, gives false.
    function.changes = {a, c};
    EXPECT_TRUE(function.changesAnyOf({c, d}));
    EXPECT_TRUE(function.changesAnyOf({a}));
    EXPECT_FALSE(function.changesAnyOf({b, d}));
    EXPECT_FALSE(function.changesAnyOf({}));
    EXPECT_FALSE(function_t().changesAnyOf({a, b}));
}

} // namespace
