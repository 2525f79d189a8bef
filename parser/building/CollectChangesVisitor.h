#ifndef PARSER_COLLECT_CHANGES_VISITOR_H
#define PARSER_COLLECT_CHANGES_VISITOR_H

#include "parser/parsed/StatementVisitor.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/symbols.h"

#include <set>

namespace VEKT {

// Collects into a set every symbol a statement tree may change: what its
// expressions (conditions, switch and case values included) may assign,
// and through calls the changes of the functions called and the variables
// passed to their non-constant reference parameters. Absent
// sub-statements are passed over.
class CollectChangesVisitor : public StatementVisitor {
public:
    // `changes` is not owned and must outlive the visitor.
    explicit CollectChangesVisitor(std::set<symbol_t>& changes) : changes(changes) {}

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
    void collect(const expression_t& expression);

    std::set<symbol_t>& changes;
};

} // namespace VEKT

#endif
