/*
 * Reduces clock-difference diagrams to their feasible paths, and applies a binary operation while
 * reducing on the fly. Both recursions walk down from the top, pushing on one cycle detector the
 * bounds of each interval they enter and popping them on return, so the detector holds the current
 * path's constraints. feasible_level does the per-level work through a source: node_source reads
 * one node, apply_source the merged intervals of two operands.
 */
#include "cdd/reduce.h"

#include "cdd/apply.h"
#include "cdd/basic.h"
#include "cdd/cycle.h"
#include "cdd/extras.h"
#include "cdd/intervals.h"
#include "cdd/make.h"
#include "cdd/refs.h"
#include "cdd/state.h"
#include "cdd/workstack.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

cdd_ref_t reduce_rec(cdd_ref_t r, cdd_cycle_t* detector);

// The feasible part of one clock-difference level x_i - x_j whose
// intervals come from source: size(), bound(k), original(k) (the child as
// it stands, 0 when there is none) and compute(k) (the child under the
// constraints pushed for interval k). Returns unchanged when it is not 0
// and nothing changed.
template <class Source>
cdd_ref_t feasible_level(uint32_t level, Source& source, cdd_ref_t unchanged, cdd_cycle_t* detector)
{
    const cdd_level_info_t& info = cdd_state.levels[level];
    uint32_t i = info.clock_i;
    uint32_t j = info.clock_j;
    uint32_t n = source.size();
    // With no original node (unchanged is 0) a node is always made, so changed starts true.
    bool changed = unchanged == 0;

    // The first interval feasible on this path; when only the last one is,
    // the level disappears.
    uint32_t k = 0;
    // Only interval k's upper bound is pushed: its lower bound is implied, because x_i - x_j <=
    // bound(k-1) was inconsistent. Example: with bounds [2, 5, INF] and both finite bounds
    // inconsistent, k reaches 2, and the last child, computed with nothing pushed, replaces the
    // level.
    for (;; ++k) {
        if (k + 1 == n) {
            return source.compute(k);
        }
        cdd_cycle_push(detector, i, j, source.bound(k));
        if (cdd_cycle_consistent(detector)) {
            break;
        }
        cdd_cycle_pop(detector, i);
    }
    changed |= k > 0;
    // The reference keeps first alive while later intervals allocate, which may collect garbage.
    cdd_ref_t first = source.compute(k);
    cdd_cycle_pop(detector, i);
    cdd_ref(first);
    changed |= first != source.original(k);

    cdd_pair_frame frame;
    cdd_ref_t previous = first;
    for (uint32_t next = k + 1; next < n; ++next) {
        dbm_bound_t low = source.bound(next - 1);
        // Pushes x_i - x_j > low, written as x_j - x_i <= the negated bound.
        cdd_cycle_push(detector, j, i, cdd_negate_bound(low));
        if (!cdd_cycle_consistent(detector)) {
            cdd_cycle_pop(detector, j);
            // Lower bounds ascend, so every later interval is infeasible too; previous then runs
            // on to DBM_INFINITY.
            changed = true;
            break;
        }
        bool bounded = source.bound(next) != DBM_INFINITY;
        if (bounded) {
            cdd_cycle_push(detector, i, j, source.bound(next));
        }
        cdd_ref_t child = source.compute(next);
        if (bounded) {
            cdd_cycle_pop(detector, i);
        }
        cdd_cycle_pop(detector, j);
        changed |= child != source.original(next);
        // An equal child extends the previous interval; each child that opens a new one takes a
        // temporary reference, so every pair in the frame holds one.
        if (child != previous) {
            cdd_pair_push(previous, low);
            cdd_ref(child);
            previous = child;
        }
    }
    cdd_pair_push(previous, DBM_INFINITY);

    cdd_ref_t result = unchanged;
    uint32_t count = frame.size();
    if (changed) {
        // The normaliser may complement children in place; the drops below still reach the right
        // nodes because cdd_drop_ref masks off the complement bit.
        result = cdd_make_diff_node_normalised(level, frame.pairs(), count);
    }
    for (uint32_t e = 0; e < count; ++e) {
        cdd_drop_ref(frame.pairs()[e].child);
    }
    return result;
}

// The intervals of one node, reduced one by one.
class node_source {
public:
    // A complemented r complements every child, applied in original() through complement_, which
    // is bit 0 of r.
    node_source(cdd_ref_t r, cdd_cycle_t* detector)
        : pairs_(cdd_pairs(cdd_node(r))), complement_(r & 1), size_(cdd_node_width(cdd_node(r))),
          detector_(detector)
    {
    }
    uint32_t size() const { return size_; }
    dbm_bound_t bound(uint32_t k) const { return pairs_[k].bound; }
    cdd_ref_t original(uint32_t k) const { return pairs_[k].child ^ complement_; }
    cdd_ref_t compute(uint32_t k) const { return reduce_rec(original(k), detector_); }

private:
    const cdd_pair_t* pairs_;
    cdd_ref_t complement_;
    uint32_t size_;
    cdd_cycle_t* detector_;
};

// Applies step to the two children of a boolean level (low gets a
// temporary reference while high is computed).
template <class Step>
cdd_ref_t bool_level(uint32_t level, cdd_ref_t lowChild, cdd_ref_t highChild, Step step)
{
    cdd_ref_t low = step(lowChild);
    cdd_ref(low);
    cdd_ref_t high = step(highChild);
    cdd_ref(high);
    cdd_ref_t result = cdd_make_bool_node(level, low, high);
    // The made node holds its own child references; a result left with count 0 is dead until its
    // caller's cdd_ref or cdd_hand_out revives it.
    cdd_drop_ref(low);
    cdd_drop_ref(high);
    return result;
}

cdd_ref_t reduce_rec(cdd_ref_t r, cdd_cycle_t* detector)
{
    if (cdd_is_terminal(r)) {
        return r;
    }
    uint32_t level = cdd_level_of(r);
    if (cdd_state.levels[level].type == CDD_LEVEL_BOOL) {
        const cdd_ref_t* children = cdd_bool_children(cdd_node(r));
        return bool_level(level, children[0] ^ (r & 1), children[1] ^ (r & 1),
                          [detector](cdd_ref_t child) { return reduce_rec(child, detector); });
    }
    node_source source(r, detector);
    // r is passed as unchanged: with nothing dropped, merged or reduced, r itself comes back and
    // no node is made.
    return feasible_level(level, source, r, detector);
}

cdd_ref_t apply_feasible_rec(cdd_ref_t a, cdd_ref_t b, cdd_cycle_t* detector);

// The merged intervals of two operands at one level.
class apply_source {
public:
    apply_source(cdd_ref_t a, cdd_ref_t b, uint32_t level, cdd_cycle_t* detector) : detector_(detector)
    {
        cdd_intervals left(a, level);
        cdd_intervals right(b, level);
        uint32_t i = 0;
        uint32_t j = 0;
        for (;;) {
            // Cuts at every bound of either side. Example: left [3, INF] and right [5, INF] give
            // (3, l0, r0), (5, l1, r0), (INF, l1, r1); an equal bound advances both sides.
            dbm_bound_t bound = std::min(left.bound(i), right.bound(j));
            intervals_.push_back({bound, left.child(i), right.child(j)});
            if (bound == DBM_INFINITY) {
                break;
            }
            i += left.bound(i) == bound;
            j += right.bound(j) == bound;
        }
    }
    uint32_t size() const { return uint32_t(intervals_.size()); }
    dbm_bound_t bound(uint32_t k) const { return intervals_[k].bound; }
    cdd_ref_t original(uint32_t) const { return 0; }
    cdd_ref_t compute(uint32_t k) const
    {
        return apply_feasible_rec(intervals_[k].a, intervals_[k].b, detector_);
    }

private:
    struct interval {
        dbm_bound_t bound;
        cdd_ref_t a;
        cdd_ref_t b;
    };
    std::vector<interval> intervals_;
    cdd_cycle_t* detector_;
};

cdd_ref_t apply_feasible_rec(cdd_ref_t a, cdd_ref_t b, cdd_cycle_t* detector)
{
    if (cdd_ref_t result = cdd_apply_terminal(a, b, cdd_state.applyOp)) {
        return reduce_rec(result, detector);
    }
    // The terminal has the largest level, so the smaller level is the upper one and is split
    // first.
    uint32_t level = std::min(cdd_level_of(a), cdd_level_of(b));
    if (cdd_state.levels[level].type == CDD_LEVEL_BOOL) {
        cdd_ref_t a0, a1, b0, b1;
        cdd_bool_cofactors(a, level, &a0, &a1);
        cdd_bool_cofactors(b, level, &b0, &b1);
        cdd_ref_t low = apply_feasible_rec(a0, b0, detector);
        cdd_ref(low);
        cdd_ref_t high = apply_feasible_rec(a1, b1, detector);
        cdd_ref(high);
        cdd_ref_t result = cdd_make_bool_node(level, low, high);
        cdd_drop_ref(low);
        cdd_drop_ref(high);
        return result;
    }
    apply_source source(a, b, level, detector);
    return feasible_level(level, source, 0, detector);
}

} // namespace

cdd_ref_t cdd_reduce(cdd_ref_t cdd)
{
    if (cdd_is_terminal(cdd)) {
        return cdd;
    }
    cdd_cycle_t detector;
    cdd_cycle_init(&detector, cdd_state.clockCount);
    return cdd_hand_out(reduce_rec(cdd, &detector));
}

bool cdd_equivalent(cdd_ref_t a, cdd_ref_t b)
{
    cdd_ref_t difference = cdd_apply(a, b, CDD_XOR);
    cdd_ref(difference);
    cdd_ref_t reduced = cdd_reduce(difference);
    cdd_ref(reduced);
    bool equal = reduced == cdd_false;
    cdd_drop_ref(reduced);
    cdd_drop_ref(difference);
    return equal;
}

cdd_ref_t cdd_apply_feasible(cdd_ref_t a, cdd_ref_t b, uint32_t op)
{
    cdd_cycle_t detector;
    cdd_cycle_init(&detector, cdd_state.clockCount);
    // apply_feasible_rec reads the operation from cdd_state.applyOp; the old value is restored on
    // both the normal and the exception path, so an enclosing apply keeps its own.
    uint32_t saved = std::exchange(cdd_state.applyOp, op);
    cdd_ref_t result;
    try {
        result = apply_feasible_rec(a, b, &detector);
    } catch (...) {
        cdd_state.applyOp = saved;
        throw;
    }
    cdd_state.applyOp = saved;
    return cdd_hand_out(result);
}
