/*
 * Evaluates a measure only where its guard holds: a guard of 0 gives noProgress, and otherwise the
 * result is the measure's value.
 */
#include "search/storage/ProgressExpression.h"

void ProgressExpression::accept(ExpressionVisitor& visitor)
{
    guard_->accept(visitor);
    measure_->accept(visitor);
}

int ProgressExpression::evaluate(PublicState& state)
{
    if (guard_->evaluate(state) == 0)
        return noProgress;
    return measure_->evaluate(state);
}

ExpressionHandle makeProgressExpression(const System::ProgressMeasure& entry)
{
    // Without a guard the measure is returned unwrapped.
    if (!entry.first)
        return entry.second;
    return ExpressionHandle(new ProgressExpression(entry.first, entry.second));
}
