/*
 * Computes an int vector from the progress expressions and compares two such vectors
 * componentwise, so one measure is ahead only where all of its components are. An empty measure
 * answers true to >= and > and false to !=.
 */
#include "search/storage/ProgressMeasure.h"

ProgressMeasure::ProgressMeasure(PublicState& state, const std::vector<ExpressionHandle>& expressions)
{
    components_.reserve(expressions.size());
    for (const ExpressionHandle& expression : expressions)
        components_.push_back(expression->evaluate(state));
}

void ProgressMeasure::increment()
{
    // The addition goes through unsigned so that the wrap at the largest int is defined rather
    // than signed overflow.
    for (int& component : components_)
        component = int(unsigned(component) + 1u);
}

bool ProgressMeasure::operator>=(const ProgressMeasure& other) const
{
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] < other.components_[i])
            return false;
    return true;
}

bool ProgressMeasure::operator>(const ProgressMeasure& other) const
{
    // This test is strict in every component: (2 3) > (1 3) is false because 3 <= 3.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] <= other.components_[i])
            return false;
    return true;
}

bool ProgressMeasure::operator!=(const ProgressMeasure& other) const
{
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] != other.components_[i])
            return true;
    return false;
}

void ProgressMeasure::print(std::ostream& out) const
{
    out << '(';
    for (size_t i = 0; i < components_.size(); ++i) {
        if (i > 0)
            out << ' ';
        out << components_[i];
    }
    out << ')';
}
