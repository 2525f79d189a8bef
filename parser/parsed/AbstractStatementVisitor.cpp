/*
 * Default traversal for statement trees. Each accept call dispatches back into this visitor, so a
 * subclass that overrides one visit method still gets the walk through every other kind of
 * statement. Expressions held by statements (conditions, initialisers, steps, case labels) are
 * never visited; only nested statements are.
 */
#include "parser/parsed/AbstractStatementVisitor.h"

#include "parser/parsed/Statement.h"

namespace VEKT {

int AbstractStatementVisitor::visitStatement(Statement*)
{
    return 0;
}

// Goes through accept rather than calling a visit method directly, so the child's own class, and
// any override for it, decides what runs.
int AbstractStatementVisitor::visitChild(Statement* statement)
{
    return statement ? statement->accept(this) : 0;
}

int AbstractStatementVisitor::visitEmptyStatement(EmptyStatement* statement)
{
    return visitStatement(statement);
}

int AbstractStatementVisitor::visitExprStatement(ExprStatement* statement)
{
    return visitStatement(statement);
}

int AbstractStatementVisitor::visitForStatement(ForStatement* statement)
{
    return statement ? visitChild(statement->stat) : 0;
}

int AbstractStatementVisitor::visitWhileStatement(WhileStatement* statement)
{
    return statement ? visitChild(statement->stat) : 0;
}

int AbstractStatementVisitor::visitDoWhileStatement(DoWhileStatement* statement)
{
    return statement ? visitChild(statement->stat) : 0;
}

int AbstractStatementVisitor::visitChildren(BlockStatement* block)
{
    int result = 0;
    if (!block)
        return result;
    // Each child's result replaces the previous one, and a null child leaves it unchanged: a block
    // holding a statement answering 3 and then a null gives 3.
    for (Statement* child : *block)
        if (child)
            result = child->accept(this);
    return result;
}

int AbstractStatementVisitor::visitBlockStatement(BlockStatement* statement)
{
    return visitChildren(statement);
}

int AbstractStatementVisitor::visitSwitchStatement(SwitchStatement* statement)
{
    return visitChildren(statement);
}

int AbstractStatementVisitor::visitCaseStatement(CaseStatement* statement)
{
    return visitChildren(statement);
}

int AbstractStatementVisitor::visitDefaultStatement(DefaultStatement* statement)
{
    return visitChildren(statement);
}

int AbstractStatementVisitor::visitIfStatement(IfStatement* statement)
{
    if (!statement)
        return 0;
    int result = visitChild(statement->trueCase);
    // Without an else branch the then-branch result is kept, so an if whose then-branch answers 5
    // answers 5.
    if (statement->falseCase)
        result = statement->falseCase->accept(this);
    return result;
}

int AbstractStatementVisitor::visitBreakStatement(BreakStatement* statement)
{
    return visitStatement(statement);
}

int AbstractStatementVisitor::visitContinueStatement(ContinueStatement* statement)
{
    return visitStatement(statement);
}

int AbstractStatementVisitor::visitReturnStatement(ReturnStatement* statement)
{
    return visitStatement(statement);
}

} // namespace VEKT
