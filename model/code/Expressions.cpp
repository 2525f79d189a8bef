/*
 * Evaluation and visitor walks of the small run-time expressions. Each accept hands the operands
 * to the visitor before the node itself, and each evaluate recurses through the operand handles on
 * the same state. Product wraps in unsigned 32-bit arithmetic, while its range is worked out in 64
 * bits.
 */
#include "model/code/Expressions.h"

#include "model/system/ControlState.h"
#include "model/code/ExpressionVisitor.h"
#include "model/state/PublicState.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void Constant::accept(ExpressionVisitor& visitor) { visitor.visitConstant(this); }

int Constant::evaluate(PublicState&) { return value_; }

void NotExpression::accept(ExpressionVisitor& visitor)
{
    operand_->accept(visitor);
    visitor.visitNotExpression(this);
}

int NotExpression::evaluate(PublicState& state) { return operand_->evaluate(state) == 0 ? 1 : 0; }

void CommaExpression::accept(ExpressionVisitor& visitor)
{
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitCommaExpression(this);
}

int CommaExpression::evaluate(PublicState& state)
{
    // The value is dropped, but any change the left operand made to the state is in place before
    // the right one runs.
    left_->evaluate(state);
    return right_->evaluate(state);
}

void StateExpression::accept(ExpressionVisitor& visitor) { visitor.visitStateExpression(this); }

int StateExpression::evaluate(PublicState& state)
{
    return state.getLocation(process_)->getNumber() == number_ ? 1 : 0;
}

int BinaryExpression::evaluate(PublicState& state)
{
    int right = right_->evaluate(state);
    int left = left_->evaluate(state);
    return apply(left, right);
}

void Product::accept(ExpressionVisitor& visitor)
{
    getLeft()->accept(visitor);
    getRight()->accept(visitor);
    visitor.visitProduct(this);
}

int Product::apply(int left, int right) const
{
    // Unsigned multiplication wraps modulo 2^32, so 65536 * 65536 yields 0.
    return int(uint32_t(left) * uint32_t(right));
}

std::pair<int, int> Product::getRange(int lo1, int hi1, int lo2, int hi2) const
{
    // For left in [-2, 3] and right in [-4, 5] the corners are 8, -10, -12 and 15, giving {-12,
    // 15}. A corner such as INT_MIN * INT_MIN clamps to INT_MAX.
    const int64_t corners[] = {int64_t(lo1) * lo2, int64_t(lo1) * hi2, int64_t(hi1) * lo2,
                               int64_t(hi1) * hi2};
    auto [least, greatest] = std::minmax_element(std::begin(corners), std::end(corners));
    auto clamp = [](int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); };
    return {clamp(*least), clamp(*greatest)};
}
