#ifndef PARSER_STATEMENT_H
#define PARSER_STATEMENT_H

#include "parser/parsed/StatementVisitor.h"
#include "parser/parsed/declarations.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/symbols.h"

#include <vector>

namespace VEKT {

// A statement of a function body. A statement owns its sub-statements:
// deleting it deletes them (absent, null ones are allowed everywhere), one
// statement after another rather than by recursion and without allocating,
// so that no nesting is too deep to delete.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    virtual ~Statement() = default;

    // Calls the visitor's operation for this statement's class and returns
    // its result.
    virtual int accept(StatementVisitor* visitor) = 0;

protected:
    // Deletes the sub-statements and everything they own; the destructor
    // of each class that owns sub-statements calls it.
    void deleteSubStatements() noexcept;
    // Puts every sub-statement this class owns at the head of `dying`, the
    // last one first, and forgets it.
    virtual void giveUpSubStatements(Statement*& dying) noexcept;
    // Puts `sub`, unless null, at the head of `dying` and nulls it.
    static void chain(Statement*& dying, Statement*& sub) noexcept;

private:
    // The next statement of the chain being deleted.
    Statement* nextDying = nullptr;
};

class EmptyStatement : public Statement {
public:
    int accept(StatementVisitor* visitor) override;
};

class ExprStatement : public Statement {
public:
    explicit ExprStatement(expression_t expr);
    int accept(StatementVisitor* visitor) override;

    expression_t expr;
};

class ForStatement : public Statement {
public:
    // Takes ownership of `stat`.
    ForStatement(expression_t init, expression_t cond, expression_t step, Statement* stat);
    ~ForStatement() override;
    int accept(StatementVisitor* visitor) override;

    expression_t init;
    expression_t cond;
    expression_t step;
    Statement* stat;

private:
    void giveUpSubStatements(Statement*& dying) noexcept override;
};

class WhileStatement : public Statement {
public:
    // Takes ownership of `stat`.
    WhileStatement(expression_t cond, Statement* stat);
    ~WhileStatement() override;
    int accept(StatementVisitor* visitor) override;

    expression_t cond;
    Statement* stat;

private:
    void giveUpSubStatements(Statement*& dying) noexcept override;
};

class DoWhileStatement : public Statement {
public:
    // Takes ownership of `stat`.
    DoWhileStatement(Statement* stat, expression_t cond);
    ~DoWhileStatement() override;
    int accept(StatementVisitor* visitor) override;

    Statement* stat;
    expression_t cond;

private:
    void giveUpSubStatements(Statement*& dying) noexcept override;
};

// A sequence of statements over a scope. A function body is a block whose
// scope holds the parameters. The block's scope is `frame` below; the
// inherited declarations_t::frame stays empty.
class BlockStatement : public Statement, public declarations_t {
public:
    using iterator = std::vector<Statement*>::iterator;
    using const_iterator = std::vector<Statement*>::const_iterator;

    explicit BlockStatement(frame_t frame);
    // Deletes the statements from the last to the first.
    ~BlockStatement() override;
    int accept(StatementVisitor* visitor) override;

    // Appends `statement`; the block owns it, also when appending throws
    // std::bad_alloc (the statement is then deleted).
    void appendStatement(Statement* statement);
    // Removes the last statement and hands it to the caller, who owns it
    // from then on. Null when the block is empty.
    Statement* removeLastStatement();

    iterator begin() { return statements.begin(); }
    iterator end() { return statements.end(); }
    const_iterator begin() const { return statements.begin(); }
    const_iterator end() const { return statements.end(); }

    frame_t frame;

private:
    void giveUpSubStatements(Statement*& dying) noexcept override;

    std::vector<Statement*> statements;
};

// The body of a switch, a case or a default is a block over the scope
// current where it opened.
class SwitchStatement : public BlockStatement {
public:
    SwitchStatement(frame_t frame, expression_t expr);
    int accept(StatementVisitor* visitor) override;

    expression_t expr;
};

class CaseStatement : public BlockStatement {
public:
    CaseStatement(frame_t frame, expression_t expr);
    int accept(StatementVisitor* visitor) override;

    // The case label.
    expression_t expr;
};

class DefaultStatement : public BlockStatement {
public:
    explicit DefaultStatement(frame_t frame);
    int accept(StatementVisitor* visitor) override;
};

class IfStatement : public Statement {
public:
    // Takes ownership of both branches; `falseCase` is null without else.
    IfStatement(expression_t cond, Statement* trueCase, Statement* falseCase = nullptr);
    ~IfStatement() override;
    int accept(StatementVisitor* visitor) override;

    expression_t cond;
    Statement* trueCase;
    Statement* falseCase;

private:
    void giveUpSubStatements(Statement*& dying) noexcept override;
};

class BreakStatement : public Statement {
public:
    int accept(StatementVisitor* visitor) override;
};

class ContinueStatement : public Statement {
public:
    int accept(StatementVisitor* visitor) override;
};

class ReturnStatement : public Statement {
public:
    ReturnStatement();
    explicit ReturnStatement(expression_t value);
    int accept(StatementVisitor* visitor) override;

    // Empty for a return without value.
    expression_t value;
};

} // namespace VEKT

#endif
