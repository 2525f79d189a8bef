#ifndef MODEL_INCREMENT_META_H
#define MODEL_INCREMENT_META_H

#include "model/code/Expression.h"

#include <utility>

// Adds 1 to one meta variable of the full state (no bound check, wrapping)
// and yields 0: the search-depth counter.
class IncrementMeta : public Expression {
public:
    explicit IncrementMeta(int index) : index_(index) {}

    int getIndex() const { return index_; }

    // Visits nothing.
    void accept(ExpressionVisitor& visitor) override;
    // Needs PublicState::getGlobalState (a recorder throws Bug there).
    int evaluate(PublicState& state) override;
    // (0, 0).
    std::pair<int, int> getRange() const { return {0, 0}; }

private:
    int index_;
};

#endif
