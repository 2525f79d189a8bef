/*
 * Converts between zones and diagrams. cdd_from_zone stacks one interval node per minimal
 * constraint, from the deepest level up. cdd_take_zone uses follow_path, which records the steps
 * of one path and also constrains a matrix with them. It then either removes that zone's piece
 * from the diagram or, when the path holds no valuation, cuts the path out with path_cube and
 * tries again. Every intermediate diagram is referenced before the one it replaces is dropped.
 */
#include "cdd/zone.h"

#include "cdd/apply.h"
#include "cdd/basic.h"
#include "cdd/levels.h"
#include "cdd/make.h"
#include "cdd/reduce.h"
#include "cdd/refs.h"
#include "cdd/state.h"

#include "dbm/dbm.h"
#include "dbm/minimal.h"

#include <vector>

namespace {

// One step of a path: an interval of a clock-difference level, or a branch
// of a boolean level (high for the high child).
struct path_step {
    uint32_t level;
    dbm_bound_t low;
    dbm_bound_t up;
    bool high;
    bool inZone;  // held by the zone written out
};

// The conjunction of the steps (all of them, or those the zone does not
// hold), built from the deepest level up.
cdd_ref_t path_cube(const std::vector<path_step>& path, bool outsideZoneOnly)
{
    cdd_ref_t cube = cdd_true;
    // Walking from the last step to the first wraps each new node around the cube built so far, so
    // the first step ends up at the root.
    for (size_t k = path.size(); k-- > 0;) {
        const path_step& step = path[k];
        if (outsideZoneOnly && step.inZone) {
            continue;
        }
        cdd_ref_t node;
        if (cdd_state.levels[step.level].type == CDD_LEVEL_BOOL) {
            // The chosen branch leads on to the cube and the other branch to false, so the node
            // holds only that branch.
            node = step.high ? cdd_make_bool_node(step.level, cdd_false, cube)
                             : cdd_make_bool_node(step.level, cube, cdd_false);
        } else {
            node = cdd_interval_over(step.level, step.low, step.up, cube);
        }
        cdd_ref(node);
        cdd_drop_ref(cube);
        cube = node;
    }
    cdd_release(cube);
    return cdd_hand_out(cube);
}

// Follows the first non-false child from the root of cdd, recording the
// steps and constraining dbm with those it can hold. False when the zone
// becomes empty.
bool follow_path(cdd_ref_t cdd, dbm_bound_t* dbm, uint32_t dim, std::vector<path_step>& path)
{
    std::vector<uint32_t> touched(dbm_touched_words(dim), 0);
    bool feasible = true;
    dbm_init(dbm, dim);
    for (cdd_ref_t r = cdd; !cdd_is_terminal(r);) {
        uint32_t level = cdd_level_of(r);
        const cdd_level_info_t& info = cdd_state.levels[level];
        cdd_node_t* node = cdd_node(r);
        // The low bit of a reference marks a complemented edge; XOR-ing it into each child gives
        // the child as seen through r.
        cdd_ref_t complement = r & 1;
        if (info.type == CDD_LEVEL_BOOL) {
            cdd_ref_t low = cdd_bool_children(node)[0] ^ complement;
            bool high = low == cdd_false;
            path.push_back(path_step{level, 0, 0, high, false});
            r = high ? cdd_bool_children(node)[1] ^ complement : low;
            continue;
        }
        const cdd_pair_t* pairs = cdd_pairs(node);
        // Take the first interval unless its child is false; otherwise take the second, whose
        // lower end is the first interval's upper bound.
        uint32_t k = (pairs[0].child ^ complement) == cdd_false ? 1 : 0;
        dbm_bound_t low = k == 0 ? DBM_MINUS_INFINITY : pairs[0].bound;
        dbm_bound_t up = pairs[k].bound;
        bool inZone = info.clock_i < dim;
        path.push_back(path_step{level, low, up, false, inZone});
        // Once the zone is empty the steps are still recorded, so path_cube can cut out the whole
        // path.
        if (inZone && feasible) {
            if (k == 1) {
                feasible = dbm_constrain_touched(dbm, dim, info.clock_j, info.clock_i, cdd_negate_bound(low),
                                                 touched.data());
            }
            if (feasible && up != DBM_INFINITY) {
                feasible = dbm_constrain_touched(dbm, dim, info.clock_i, info.clock_j, up, touched.data());
            }
        }
        r = pairs[k].child ^ complement;
    }
    // The constraints were stored without closing. One closure over the touched clocks completes
    // the zone and detects emptiness, for instance a path that needs a clock below 0, which
    // dbm_init already excludes.
    return feasible && dbm_close_touched(dbm, dim, touched.data());
}

} // namespace

cdd_ref_t cdd_from_zone(const dbm_bound_t* dbm, uint32_t dim)
{
    if (dbm_is_empty(dbm, dim)) {
        return cdd_false;
    }
    if (dim <= 1) {
        return cdd_true;
    }
    // Bit i*dim+j stands for entry (i, j), as the lookups below read it, and is filled by
    // dbm_minimal_constraints.
    std::vector<uint32_t> bits(dbm_bit_matrix_words(dim), 0);
    dbm_minimal_constraints(dbm, dim, bits.data());
    cdd_ref_t result = cdd_true;
    for (uint32_t level = uint32_t(cdd_state.levels.size()); level-- > 0;) {
        const cdd_level_info_t& info = cdd_state.levels[level];
        if (info.type != CDD_LEVEL_CLOCK || info.clock_i >= dim) {
            continue;
        }
        uint32_t i = info.clock_i;
        uint32_t j = info.clock_j;
        bool hasUp = dbm_bit_is_set(bits.data(), i * dim + j);
        // Entry (i, j) bounds x_i - x_j from above; entry (j, i) bounds x_j - x_i, whose negation
        // is the lower bound of x_i - x_j.
        bool hasLow = dbm_bit_is_set(bits.data(), j * dim + i);
        if (!hasUp && !hasLow) {
            continue;
        }
        dbm_bound_t up = hasUp ? cdd_loosen_bound(dbm[i * dim + j]) : DBM_INFINITY;
        dbm_bound_t low = hasLow ? cdd_negate_bound(cdd_loosen_bound(dbm[j * dim + i])) : DBM_MINUS_INFINITY;
        cdd_ref_t node = cdd_interval_over(level, low, up, result);
        cdd_ref(node);
        cdd_drop_ref(result);
        result = node;
    }
    cdd_release(result);
    return cdd_hand_out(result);
}

cdd_ref_t cdd_take_zone(cdd_ref_t cdd, dbm_bound_t* dbm, uint32_t dim)
{
    cdd_ref_t current = cdd;
    // Holding its own reference lets each round drop current the same way, including the caller's
    // diagram in the first round.
    cdd_ref(current);
    std::vector<path_step> path;
    for (;;) {
        if (current == cdd_false) {
            break;
        }
        path.clear();
        if (follow_path(current, dbm, dim, path)) {
            cdd_ref_t piece = cdd_from_zone(dbm, dim);
            cdd_ref(piece);
            // Steps the matrix cannot express (boolean branches, clocks >= dim) are added to the
            // piece, so only what this path covers is removed.
            cdd_ref_t outside = path_cube(path, true);
            if (outside != cdd_true) {
                cdd_ref(outside);
                cdd_ref_t joint = cdd_apply(piece, outside, CDD_AND);
                cdd_ref(joint);
                cdd_drop_ref(piece);
                cdd_drop_ref(outside);
                piece = joint;
            }
            // Flipping the low bit complements piece, so the rest is current and not piece.
            cdd_ref_t rest = cdd_apply(current, piece ^ 1, CDD_AND);
            cdd_ref(rest);
            cdd_drop_ref(piece);
            cdd_drop_ref(current);
            cdd_release(rest);
            return cdd_hand_out(rest);
        }
        // The path holds no valuation with non-negative clocks: drop it.
        cdd_ref_t cube = path_cube(path, false);
        cdd_ref(cube);
        cdd_ref_t cut = cdd_apply(current, cube ^ 1, CDD_AND);
        cdd_ref(cut);
        cdd_drop_ref(cube);
        cdd_ref_t rest = cdd_reduce(cut);
        cdd_ref(rest);
        cdd_drop_ref(cut);
        bool progress = rest != current;
        cdd_drop_ref(current);
        current = rest;
        if (!progress) {
            break;  // only when cdd was not reduced; nothing is lost
        }
    }
    if (dim > 0) {
        dbm_init(dbm, dim);
        // A diagonal below (0, <=) makes dbm_is_empty report the matrix as empty.
        dbm[0] = -1;
    }
    cdd_release(current);
    return cdd_hand_out(current);
}
