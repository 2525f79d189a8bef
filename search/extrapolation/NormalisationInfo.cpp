/*
 * Gathers, per clock, the largest lower-bound and upper-bound constants and the set of difference
 * constraints from every clock constraint visited. Model visits only route a location's invariant
 * or an edge's clock guard to visitClockExpr, which does all the recording. Entries only rise (by
 * max) and constraints only join a set, so visits can come in any order and repeating one changes
 * nothing. The merge helpers fold one info's tables into caller-owned vectors.
 */
#include "search/extrapolation/NormalisationInfo.h"

#include "base/Exceptions.h"
#include "model/property/ClockExpr.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/code/Expression.h"
#include "model/state/Region.h"
#include "model/system/Transition.h"

#include <algorithm>
#include <cstdint>

bool DifferenceOrder::operator()(const dbm_constraint_t& a, const dbm_constraint_t& b) const
{
    // The unsigned casts match the unsigned indices that print and zoneMeets pass on.
    if (a.i != b.i)
        return uint32_t(a.i) < uint32_t(b.i);
    if (a.j != b.j)
        return uint32_t(a.j) < uint32_t(b.j);
    // For one clock pair a smaller raw is the tighter bound, so such constraints sort from
    // tightest to loosest.
    return a.raw < b.raw;
}

// upper_ is sized from lower_, which relies on lower_ being declared before upper_; max with 1
// keeps the reference clock's entry even with no clocks.
NormalisationInfo::NormalisationInfo()
    : lower_(size_t(std::max(ClockInfo::size(), 1)), unused), upper_(lower_.size(), unused)
{
    lower_[0] = 0;
    upper_[0] = 0;
}

void NormalisationInfo::visitSystem(System*) {}

void NormalisationInfo::visitControlState(ControlState* location)
{
    // The info is three visitors at once; the cast picks which accept overload the expression
    // dispatches to.
    if (TCTLExpression* invariant = location->getInvariant())
        invariant->accept(static_cast<TCTLVisitor&>(*this));
}

void NormalisationInfo::visitTransition(Transition* edge)
{
    if (TCTLExpression* guard = edge->getClockGuard())
        guard->accept(static_cast<TCTLVisitor&>(*this));
    if (Expression* assignment = edge->getAssignment())
        assignment->accept(static_cast<ExpressionVisitor&>(*this));
}

void NormalisationInfo::checkClock(int clock) const
{
    // A negative index and one at or past the table size both throw, before any entry is touched.
    if (clock < 0 || size_t(clock) >= lower_.size())
        throw Bug("Clock %d outside the clock bounds of %d clocks", clock, int(lower_.size()));
}

void NormalisationInfo::raise(std::vector<int32_t>& entries, int clock, int32_t value)
{
    int32_t& entry = entries[size_t(clock)];
    // unused is a large negative value, so the first real constant always replaces it.
    entry = std::max(entry, value);
}

void NormalisationInfo::visitClockExpr(ClockExpr* expression)
{
    // A bound beyond ClockConstraint::maxBound never evaluates, so the range
    // is cut to it: the raw values below then cannot overflow.
    constexpr int64_t limit = ClockConstraint::maxBound;
    for (const ClockConstraint& term : expression->getTerms()) {
        const std::set<int>& is = term.getIClocks();
        const std::set<int>& js = term.getJClocks();
        for (int i : is)
            checkClock(i);
        for (int j : js)
            checkClock(j);
        // Clamping first keeps every later int32_t cast and 2 * c in range; a range given as lo >
        // hi is still handled, as max and min take the larger and smaller end.
        const int64_t lo = std::clamp<int64_t>(term.getLower(), -limit, limit);
        const int64_t hi = std::clamp<int64_t>(term.getUpper(), -limit, limit);
        const int32_t max = int32_t(std::max(lo, hi));
        const int32_t min = int32_t(std::min(lo, hi));
        const bool strict = term.isStrict();

        if (is.empty()) {
            // x_j >= -c or x_j > -c.
            for (int j : js)
                raise(lower_, j, -min);
        } else if (js.empty()) {
            // x_i <= c or x_i < c.
            for (int i : is)
                raise(upper_, i, max);
        } else {
            // Example: x_1 - x_2 <= c for c in [2, 4], not strict: max is 4, so lower[1] and
            // upper[1] rise to 4 and (1, 2) gets raws 5, 7 and 9; min is 2, so no negation is
            // added.
            if (max >= 0) {
                for (int i : is) {
                    raise(lower_, i, max);
                    raise(upper_, i, max);
                }
                for (int i : is)
                    for (int j : js)
                        for (int64_t c = lo; c <= hi; ++c)
                            differences_.insert({i, j, dbm_bound_t(strict ? 2 * c : 2 * c + 1)});
            }
            // Example: a strict range [-1, 0] has min -1, so lower[j] and upper[j] rise to 1 and
            // (j, i) gets raws 3 and 1; max is 0, so the i side is recorded as well.
            if (min <= 0) {
                for (int j : js) {
                    raise(lower_, j, -min);
                    raise(upper_, j, -min);
                }
                // The negation: x_j - x_i < -c, or <= -c for a strict term.
                for (int i : is)
                    for (int j : js)
                        for (int64_t c = lo; c <= hi; ++c)
                            differences_.insert({j, i, dbm_bound_t(strict ? -2 * c + 1 : -2 * c)});
            }
        }
    }
}

bool NormalisationInfo::operator==(const NormalisationInfo& other) const
{
    // Only i, j and raw are compared; both sets share DifferenceOrder, so an element-wise match in
    // order means equal sets.
    auto same = [](const dbm_constraint_t& a, const dbm_constraint_t& b) {
        return a.i == b.i && a.j == b.j && a.raw == b.raw;
    };
    return lower_ == other.lower_ && upper_ == other.upper_
        && std::equal(differences_.begin(), differences_.end(), other.differences_.begin(),
                      other.differences_.end(), same);
}

void NormalisationInfo::print(std::ostream& out) const
{
    out << "Maximum lower bounds: ";
    for (int32_t bound : lower_)
        out << bound << " ";
    out << "\nMaximum upper bounds: ";
    for (int32_t bound : upper_)
        out << bound << " ";
    out << "\nDifference constraints: ";
    for (const dbm_constraint_t& constraint : differences_) {
        region::printConstraint(out, uint32_t(constraint.i), uint32_t(constraint.j), constraint.raw);
        out << " ";
    }
    out << "\n";
}

void NormalisationInfo::mergeMaxBounds(std::vector<int32_t>& bounds, const NormalisationInfo& info)
{
    // bounds may have fewer entries than the info, and the info's extra clocks are then ignored;
    // more entries throw.
    if (bounds.size() > info.lower_.size())
        throw Bug("Merging the bounds of %d clocks into %d", int(info.lower_.size()), int(bounds.size()));
    for (size_t k = 0; k < bounds.size(); ++k)
        bounds[k] = std::max({bounds[k], info.lower_[k], info.upper_[k]});
}

void NormalisationInfo::mergeLUBounds(std::vector<LowerUpper>& bounds, const NormalisationInfo& info)
{
    if (bounds.size() > info.lower_.size())
        throw Bug("Merging the bounds of %d clocks into %d", int(info.lower_.size()), int(bounds.size()));
    for (size_t k = 0; k < bounds.size(); ++k) {
        // Unlike mergeMaxBounds, the lower and upper constants stay apart here.
        bounds[k].lower = std::max(bounds[k].lower, info.lower_[k]);
        bounds[k].upper = std::max(bounds[k].upper, info.upper_[k]);
    }
}
