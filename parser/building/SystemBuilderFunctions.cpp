#include "parser/building/SystemBuilder.h"

#include "parser/building/CollectChangesVisitor.h"
#include "parser/parsed/Statement.h"
#include "parser/checking/TypeException.h"

namespace VEKT {

void SystemBuilder::beginFunctionDecl(const char* name, int)
{
    closeOpenFunction();
    const type_t returnType = topType();
    popType();
    function_t* function = nullptr;
    const bool fresh = currentDeclarations().addFunction(
        type_t::makeFunction(parameters, returnType), name, function);
    currentFunction = function;

    functionScope = currentFrame;
    currentFrame = frame_t::makeFrame(functionScope);
    currentFrame.appendAll(parameters);
    parameters = frame_t::makeFrame();

    function->body = new BlockStatement(currentFrame);
    blocks.assign(1, function->body);
    if (!fresh)
        reportError("Duplicate definition");
}

void SystemBuilder::endFunctionDecl()
{
    if (currentFunction == nullptr)
        return;
    // Blocks that error recovery left open.
    while (blocks.size() > 1) {
        delete blocks.back();
        blocks.pop_back();
    }
    blocks.clear();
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
    return statement != nullptr ? statement : new EmptyStatement();
}

void SystemBuilder::closeInnerBlock()
{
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
    currentFrame = frame_t::makeFrame(currentFrame);
    blocks.push_back(new BlockStatement(currentFrame));
}

void SystemBuilder::closeBlock()
{
    if (blocks.size() < 2)
        return;
    closeInnerBlock();
    currentFrame = blocks.back()->frame;
}

void SystemBuilder::addEmptyStatement()
{
    appendStatement(new EmptyStatement());
}

void SystemBuilder::openFor() {}

void SystemBuilder::closeFor()
{
    Statement* body = takeLastStatement();
    std::vector<expression_t> head = takeOperands(3);
    appendStatement(new ForStatement(head[0], head[1], head[2], body));
}

void SystemBuilder::openWhile() {}

void SystemBuilder::closeWhile()
{
    Statement* body = takeLastStatement();
    appendStatement(new WhileStatement(popFragment(), body));
}

void SystemBuilder::openDoWhile() {}

void SystemBuilder::closeDoWhile()
{
    Statement* body = takeLastStatement();
    appendStatement(new DoWhileStatement(body, popFragment()));
}

void SystemBuilder::openIf() {}

void SystemBuilder::elseBranch() {}

void SystemBuilder::closeIf(int hasElse)
{
    Statement* otherwise = hasElse ? takeLastStatement() : nullptr;
    Statement* then = takeLastStatement();
    appendStatement(new IfStatement(popFragment(), then, otherwise));
}

void SystemBuilder::addBreak()
{
    // Compilation has no code for break and continue.
    reportError("Break statements are not supported");
    appendStatement(new BreakStatement());
}

void SystemBuilder::addContinue()
{
    reportError("Continue statements are not supported");
    appendStatement(new ContinueStatement());
}

void SystemBuilder::openSwitch()
{
    const expression_t value = popFragment();
    if (currentFunction != nullptr)
        blocks.push_back(new SwitchStatement(currentFrame, value));
}

void SystemBuilder::closeSwitch()
{
    closeInnerBlock();
}

void SystemBuilder::openCase()
{
    const expression_t value = popFragment();
    if (currentFunction != nullptr)
        blocks.push_back(new CaseStatement(currentFrame, value));
}

void SystemBuilder::closeCase()
{
    closeInnerBlock();
}

void SystemBuilder::openDefault()
{
    if (currentFunction != nullptr)
        blocks.push_back(new DefaultStatement(currentFrame));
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
    appendStatement(hasValue ? new ReturnStatement(popFragment()) : new ReturnStatement());
}

} // namespace VEKT
