#ifndef SEARCH_STORAGE_PROGRESS_EXPRESSION_H
#define SEARCH_STORAGE_PROGRESS_EXPRESSION_H

#include "model/code/Expression.h"
#include "model/system/System.h"

#include <utility>

// A guarded progress measure: the measure's value where the guard holds,
// noProgress where it does not.
class ProgressExpression : public Expression {
public:
    static constexpr int noProgress = -1073741823;

    // Both non-null.
    ProgressExpression(ExpressionHandle guard, ExpressionHandle measure)
        : guard_(std::move(guard)), measure_(std::move(measure))
    {
    }

    // The guard, then the measure, accept the visitor.
    void accept(ExpressionVisitor& visitor) override;
    // Failures of either expression pass.
    int evaluate(PublicState& state) override;

private:
    ExpressionHandle guard_;
    ExpressionHandle measure_;
};

// The measure of a System's progress entry when it has no guard, else a new
// ProgressExpression of the two.
ExpressionHandle makeProgressExpression(const System::ProgressMeasure& entry);

#endif
