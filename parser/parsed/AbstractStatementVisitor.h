#ifndef PARSER_ABSTRACT_STATEMENT_VISITOR_H
#define PARSER_ABSTRACT_STATEMENT_VISITOR_H

#include "parser/parsed/StatementVisitor.h"

namespace VEKT {

class Statement;

// Walks a statement tree and hands every leaf statement (empty,
// expression, break, continue, return) to visitStatement. Loops visit
// their body, blocks (and switch, case and default) their statements in
// order, an if statement its then-branch and then its else-branch. The
// result is that of the last statement visited, 0 when there is none.
// Absent (null) statements are skipped and count as 0.
class AbstractStatementVisitor : public StatementVisitor {
public:
    // Called for each leaf statement; the default answers 0.
    virtual int visitStatement(Statement* statement);

    int visitEmptyStatement(EmptyStatement* statement) override;
    int visitExprStatement(ExprStatement* statement) override;
    int visitForStatement(ForStatement* statement) override;
    int visitWhileStatement(WhileStatement* statement) override;
    int visitDoWhileStatement(DoWhileStatement* statement) override;
    int visitBlockStatement(BlockStatement* statement) override;
    int visitSwitchStatement(SwitchStatement* statement) override;
    int visitCaseStatement(CaseStatement* statement) override;
    int visitDefaultStatement(DefaultStatement* statement) override;
    int visitIfStatement(IfStatement* statement) override;
    int visitBreakStatement(BreakStatement* statement) override;
    int visitContinueStatement(ContinueStatement* statement) override;
    int visitReturnStatement(ReturnStatement* statement) override;

private:
    int visitChild(Statement* statement);
    int visitChildren(BlockStatement* block);
};

} // namespace VEKT

#endif
