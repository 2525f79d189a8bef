#ifndef MODEL_CLOCK_EXPR_H
#define MODEL_CLOCK_EXPR_H

#include "dbm/bound.h"
#include "model/code/Expression.h"
#include "model/property/TCTLExpression.h"

#include <set>
#include <vector>

struct Region;

// One term x_i - x_j < bound (strict) or x_i - x_j <= bound. i, j and the
// bound are run-time expressions: i and j give clock indices, the bound
// its constant on a state. The index sets say which clocks i and j may
// denote (empty: only the reference clock), [lower, upper] the bound's
// range; both are for the extrapolation analysis.
class ClockConstraint {
public:
    // The largest magnitude of a bound constant that a zone can hold; an
    // evaluated bound beyond it throws ClockBoundOutOfRange.
    static constexpr int maxBound = 1073741822;

    ClockConstraint(ExpressionHandle i, ExpressionHandle j, ExpressionHandle bound, bool strict,
                    std::set<int> iClocks, std::set<int> jClocks, int lower, int upper);

    Expression* getI() const { return i_.get(); }
    Expression* getJ() const { return j_.get(); }
    Expression* getBound() const { return bound_.get(); }
    bool isStrict() const { return strict_; }
    const std::set<int>& getIClocks() const { return iClocks_; }
    const std::set<int>& getJClocks() const { return jClocks_; }
    int getLower() const { return lower_; }
    int getUpper() const { return upper_; }

    // not (x_i - x_j < b) is x_j - x_i <= -b, not (x_i - x_j <= b) is
    // x_j - x_i < -b: (j, i, Product(Constant(-1), bound), not strict, the
    // sets swapped, range [-upper, -lower] clamped to the int range).
    ClockConstraint negate() const;

    // The constraint on the state: i, then j, then the bound are evaluated.
    // weakenLowerBound makes a term with i = 0 non-strict. A bound whose
    // magnitude exceeds maxBound throws ClockBoundOutOfRange; the operands'
    // own failures throw CannotEvaluateExpression.
    dbm_constraint_t evaluate(PublicState& state, bool weakenLowerBound) const;

private:
    ExpressionHandle i_;
    ExpressionHandle j_;
    ExpressionHandle bound_;
    bool strict_;
    std::set<int> iClocks_;
    std::set<int> jClocks_;
    int lower_;
    int upper_;
};

// A conjunction of clock constraints, in the order they were added.
class ClockExpr : public AbstractTCTLExpression {
public:
    // The conjunction of one term.
    explicit ClockExpr(ClockConstraint term) { terms_.push_back(std::move(term)); }

    const std::vector<ClockConstraint>& getTerms() const { return terms_; }
    // Appends the other's terms to this one's.
    void append(const ClockExpr& other);

    // visitClockExpr.
    void accept(TCTLVisitor& visitor) override;
    bool isTimeInvariant() const override { return false; }
    // Writes nothing.
    void print(std::ostream& out) const override;
    int getKind() const override { return clockKind; }
    // ((not t1 or not t2) or not t3) ..., each side a one-term ClockExpr;
    // a single term gives its one-term negation.
    TCTLExpressionHandle negate() override;
    // Evaluates every term in order, then conjoins all of them with the
    // state's zone in one PublicState::constrain; that call's answer.
    bool evaluate(PublicState& state) override;

    // The terms evaluated on the state, those with i = 0 made non-strict,
    // conjoined with the given zone (not the state's); true when it stays
    // non-empty. Evaluation failures throw before the zone is touched.
    bool constrain(PublicState& state, Region* zone) const;

private:
    // Appends the evaluated terms to out, in order.
    void evaluateTerms(PublicState& state, bool weakenLowerBounds, std::vector<dbm_constraint_t>& out) const;

    std::vector<ClockConstraint> terms_;
};

#endif
