/*
 * Declares the double-dispatch interface over the thirteen statement classes. Forward declarations
 * suffice because only pointers appear. Statement.h includes this header, and this header includes
 * nothing, so the two never include each other.
 */
#ifndef PARSER_STATEMENT_VISITOR_H
#define PARSER_STATEMENT_VISITOR_H

namespace VEKT {

class EmptyStatement;
class ExprStatement;
class ForStatement;
class WhileStatement;
class DoWhileStatement;
class BlockStatement;
class SwitchStatement;
class CaseStatement;
class DefaultStatement;
class IfStatement;
class BreakStatement;
class ContinueStatement;
class ReturnStatement;

// One operation per statement class; Statement::accept calls the one of
// its class and returns its result.
class StatementVisitor {
public:
    // Virtual so that a visitor deleted through this interface runs its subclass destructor.
    virtual ~StatementVisitor() = default;

    virtual int visitEmptyStatement(EmptyStatement* statement) = 0;
    virtual int visitExprStatement(ExprStatement* statement) = 0;
    virtual int visitForStatement(ForStatement* statement) = 0;
    virtual int visitWhileStatement(WhileStatement* statement) = 0;
    virtual int visitDoWhileStatement(DoWhileStatement* statement) = 0;
    // Only plain blocks reach this. Switch, case and default override accept and arrive at their
    // own operations, even though they derive from BlockStatement.
    virtual int visitBlockStatement(BlockStatement* statement) = 0;
    virtual int visitSwitchStatement(SwitchStatement* statement) = 0;
    virtual int visitCaseStatement(CaseStatement* statement) = 0;
    virtual int visitDefaultStatement(DefaultStatement* statement) = 0;
    virtual int visitIfStatement(IfStatement* statement) = 0;
    virtual int visitBreakStatement(BreakStatement* statement) = 0;
    virtual int visitContinueStatement(ContinueStatement* statement) = 0;
    virtual int visitReturnStatement(ReturnStatement* statement) = 0;
};

} // namespace VEKT

#endif
