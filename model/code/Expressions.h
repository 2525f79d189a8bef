#ifndef MODEL_EXPRESSIONS_H
#define MODEL_EXPRESSIONS_H

#include "model/code/Expression.h"

#include <utility>

// The small run-time expressions that compilation and the property code
// put around compiled code. None raises anything of its own: evaluation
// failures of the operands pass through unchanged.

// A fixed value.
class Constant : public Expression {
public:
    explicit Constant(int value) : value_(value) {}

    int getValue() const { return value_; }

    void accept(ExpressionVisitor& visitor) override;
    int evaluate(PublicState& state) override;
    bool mayFail() const override { return false; }

private:
    int value_;
};

// 1 when the operand evaluates to 0, else 0.
class NotExpression : public Expression {
public:
    explicit NotExpression(ExpressionHandle operand) : operand_(std::move(operand)) {}

    Expression* getOperand() const { return operand_.get(); }

    void accept(ExpressionVisitor& visitor) override;
    int evaluate(PublicState& state) override;
    bool mayFail() const override { return operand_->mayFail(); }

private:
    ExpressionHandle operand_;
};

// Evaluates left (its value dropped), then right; yields right's value.
class CommaExpression : public Expression {
public:
    CommaExpression(ExpressionHandle left, ExpressionHandle right)
        : left_(std::move(left)), right_(std::move(right))
    {
    }

    Expression* getLeft() const { return left_.get(); }
    Expression* getRight() const { return right_.get(); }

    void accept(ExpressionVisitor& visitor) override;
    int evaluate(PublicState& state) override;
    bool mayFail() const override { return left_->mayFail() || right_->mayFail(); }

private:
    ExpressionHandle left_;
    ExpressionHandle right_;
};

// 1 when process `process` of the state is at its location `number`
// (ControlState::getNumber), else 0. Precondition: the process exists.
class StateExpression : public Expression {
public:
    StateExpression(int process, int number) : process_(process), number_(number) {}

    int getProcess() const { return process_; }
    int getNumber() const { return number_; }

    void accept(ExpressionVisitor& visitor) override;
    int evaluate(PublicState& state) override;
    bool mayFail() const override { return false; }

private:
    int process_;
    int number_;
};

// An operator over two operands. The right operand is evaluated first,
// then the left; the value is apply(left value, right value).
class BinaryExpression : public Expression {
public:
    BinaryExpression(ExpressionHandle left, ExpressionHandle right)
        : left_(std::move(left)), right_(std::move(right))
    {
    }

    Expression* getLeft() const { return left_.get(); }
    Expression* getRight() const { return right_.get(); }

    int evaluate(PublicState& state) override;
    bool mayFail() const override { return left_->mayFail() || right_->mayFail(); }
    virtual int apply(int left, int right) const = 0;
    // The range {lo, hi} of the operator over left in [lo1, hi1] and right
    // in [lo2, hi2].
    virtual std::pair<int, int> getRange(int lo1, int hi1, int lo2, int hi2) const = 0;

private:
    ExpressionHandle left_;
    ExpressionHandle right_;
};

// left * right, wrapping in 32 bits.
class Product : public BinaryExpression {
public:
    using BinaryExpression::BinaryExpression;

    void accept(ExpressionVisitor& visitor) override;
    int apply(int left, int right) const override;
    // The least and the greatest of the four corner products, computed
    // exactly and clamped to the int range.
    std::pair<int, int> getRange(int lo1, int hi1, int lo2, int hi2) const override;
};

#endif
