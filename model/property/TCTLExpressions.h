#ifndef MODEL_TCTL_EXPRESSIONS_H
#define MODEL_TCTL_EXPRESSIONS_H

#include "model/code/Expression.h"
#include "model/property/TCTLExpression.h"

#include <utility>

// left and right.
class AndExpr : public AbstractTCTLExpression {
public:
    AndExpr(TCTLExpressionHandle left, TCTLExpressionHandle right)
        : left_(std::move(left)), right_(std::move(right))
    {
    }

    TCTLExpression* getLeft() const { return left_.get(); }
    TCTLExpression* getRight() const { return right_.get(); }

    // left, right, then visitAndExpr.
    void accept(TCTLVisitor& visitor) override;
    bool isTimeInvariant() const override { return false; }
    // "(" left " and " right ")".
    void print(std::ostream& out) const override;
    int getKind() const override { return andKind; }
    // OrExpr(not left, not right).
    TCTLExpressionHandle negate() override;
    // left, and only when it holds, right.
    bool evaluate(PublicState& state) override;
    // left.restrict, then right.restrict.
    void restrict(StateList& states) override;
    // Every conjunction of left's form followed by every one of right's:
    // for each a of left's, for each b of right's, a's terms then b's.
    void toDNF(std::vector<Conjunction>& out) override;

private:
    TCTLExpressionHandle left_;
    TCTLExpressionHandle right_;
};

// left or right. A leads-to property p --> q is carried as the OrExpr
// with left p and right q. Either side may be null only for printing.
class OrExpr : public AbstractTCTLExpression {
public:
    OrExpr(TCTLExpressionHandle left, TCTLExpressionHandle right)
        : left_(std::move(left)), right_(std::move(right))
    {
    }

    TCTLExpression* getLeft() const { return left_.get(); }
    TCTLExpression* getRight() const { return right_.get(); }

    // left, right, then visitOrExpr.
    void accept(TCTLVisitor& visitor) override;
    bool isTimeInvariant() const override { return false; }
    // "(" left " or " right ")", a missing side written "(NULL)".
    void print(std::ostream& out) const override;
    int getKind() const override { return orKind; }
    // makeConjunction(not left, not right).
    TCTLExpressionHandle negate() override;
    // A disjunction cannot be applied to one zone: throws Bug.
    bool evaluate(PublicState& state) override;
    // The parts satisfying left, then those satisfying right, except the
    // parts that a state of the other side with the same trace id already
    // includes.
    void restrict(StateList& states) override;
    // left's form, then right's.
    void toDNF(std::vector<Conjunction>& out) override;

private:
    TCTLExpressionHandle left_;
    TCTLExpressionHandle right_;
};

// A discrete predicate: a run-time expression, non-zero meaning true.
class TCTLExpressionAdaptor : public AbstractTCTLExpression {
public:
    explicit TCTLExpressionAdaptor(ExpressionHandle expression) : expression_(std::move(expression)) {}

    Expression* getExpression() const { return expression_.get(); }
    // Whether the expression is a Constant other than 0 (the predicate
    // always holds and touches nothing).
    bool isConstantTrue() const;

    // visitTCTLExpressionAdaptor.
    void accept(TCTLVisitor& visitor) override;
    bool isTimeInvariant() const override { return true; }
    // Writes nothing.
    void print(std::ostream& out) const override;
    int getKind() const override { return predicateKind; }
    // An adaptor of NotExpression(expression).
    TCTLExpressionHandle negate() override;
    // The expression's value is not 0.
    bool evaluate(PublicState& state) override;

private:
    ExpressionHandle expression_;
};

// When a and b are both clock conjunctions (kind 0), appends b's terms to a
// and returns a (a is extended in place: pass only fresh expressions);
// otherwise a new AndExpr(a, b).
TCTLExpressionHandle makeConjunction(const TCTLExpressionHandle& a, const TCTLExpressionHandle& b);

#endif
