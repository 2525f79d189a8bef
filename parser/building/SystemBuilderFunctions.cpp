/*
 * Builds function declarations and their statement trees from grammar actions. beginFunctionDecl
 * takes the return type from the type stack and the collected parameters, registers the function,
 * opens a scope holding the parameters and puts the body at the bottom of `blocks`. Simple
 * statements are appended to the innermost block. Loops and if statements are assembled on their
 * close by taking the current block's last statements as bodies and popping their expressions.
 * Nested blocks, switch, case and default are pushed onto `blocks` and appended to the enclosing
 * block when closed. endFunctionDecl deletes blocks left open, collects the body's changes and
 * restores the scope.
 */
#include "parser/building/SystemBuilder.h"

#include "parser/building/CollectChangesVisitor.h"
#include "parser/parsed/Statement.h"
#include "parser/checking/TypeException.h"

#include <memory>

namespace VEKT {

namespace {

// Opens `block` as the innermost block; it is deleted when that fails.
void pushBlock(std::vector<BlockStatement*>& blocks, std::unique_ptr<BlockStatement> block)
{
    // push_back can throw before the vector holds the pointer; the unique_ptr still owns the block
    // then, and ownership passes only with the release below.
    blocks.push_back(block.get());
    block.release();
}

} // namespace

void SystemBuilder::beginFunctionDecl(const char* name, int)
{
    // A function whose end never arrived is ended first, so its blocks and scope do not leak into
    // this one.
    closeOpenFunction();
    // The return type is on top of the type stack; an empty stack gives void.
    const type_t returnType = topType();
    popType();
    function_t* function = nullptr;
    // addFunction answers whether the name was new. The body is built into the function it hands
    // back in both cases, and the error is recorded only after setup, so the block stack still has
    // the shape the grammar expects.
    const bool fresh = currentDeclarations().addFunction(
        type_t::makeFunction(parameters, returnType), name, function);
    currentFunction = function;

    // Saved so that endFunctionDecl can return here whatever blocks are still open.
    functionScope = currentFrame;
    currentFrame = frame_t::makeFrame(functionScope);
    // The parameters become visible in the body's scope; the parameter frame is then emptied for
    // the next declaration.
    currentFrame.appendAll(parameters);
    parameters = frame_t::makeFrame();

    function->body = new BlockStatement(currentFrame);
    // assign leaves exactly one entry, the body, which the function owns.
    blocks.assign(1, function->body);
    if (!fresh)
        reportError("Duplicate definition");
}

void SystemBuilder::endFunctionDecl()
{
    // With no function open this does nothing, so closeOpenFunction and a repeated end are
    // harmless.
    if (currentFunction == nullptr)
        return;
    // Blocks that error recovery left open.
    while (blocks.size() > 1) {
        // Only blocks above the body are owned here; the body is removed by the clear below
        // without being deleted.
        delete blocks.back();
        blocks.pop_back();
    }
    blocks.clear();
    // The visitor walks the finished body and writes into the function's changes.
    CollectChangesVisitor changes(currentFunction->changes);
    currentFunction->body->accept(&changes);
    // The open blocks' scopes may be gone: return to the scope saved at
    // the start rather than climbing from the innermost one.
    currentFrame = functionScope;
    functionScope = frame_t();
    currentFunction = nullptr;
}

void SystemBuilder::closeOpenFunction()
{
    if (currentFunction != nullptr)
        endFunctionDecl();
}

void SystemBuilder::beginCall(const char* function)
{
    ExpressionBuilder::beginCall(function);
    // Compares the callee on top of the fragment stack, as the base call leaves it, with the
    // function being defined; only a direct call is caught here.
    if (currentFunction != nullptr && fragments[0].getSymbol() == currentFunction->symbol)
        throw TypeException("recursion is not allowed");
}

BlockStatement* SystemBuilder::currentBlock() const
{
    return blocks.empty() ? nullptr : blocks.back();
}

void SystemBuilder::appendStatement(Statement* statement)
{
    if (BlockStatement* block = currentBlock())
        block->appendStatement(statement);
    else
        delete statement;
}

Statement* SystemBuilder::takeLastStatement()
{
    BlockStatement* block = currentBlock();
    Statement* statement = block != nullptr ? block->removeLastStatement() : nullptr;
    // A body that is missing becomes an EmptyStatement, so every compound statement gets a
    // non-null body.
    return statement != nullptr ? statement : new EmptyStatement();
}

void SystemBuilder::closeInnerBlock()
{
    // The body, or an empty stack, is never closed here; endFunctionDecl ends the body.
    if (blocks.size() < 2)
        return;
    BlockStatement* block = blocks.back();
    blocks.pop_back();
    blocks.back()->appendStatement(block);
}

void SystemBuilder::openBlock()
{
    if (currentFunction == nullptr)
        return;
    // Each block gets its own nested scope, so its declarations end with it.
    currentFrame = frame_t::makeFrame(currentFrame);
    pushBlock(blocks, std::make_unique<BlockStatement>(currentFrame));
}

void SystemBuilder::closeBlock()
{
    // A close with no matching open leaves both the blocks and the scope untouched.
    if (blocks.size() < 2)
        return;
    closeInnerBlock();
    // Returns to the enclosing block's scope; after `{ int x; }`, x no longer resolves.
    currentFrame = blocks.back()->frame;
}

void SystemBuilder::addEmptyStatement()
{
    appendStatement(new EmptyStatement());
}

void SystemBuilder::openFor() {}

void SystemBuilder::closeFor()
{
    // The body is the last statement appended, so it is taken first. The unique_ptr deletes it if
    // takeOperands or the constructor throws.
    std::unique_ptr<Statement> body(takeLastStatement());
    std::vector<expression_t> head = takeOperands(3);
    Statement* loop = new ForStatement(head[0], head[1], head[2], body.get());
    body.release();
    appendStatement(loop);
}

void SystemBuilder::openWhile() {}

void SystemBuilder::closeWhile()
{
    std::unique_ptr<Statement> body(takeLastStatement());
    const expression_t condition = popFragment();
    Statement* loop = new WhileStatement(condition, body.get());
    body.release();
    appendStatement(loop);
}

void SystemBuilder::openDoWhile() {}

void SystemBuilder::closeDoWhile()
{
    std::unique_ptr<Statement> body(takeLastStatement());
    const expression_t condition = popFragment();
    Statement* loop = new DoWhileStatement(body.get(), condition);
    body.release();
    appendStatement(loop);
}

void SystemBuilder::openIf() {}

void SystemBuilder::elseBranch() {}

void SystemBuilder::closeIf(int hasElse)
{
    // The else branch was appended after the then branch, so it is taken first: in `if (c) a; else
    // b;` b is taken, then a.
    std::unique_ptr<Statement> otherwise(hasElse ? takeLastStatement() : nullptr);
    std::unique_ptr<Statement> then(takeLastStatement());
    const expression_t condition = popFragment();
    Statement* choice = new IfStatement(condition, then.get(), otherwise.get());
    then.release();
    otherwise.release();
    appendStatement(choice);
}

void SystemBuilder::addBreak()
{
    // Compilation has no code for break and continue.
    reportError("Break statements are not supported");
    // Appended anyway, so an enclosing loop or if still finds its body as the last statement.
    appendStatement(new BreakStatement());
}

void SystemBuilder::addContinue()
{
    reportError("Continue statements are not supported");
    appendStatement(new ContinueStatement());
}

void SystemBuilder::openSwitch()
{
    // The value is popped even outside a function, so the fragment stack stays balanced.
    const expression_t value = popFragment();
    if (currentFunction != nullptr)
        pushBlock(blocks, std::make_unique<SwitchStatement>(currentFrame, value));
}

void SystemBuilder::closeSwitch()
{
    closeInnerBlock();
}

void SystemBuilder::openCase()
{
    // As with the switch, the case value is popped whether or not a case block is opened.
    const expression_t value = popFragment();
    if (currentFunction != nullptr)
        pushBlock(blocks, std::make_unique<CaseStatement>(currentFrame, value));
}

void SystemBuilder::closeCase()
{
    closeInnerBlock();
}

void SystemBuilder::openDefault()
{
    if (currentFunction != nullptr)
        pushBlock(blocks, std::make_unique<DefaultStatement>(currentFrame));
}

void SystemBuilder::closeDefault()
{
    closeInnerBlock();
}

void SystemBuilder::addExpressionStatement()
{
    appendStatement(new ExprStatement(popFragment()));
}

void SystemBuilder::addReturn(int hasValue)
{
    // A value that is missing from the stack becomes the constant 0 through popFragment.
    appendStatement(hasValue ? new ReturnStatement(popFragment()) : new ReturnStatement());
}

} // namespace VEKT
