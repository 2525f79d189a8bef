#ifndef SEARCH_STORAGE_PROGRESS_MEASURE_H
#define SEARCH_STORAGE_PROGRESS_MEASURE_H

#include "model/code/Expression.h"
#include "model/state/PublicState.h"

#include <ostream>
#include <vector>

// The value of a model's progress expressions on one state, one component
// per expression. The comparisons are componentwise over this measure's
// length; the other measure must be at least as long.
class ProgressMeasure {
public:
    ProgressMeasure() = default;
    // Evaluates every expression on the state, in order; evaluation
    // failures pass.
    ProgressMeasure(PublicState& state, const std::vector<ExpressionHandle>& expressions);

    const std::vector<int>& components() const { return components_; }

    // Adds 1 to every component (the largest int wraps to the smallest).
    void increment();

    // Every component is at least the other's.
    bool operator>=(const ProgressMeasure& other) const;
    // Every component is greater than the other's.
    bool operator>(const ProgressMeasure& other) const;
    // Some component differs.
    bool operator!=(const ProgressMeasure& other) const;

    // "(" then the components separated by " ", then ")".
    void print(std::ostream& out) const;

private:
    std::vector<int> components_;
};

#endif
