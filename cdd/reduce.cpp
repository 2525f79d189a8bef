#include "cdd/reduce.h"

#include "cdd/apply.h"
#include "cdd/basic.h"
#include "cdd/cycle.h"
#include "cdd/make.h"
#include "cdd/refs.h"
#include "cdd/state.h"
#include "cdd/workstack.h"

namespace {

cdd_ref_t reduce_rec(cdd_ref_t r, cdd_cycle_t* detector);

cdd_ref_t reduce_bool(cdd_ref_t r, uint32_t level, cdd_cycle_t* detector)
{
    const cdd_ref_t* children = cdd_bool_children(cdd_node(r));
    cdd_ref_t complement = r & 1;
    cdd_ref_t low = reduce_rec(children[0] ^ complement, detector);
    cdd_ref(low);
    cdd_ref_t high = reduce_rec(children[1] ^ complement, detector);
    cdd_ref(high);
    cdd_ref_t result = cdd_make_bool_node(level, low, high);
    cdd_drop_ref(low);
    cdd_drop_ref(high);
    return result;
}

cdd_ref_t reduce_diff(cdd_ref_t r, uint32_t level, cdd_cycle_t* detector)
{
    const cdd_level_info_t& info = cdd_state.levels[level];
    uint32_t i = info.clock_i;
    uint32_t j = info.clock_j;
    const cdd_pair_t* pairs = cdd_pairs(cdd_node(r));
    cdd_ref_t complement = r & 1;
    auto child = [&](uint32_t k) { return pairs[k].child ^ complement; };
    bool changed = false;

    // The first interval feasible on this path.
    uint32_t k = 0;
    for (;; ++k) {
        cdd_cycle_push(detector, i, j, pairs[k].bound);
        if (cdd_cycle_consistent(detector)) {
            break;
        }
        cdd_cycle_pop(detector, i);
        if (pairs[k + 1].bound == DBM_INFINITY) {
            return reduce_rec(child(k + 1), detector);
        }
    }
    changed = k > 0;
    cdd_ref_t first = reduce_rec(child(k), detector);
    cdd_cycle_pop(detector, i);
    cdd_ref(first);
    changed |= first != child(k);

    cdd_pair_frame frame;
    cdd_ref_t previous = first;
    for (uint32_t next = k + 1; pairs[next - 1].bound != DBM_INFINITY; ++next) {
        dbm_bound_t low = pairs[next - 1].bound;
        cdd_cycle_push(detector, j, i, cdd_negate_bound(low));
        if (!cdd_cycle_consistent(detector)) {
            cdd_cycle_pop(detector, j);
            changed = true;
            break;
        }
        bool bounded = pairs[next].bound != DBM_INFINITY;
        if (bounded) {
            cdd_cycle_push(detector, i, j, pairs[next].bound);
        }
        cdd_ref_t reduced = reduce_rec(child(next), detector);
        if (bounded) {
            cdd_cycle_pop(detector, i);
        }
        cdd_cycle_pop(detector, j);
        changed |= reduced != child(next);
        if (reduced != previous) {
            cdd_pair_push(previous, low);
            cdd_ref(reduced);
            previous = reduced;
        }
    }
    cdd_pair_push(previous, DBM_INFINITY);

    cdd_ref_t result = r;
    uint32_t n = frame.size();
    if (changed) {
        cdd_ref_t firstComplement = first & 1;
        cdd_pair_t* emitted = frame.pairs();
        for (uint32_t e = 0; e < n; ++e) {
            emitted[e].child ^= firstComplement;
        }
        result = cdd_make_diff_node_grow(level, emitted, n) ^ firstComplement;
    }
    for (uint32_t e = 0; e < n; ++e) {
        cdd_drop_ref(frame.pairs()[e].child);
    }
    return result;
}

cdd_ref_t reduce_rec(cdd_ref_t r, cdd_cycle_t* detector)
{
    if (cdd_is_terminal(r)) {
        return r;
    }
    uint32_t level = cdd_level_of(r);
    if (cdd_state.levels[level].type == CDD_LEVEL_BOOL) {
        return reduce_bool(r, level, detector);
    }
    return reduce_diff(r, level, detector);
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
    bool equal = cdd_reduce(difference) == cdd_false;
    cdd_drop_ref(difference);
    return equal;
}
