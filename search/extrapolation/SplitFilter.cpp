/*
 * Cuts each state put in along a fixed list of difference constraints, with the negations
 * precomputed beside them so each level tests a zone against both sides. put walks the list for
 * one part of the state; wherever the zone straddles a constraint it keeps the constrained part
 * and pushes a clone for the negated side onto pending_, tagged with the next level. A finished
 * part goes downstream, and then the most recently pushed part resumes from its level.
 */
#include "search/extrapolation/SplitFilter.h"

bool zoneMeets(const Region* zone, const dbm_constraint_t& constraint)
{
    const uint32_t i = uint32_t(constraint.i);
    const uint32_t j = uint32_t(constraint.j);
    return constraint.raw >= zone->bound(i, j) || dbm_bound_negate(constraint.raw) < zone->bound(j, i);
}

dbm_constraint_t negation(const dbm_constraint_t& constraint)
{
    return {constraint.j, constraint.i, dbm_bound_negate(constraint.raw)};
}

SplitFilter::SplitFilter(std::vector<dbm_constraint_t> constraints, pipeline::Sink<GlobalState>* downstream)
    : constraints_(std::move(constraints))
{
    // negations_[k] always belongs to constraints_[k]; put indexes both by the same level.
    negations_.reserve(constraints_.size());
    for (const dbm_constraint_t& constraint : constraints_)
        negations_.push_back(negation(constraint));
    // next is set directly, so the filter works without a separate connect.
    next = downstream;
}

bool SplitFilter::put(GlobalState* state)
{
    // Releases this call's pending parts when downstream throws.
    struct Unwind {
        std::vector<Pending>& pending;
        size_t base;
        // On a normal return pending_ is already back to base, so this does nothing then.
        ~Unwind()
        {
            while (pending.size() > base) {
                pending.back().state->release();
                pending.pop_back();
            }
        }
    } unwind{pending_, pending_.size()};

    bool result = false;
    GlobalState* current = state;
    size_t level = 0;
    for (;;) {
        try {
            for (; level < constraints_.size(); ++level) {
                const dbm_constraint_t& constraint = constraints_[level];
                const dbm_constraint_t& opposite = negations_[level];
                // A zone that meets only one side already lies wholly within it and passes this
                // level uncut.
                if (zoneMeets(current->getZone(), constraint) && zoneMeets(current->getZone(), opposite)) {
                    GlobalState* other = current->clone();
                    current->constrain(&constraint, 1);
                    other->constrain(&opposite, 1);
                    try {
                        // The clone already lies within the negation at this level, so it resumes
                        // at the following one.
                        pending_.push_back({other, level + 1});
                    } catch (...) {
                        other->release();
                        throw;
                    }
                }
            }
        } catch (...) {
            // The part in hand goes back; the pending ones go with the unwind.
            current->release();
            throw;
        }
        // The call comes before the or, so every part reaches downstream even after one returns
        // true.
        result = next->put(current) || result;
        // Stopping at the depth found on entry leaves parts pushed by an enclosing put to that
        // put.
        if (pending_.size() == unwind.base)
            return result;
        current = pending_.back().state;
        level = pending_.back().next;
        pending_.pop_back();
    }
}
