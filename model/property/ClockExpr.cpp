/*
 * Clock constraints whose clock indices and bound are expressions, turned into DBM constraints on
 * a state, and their conjunction as a property. Every term is evaluated into a list before any
 * zone is changed, so an evaluation failure leaves the zone as it was. The whole list is then
 * applied in one call.
 */
#include "model/property/ClockExpr.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "model/code/Expressions.h"
#include "model/state/PublicState.h"
#include "model/state/Region.h"
#include "model/property/TCTLExpressions.h"
#include "model/property/TCTLVisitor.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The negation is done in int64 first so -INT_MIN cannot overflow: an upper of INT_MIN becomes
// 2147483648 and is clamped to INT_MAX.
int clampToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Terms of a usual conjunction fit here without touching the heap.
constexpr size_t inlineTerms = 8;

} // namespace

ClockConstraint::ClockConstraint(ExpressionHandle i, ExpressionHandle j, ExpressionHandle bound, bool strict,
                                 std::set<int> iClocks, std::set<int> jClocks, int lower, int upper)
    : i_(std::move(i)), j_(std::move(j)), bound_(std::move(bound)), strict_(strict), iClocks_(std::move(iClocks)),
      jClocks_(std::move(jClocks)), lower_(lower), upper_(upper)
{
}

ClockConstraint ClockConstraint::negate() const
{
    // The bound is wrapped rather than computed, so the negation still evaluates per state.
    return ClockConstraint(j_, i_, new Product(new Constant(-1), bound_), !strict_, jClocks_, iClocks_,
                           clampToInt(-int64_t(upper_)), clampToInt(-int64_t(lower_)));
}

dbm_constraint_t ClockConstraint::evaluate(PublicState& state, bool weakenLowerBound) const
{
    int i = i_->evaluate(state);
    int j = j_->evaluate(state);
    int bound = bound_->evaluate(state);
    // Checked before encoding, so an out-of-range value never reaches dbm_bound_strict or
    // dbm_bound_weak.
    if (bound > maxBound || bound < -maxBound)
        throw ClockBoundOutOfRange("Clock bound out of range (its magnitude must be below %d)", maxBound + 1);
    // With i = 0 the term is x_0 - x_j, a lower bound on clock j, and only that case is weakened.
    // For example, x > 3, which is 0 - x < -3, becomes x >= 3.
    bool strict = strict_ && !(weakenLowerBound && i == 0);
    return {i, j, strict ? dbm_bound_strict(bound) : dbm_bound_weak(bound)};
}

void ClockExpr::append(const ClockExpr& other)
{
    // Copied first: other may be this expression.
    std::vector<ClockConstraint> added = other.terms_;
    terms_.insert(terms_.end(), added.begin(), added.end());
}

void ClockExpr::accept(TCTLVisitor& visitor) { visitor.visitClockExpr(this); }

void ClockExpr::print(std::ostream&) const {}

TCTLExpressionHandle ClockExpr::negate()
{
    TCTLExpressionHandle result = new ClockExpr(terms_.front().negate());
    for (size_t k = 1; k < terms_.size(); ++k)
        result = new OrExpr(result, new ClockExpr(terms_[k].negate()));
    return result;
}

bool ClockExpr::evaluate(PublicState& state)
{
    size_t n = terms_.size();
    // Up to inlineTerms constraints go in a stack array. Longer conjunctions use a vector, with
    // the same order and result.
    if (n <= inlineTerms) {
        dbm_constraint_t list[inlineTerms];
        for (size_t k = 0; k < n; ++k)
            list[k] = terms_[k].evaluate(state, false);
        return state.constrain(list, int(n));
    }
    std::vector<dbm_constraint_t> list;
    evaluateTerms(state, false, list);
    return state.constrain(list.data(), int(list.size()));
}

bool ClockExpr::constrain(PublicState& state, Region* zone) const
{
    std::vector<dbm_constraint_t> list;
    evaluateTerms(state, true, list);
    // A single term takes the one-constraint call. More terms are applied together by
    // dbm_constrain_list.
    if (list.size() == 1)
        return dbm_constrain_one(zone->bounds(), zone->dimension(), uint32_t(list[0].i), uint32_t(list[0].j),
                                 list[0].raw);
    return dbm_constrain_list(zone->bounds(), zone->dimension(), list.data(), list.size());
}

void ClockExpr::evaluateTerms(PublicState& state, bool weakenLowerBounds, std::vector<dbm_constraint_t>& out) const
{
    out.reserve(terms_.size());
    for (const ClockConstraint& term : terms_)
        out.push_back(term.evaluate(state, weakenLowerBounds));
}
