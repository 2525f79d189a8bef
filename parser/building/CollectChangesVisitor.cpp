/*
 * Walks a statement tree depth first and hands each non-empty expression it reaches to
 * collectWrites, which adds to the changes set the visitor was given. Loop headers, conditions,
 * switch and case values and returned values are all included, while break and continue add
 * nothing.
 */
#include "parser/building/CollectChangesVisitor.h"

#include "parser/parsed/Statement.h"

namespace VEKT {

namespace {

int visitIfPresent(Statement* statement, StatementVisitor* visitor)
{
    // A missing child, such as an absent else branch, changes nothing.
    return statement != nullptr ? statement->accept(visitor) : 0;
}

} // namespace

void CollectChangesVisitor::collect(const expression_t& expression)
{
    // An empty expression, such as an omitted for condition, is skipped before collectWrites.
    if (!expression.empty())
        expression.collectWrites(changes);
}

int CollectChangesVisitor::visitEmptyStatement(EmptyStatement*)
{
    return 0;
}

int CollectChangesVisitor::visitExprStatement(ExprStatement* statement)
{
    collect(statement->expr);
    return 0;
}

int CollectChangesVisitor::visitForStatement(ForStatement* statement)
{
    collect(statement->init);
    collect(statement->cond);
    collect(statement->step);
    return visitIfPresent(statement->stat, this);
}

int CollectChangesVisitor::visitWhileStatement(WhileStatement* statement)
{
    collect(statement->cond);
    return visitIfPresent(statement->stat, this);
}

int CollectChangesVisitor::visitDoWhileStatement(DoWhileStatement* statement)
{
    collect(statement->cond);
    return visitIfPresent(statement->stat, this);
}

int CollectChangesVisitor::visitBlockStatement(BlockStatement* statement)
{
    for (Statement* inner : *statement)
        visitIfPresent(inner, this);
    return 0;
}

int CollectChangesVisitor::visitSwitchStatement(SwitchStatement* statement)
{
    collect(statement->expr);
    // Switch, case and default reuse the block walk for their inner statements, after their own
    // value is collected.
    return visitBlockStatement(statement);
}

int CollectChangesVisitor::visitCaseStatement(CaseStatement* statement)
{
    collect(statement->expr);
    return visitBlockStatement(statement);
}

int CollectChangesVisitor::visitDefaultStatement(DefaultStatement* statement)
{
    return visitBlockStatement(statement);
}

int CollectChangesVisitor::visitIfStatement(IfStatement* statement)
{
    collect(statement->cond);
    // Both branches count, since either may run.
    visitIfPresent(statement->trueCase, this);
    visitIfPresent(statement->falseCase, this);
    return 0;
}

int CollectChangesVisitor::visitBreakStatement(BreakStatement*)
{
    return 0;
}

int CollectChangesVisitor::visitContinueStatement(ContinueStatement*)
{
    return 0;
}

int CollectChangesVisitor::visitReturnStatement(ReturnStatement* statement)
{
    // A returned value may itself assign, as in return x++.
    collect(statement->value);
    return 0;
}

} // namespace VEKT
