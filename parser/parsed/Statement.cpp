/*
 * Implements statement ownership and visitor dispatch. Deletion is iterative: a destructor gathers
 * its direct sub-statements into an intrusive chain threaded through nextDying. It then repeatedly
 * takes the head of the chain, lets that statement push its own sub-statements onto the chain, and
 * deletes it. Every owner pointer is nulled or cleared before the delete, so the dying statement's
 * destructor finds nothing left to chain and stack depth stays constant however deep the nesting.
 * Each accept only calls the visitor operation of its own class.
 */
#include "parser/parsed/Statement.h"

#include <utility>

namespace VEKT {

void Statement::deleteSubStatements() noexcept
{
    // Worked trace: an if with then = block [A, B] and else = C chains to C then the block. C is
    // deleted first; the block then gives up B then A and is deleted; B and A follow.
    Statement* dying = nullptr;
    giveUpSubStatements(dying);
    while (dying != nullptr) {
        Statement* next = dying;
        dying = next->nextDying;
        next->giveUpSubStatements(dying);
        delete next;
    }
}

// Leaves carry no sub-statements, so the chain stays as it is.
void Statement::giveUpSubStatements(Statement*&) noexcept {}

void Statement::chain(Statement*& dying, Statement*& sub) noexcept
{
    if (sub != nullptr) {
        // Links through the statement's own field, so chaining never allocates or throws, which
        // the noexcept deletion path relies on.
        sub->nextDying = dying;
        dying = std::exchange(sub, nullptr);
    }
}

int EmptyStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitEmptyStatement(this);
}

ExprStatement::ExprStatement(expression_t expr) : expr(std::move(expr)) {}

int ExprStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitExprStatement(this);
}

ForStatement::ForStatement(expression_t init, expression_t cond, expression_t step,
                           Statement* stat)
    : init(std::move(init)), cond(std::move(cond)), step(std::move(step)), stat(stat)
{
}

// Each owning class calls deleteSubStatements from its own destructor, because a virtual call made
// in the base destructor would reach only the base giveUpSubStatements.
ForStatement::~ForStatement()
{
    deleteSubStatements();
}

void ForStatement::giveUpSubStatements(Statement*& dying) noexcept
{
    chain(dying, stat);
}

int ForStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitForStatement(this);
}

WhileStatement::WhileStatement(expression_t cond, Statement* stat)
    : cond(std::move(cond)), stat(stat)
{
}

WhileStatement::~WhileStatement()
{
    deleteSubStatements();
}

void WhileStatement::giveUpSubStatements(Statement*& dying) noexcept
{
    chain(dying, stat);
}

int WhileStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitWhileStatement(this);
}

DoWhileStatement::DoWhileStatement(Statement* stat, expression_t cond)
    : stat(stat), cond(std::move(cond))
{
}

DoWhileStatement::~DoWhileStatement()
{
    deleteSubStatements();
}

void DoWhileStatement::giveUpSubStatements(Statement*& dying) noexcept
{
    chain(dying, stat);
}

int DoWhileStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitDoWhileStatement(this);
}

BlockStatement::BlockStatement(frame_t frame) : frame(std::move(frame)) {}

BlockStatement::~BlockStatement()
{
    deleteSubStatements();
}

void BlockStatement::giveUpSubStatements(Statement*& dying) noexcept
{
    for (Statement*& statement : statements)
        chain(dying, statement);
    // Clearing is required because the block's destructor calls giveUpSubStatements again; stale
    // pointers would otherwise be chained and deleted a second time. Switch, case and default
    // share this through the inherited destructor.
    statements.clear();
}

int BlockStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitBlockStatement(this);
}

void BlockStatement::appendStatement(Statement* statement)
{
    try {
        statements.push_back(statement);
    } catch (...) {
        // Deleting here keeps the ownership promise when push_back fails; the exception still
        // reaches the caller.
        delete statement;
        throw;
    }
}

Statement* BlockStatement::removeLastStatement()
{
    if (statements.empty())
        return nullptr;
    Statement* last = statements.back();
    statements.pop_back();
    return last;
}

SwitchStatement::SwitchStatement(frame_t frame, expression_t expr)
    : BlockStatement(std::move(frame)), expr(std::move(expr))
{
}

int SwitchStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitSwitchStatement(this);
}

CaseStatement::CaseStatement(frame_t frame, expression_t expr)
    : BlockStatement(std::move(frame)), expr(std::move(expr))
{
}

int CaseStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitCaseStatement(this);
}

DefaultStatement::DefaultStatement(frame_t frame) : BlockStatement(std::move(frame)) {}

int DefaultStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitDefaultStatement(this);
}

IfStatement::IfStatement(expression_t cond, Statement* trueCase, Statement* falseCase)
    : cond(std::move(cond)), trueCase(trueCase), falseCase(falseCase)
{
}

IfStatement::~IfStatement()
{
    deleteSubStatements();
}

void IfStatement::giveUpSubStatements(Statement*& dying) noexcept
{
    chain(dying, trueCase);
    chain(dying, falseCase);
}

int IfStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitIfStatement(this);
}

int BreakStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitBreakStatement(this);
}

int ContinueStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitContinueStatement(this);
}

ReturnStatement::ReturnStatement() = default;

ReturnStatement::ReturnStatement(expression_t value) : value(std::move(value)) {}

int ReturnStatement::accept(StatementVisitor* visitor)
{
    return visitor->visitReturnStatement(this);
}

} // namespace VEKT
