#ifndef SEARCH_EXTRAPOLATION_NORMALISATION_INFO_H
#define SEARCH_EXTRAPOLATION_NORMALISATION_INFO_H

#include "dbm/bound.h"
#include "dbm/extrapolation.h"
#include "model/code/ExpressionVisitor.h"
#include "model/system/ModelVisitor.h"
#include "model/property/TCTLVisitor.h"

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

// Orders difference constraints by i, then j (both unsigned), then raw.
struct DifferenceOrder {
    bool operator()(const dbm_constraint_t& a, const dbm_constraint_t& b) const;
};

using DifferenceSet = std::set<dbm_constraint_t, DifferenceOrder>;

// The lower-bound and upper-bound constants of one clock.
struct LowerUpper {
    int32_t lower;
    int32_t upper;

    bool operator==(const LowerUpper&) const = default;
};

// The clock constants that the extrapolations need: per clock the largest
// constant of a lower-bound and of an upper-bound comparison, and every
// difference constraint met. Filled by letting clock constraints accept
// it: a property, a location (its invariant), an edge (its clock guard)
// or a whole System (every location and edge).
//
// Every clock index that a visited constraint can denote must lie below
// the clock count taken at construction; another one throws Bug.
class NormalisationInfo : public ModelVisitor, public ExpressionVisitor, public TCTLVisitor {
public:
    // The constant of a clock that nothing compares, -1073741823.
    static constexpr int32_t unused = DBM_UNUSED_CLOCK;

    // One entry per clock of ClockInfo (at least one), all unused except
    // the reference clock's 0; no difference constraint. Build it after
    // the model is compiled.
    NormalisationInfo();

    const std::vector<int32_t>& getLower() const { return lower_; }
    const std::vector<int32_t>& getUpper() const { return upper_; }
    const DifferenceSet& getDifferences() const { return differences_; }
    // Whether some difference constraint was met: the local extrapolations
    // cannot handle the model and property then.
    bool hasDifferences() const { return !differences_.empty(); }

    // Records nothing.
    void visitSystem(System* system) override;
    // Lets the invariant, if any, accept this info.
    void visitControlState(ControlState* location) override;
    // Lets the clock guard, if any, accept this info; the assignment, if
    // any, accepts the expression face, which records nothing.
    void visitTransition(Transition* edge) override;
    // Records every term x_i - x_j < c or <= c, with i any clock of the
    // term's I set, j any of its J set and c any value of its range [lo,
    // hi] (cut to ClockConstraint::maxBound in magnitude): with I empty,
    // lower[j] rises to -min(lo, hi); with J empty, upper[i] to
    // max(lo, hi); otherwise, when max >= 0, lower[i] and upper[i] rise to
    // max and (i, j, c) is added for every c, and when min <= 0, lower[j]
    // and upper[j] rise to -min and the negation (j, i, -c) is added for
    // every c. A difference bound 0 is thus recorded both ways.
    void visitClockExpr(ClockExpr* expression) override;

    bool operator==(const NormalisationInfo& other) const;
    bool operator!=(const NormalisationInfo& other) const { return !(*this == other); }

    // "Maximum lower bounds: " and every lower constant followed by " ",
    // a newline; the same for "Maximum upper bounds: "; then
    // "Difference constraints: " and every difference constraint in set
    // order as region::printConstraint writes it, followed by " ", a
    // newline.
    void print(std::ostream& out) const;

    // bounds[k] = max(bounds[k], lower[k], upper[k]) of the info, for every
    // entry of bounds (no more entries than the info has clocks).
    static void mergeMaxBounds(std::vector<int32_t>& bounds, const NormalisationInfo& info);
    // Raises bounds[k].lower to the info's lower[k] and bounds[k].upper to
    // its upper[k], for every entry of bounds (as many as above).
    static void mergeLUBounds(std::vector<LowerUpper>& bounds, const NormalisationInfo& info);

private:
    // Entry `clock` raised to at least value.
    static void raise(std::vector<int32_t>& entries, int clock, int32_t value);
    // Throws Bug for a clock outside the tables.
    void checkClock(int clock) const;

    std::vector<int32_t> lower_;
    std::vector<int32_t> upper_;
    DifferenceSet differences_;
};

#endif
