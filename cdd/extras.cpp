/*
 * Answers zone inclusion, existential quantification, renaming, validity checks and merging on
 * diagrams. contains_rec and eliminator walk paths from the root, narrowing a private copy of a
 * difference-bound matrix by each interval through restrict_to, so sibling paths never see each
 * other's constraints. rename_rec and merger rebuild diagrams bottom up and memoise each regular
 * node: the first in the shared rename cache keyed by a stamp, the second in a local map that owns
 * one reference per entry. Each public entry point references its result while temporaries are
 * destroyed, and only then gives that reference up.
 */
#include "cdd/extras.h"

#include "cdd/CDD.h"
#include "cdd/apply.h"
#include "cdd/basic.h"
#include "cdd/cache.h"
#include "cdd/make.h"
#include "cdd/reduce.h"
#include "cdd/refs.h"
#include "cdd/state.h"

#include "dbm/dbm.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using matrix = std::vector<dbm_bound_t>;

// A null mask has no bits set. Bit index sits in word index/32 at position index%32, so index 37
// is bit 5 of word 1.
bool bit_set(const uint32_t* mask, uint32_t index) { return mask != nullptr && ((mask[index / 32] >> (index % 32)) & 1); }

// zone restricted to low < x_i - x_j <= up; false when that is empty.
bool restrict_to(matrix& zone, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t low, dbm_bound_t up)
{
    // The lower end is strict, low < x_i - x_j; the negated bound, which bounds x_j - x_i, goes on
    // entry (j, i), and minus infinity adds nothing. The zone may be left partly narrowed when
    // false is returned, so callers pass a copy.
    if (!cdd_is_minus_infinity(low) && !dbm_constrain_one(zone.data(), dim, j, i, cdd_negate_bound(low))) {
        return false;
    }
    // An infinite upper end constrains nothing.
    return up == DBM_INFINITY || dbm_constrain_one(zone.data(), dim, i, j, up);
}

// Interval k runs from pair k-1's bound, exclusive, up to pair k's bound, and the first interval
// starts at minus infinity: with bounds 2, 5 and infinity, interval 1 lies above 2 and up to 5.
dbm_bound_t lower_of(const cdd_pair_t* pairs, uint32_t k) { return k == 0 ? DBM_MINUS_INFINITY : pairs[k - 1].bound; }

// The zone lies inside the diagram when, for each interval the zone meets, the matching child
// contains the part of the zone inside that interval.
bool contains_rec(cdd_ref_t r, const matrix& zone, uint32_t dim)
{
    if (cdd_is_terminal(r)) {
        return r == cdd_true;
    }
    cdd_node_t* node = cdd_node(r);
    // The low bit of a reference complements its node; it is pushed down by XOR onto each child
    // taken.
    cdd_ref_t complement = r & 1;
    const cdd_level_info_t& info = cdd_state.levels[cdd_node_level(node)];
    // The zone fixes no boolean, so both branches must contain it.
    if (info.type == CDD_LEVEL_BOOL) {
        return contains_rec(cdd_bool_children(node)[0] ^ complement, zone, dim)
            && contains_rec(cdd_bool_children(node)[1] ^ complement, zone, dim);
    }
    // Since clock_j < clock_i, checking clock_i alone tells whether the level names a clock
    // outside the zone.
    if (info.clock_i >= dim) {
        return false;
    }
    const cdd_pair_t* pairs = cdd_pairs(node);
    for (uint32_t k = 0; k < cdd_node_width(node); ++k) {
        cdd_ref_t child = pairs[k].child ^ complement;
        // A true child holds any part, so neither a copy nor a check is needed.
        if (child == cdd_true) {
            continue;
        }
        matrix part = zone;
        // An interval the zone does not meet imposes nothing; only a met interval whose child
        // misses part of the zone makes the answer false.
        if (restrict_to(part, dim, info.clock_i, info.clock_j, lower_of(pairs, k), pairs[k].bound)
            && !contains_rec(child, part, dim)) {
            return false;
        }
    }
    return true;
}

// Existential quantification by walking the paths with the closed
// constraints met so far; every path to true adds its projection.
class eliminator {
public:
    // literal_ gets one entry per level, all unset, and result_ starts as the empty set.
    eliminator(const uint32_t* boolMask, const uint32_t* clockMask)
        : boolMask_(boolMask), clockMask_(clockMask), n_(cdd_state.clockCount),
          literal_(cdd_state.levels.size(), -1), result_(cdd_false)
    {
    }

    cdd_ref_t run(cdd_ref_t r)
    {
        // The start zone is unconstrained: every entry is infinite except the weak zero diagonal,
        // with no lower bound of zero on any clock.
        matrix zone(size_t(n_) * n_, DBM_INFINITY);
        for (uint32_t i = 0; i < n_; ++i) {
            zone[i * n_ + i] = DBM_ZERO_WEAK;
        }
        walk(r, zone);
        return result_.ref();
    }

private:
    void walk(cdd_ref_t r, const matrix& zone)
    {
        if (cdd_is_terminal(r)) {
            // Each path reaching true adds the projection of its zone and literals; paths to false
            // add nothing.
            if (r == cdd_true) {
                CDD piece(projection(zone));
                // Disjunction by De Morgan: the complement of the conjunction of both complements.
                result_ = cdd_apply(result_.ref() ^ 1, piece.ref() ^ 1, CDD_AND) ^ 1;
            }
            return;
        }
        cdd_node_t* node = cdd_node(r);
        cdd_ref_t complement = r & 1;
        uint32_t level = cdd_node_level(node);
        const cdd_level_info_t& info = cdd_state.levels[level];
        if (info.type == CDD_LEVEL_BOOL) {
            // A quantified boolean is walked on both sides but recorded as unset, so its
            // projection leaves the variable free.
            bool masked = bit_set(boolMask_, level);
            for (int side = 0; side < 2; ++side) {
                literal_[level] = masked ? -1 : side;
                walk(cdd_bool_children(node)[side] ^ complement, zone);
            }
            // Reset after both sides so the literal does not stay set for paths later walked from
            // shallower levels.
            literal_[level] = -1;
            return;
        }
        const cdd_pair_t* pairs = cdd_pairs(node);
        for (uint32_t k = 0; k < cdd_node_width(node); ++k) {
            cdd_ref_t child = pairs[k].child ^ complement;
            // False children cannot reach true, so they are pruned before the zone is copied.
            if (child == cdd_false) {
                continue;
            }
            matrix part = zone;
            // Intervals that are empty under the path's constraints are not walked.
            if (restrict_to(part, n_, info.clock_i, info.clock_j, lower_of(pairs, k), pairs[k].bound)) {
                walk(child, part);
            }
        }
    }

    // The closed bounds between the clocks kept, and the literals of the
    // path, as one path from the deepest level up.
    cdd_ref_t projection(const matrix& zone)
    {
        CDD cube(cdd_true);
        // Built from the deepest level up, so each new node sits above the cube made so far and
        // the result is one path in level order.
        for (uint32_t level = uint32_t(cdd_state.levels.size()); level-- > 0;) {
            const cdd_level_info_t& info = cdd_state.levels[level];
            cdd_ref_t node;
            if (info.type == CDD_LEVEL_BOOL) {
                if (literal_[level] < 0) {
                    continue;
                }
                // Literal 1 sends the high branch to the cube and the low branch to false; literal
                // 0 does the reverse.
                node = literal_[level] ? cdd_make_bool_node(level, cdd_false, cube.ref())
                                       : cdd_make_bool_node(level, cube.ref(), cdd_false);
            } else {
                uint32_t i = info.clock_i;
                uint32_t j = info.clock_j;
                // Levels naming an eliminated clock are left out; because the zone is kept closed,
                // dropping them projects it onto the kept clocks.
                if (bit_set(clockMask_, i) || bit_set(clockMask_, j)) {
                    continue;
                }
                // zone[i*n+j] bounds x_i - x_j from above and zone[j*n+i] bounds x_j - x_i, whose
                // negation gives the lower end of the interval.
                node = cdd_interval_over(level, cdd_negate_bound(cdd_loosen_bound(zone[j * n_ + i])),
                                         cdd_loosen_bound(zone[i * n_ + j]), cube.ref());
            }
            cube = node;
        }
        return cube.ref();
    }

    const uint32_t* boolMask_;
    const uint32_t* clockMask_;
    uint32_t n_;
    std::vector<int> literal_;  // per level: -1 none, 0 low, 1 high
    // The disjunction of the projections of every path to true found so far.
    CDD result_;
};

// Rebuilds the regular node under the maps, memoised per regular node, then puts the complement
// back on the result.
cdd_ref_t rename_rec(cdd_ref_t r, const uint32_t* boolMap, const uint32_t* clockMap)
{
    if (cdd_is_terminal(r)) {
        return r;
    }
    cdd_ref_t complement = r & 1;
    cdd_ref_t regular = r ^ complement;
    // Entries match only under the current stamp, which cdd_rename raises on each call, so results
    // made under earlier maps are not reused.
    cdd_cache_entry_t* entry = cdd_cache_slot(cdd_state.renameCache, regular, 0, cdd_state.stamp);
    if (cdd_cache_holds(entry, regular, 0, cdd_state.stamp)) {
        return entry->result ^ complement;
    }
    cdd_node_t* node = cdd_node(regular);
    uint32_t level = cdd_node_level(node);
    const cdd_level_info_t& info = cdd_state.levels[level];
    CDD result(cdd_false);
    if (info.type == CDD_LEVEL_BOOL) {
        CDD low(rename_rec(cdd_bool_children(node)[0], boolMap, clockMap));
        CDD high(rename_rec(cdd_bool_children(node)[1], boolMap, clockMap));
        // The mapped variable may lie at another level, so the node is rebuilt with if-then-else
        // rather than made at this level.
        CDD variable(cdd_bool_var(boolMap ? boolMap[level] : level));
        result = cdd_if_then_else(variable.ref(), high.ref(), low.ref());
    } else {
        uint32_t i = clockMap ? clockMap[info.clock_i] : info.clock_i;
        uint32_t j = clockMap ? clockMap[info.clock_j] : info.clock_j;
        const cdd_pair_t* pairs = cdd_pairs(node);
        for (uint32_t k = 0; k < cdd_node_width(node); ++k) {
            // Pairs come in rising bound order, so the first bound that admits 0 ends the interval
            // holding 0, and that child alone is the result.
            if (i == j) {
                // x_i - x_j is 0: only the interval holding 0 counts.
                if (pairs[k].bound >= DBM_ZERO_WEAK) {
                    result = rename_rec(pairs[k].child, boolMap, clockMap);
                    break;
                }
                continue;
            }
            CDD child(rename_rec(pairs[k].child, boolMap, clockMap));
            // Each interval becomes a constraint between the mapped clocks, joined with the
            // renamed child; the result is the disjunction of these pieces, built with De Morgan
            // as in the eliminator.
            CDD interval(cdd_interval_clocks(i, j, lower_of(pairs, k), pairs[k].bound));
            CDD piece(cdd_apply(interval.ref(), child.ref(), CDD_AND));
            result = cdd_apply(result.ref() ^ 1, piece.ref() ^ 1, CDD_AND) ^ 1;
        }
    }
    cdd_cache_store(cdd_cache_slot(cdd_state.renameCache, regular, 0, cdd_state.stamp), result.ref(), regular, 0,
                    cdd_state.stamp);
    // out is referenced before result is cleared, so clearing cannot free the node; cdd_release
    // then gives that reference up, so the return carries none, as the callers wrapping it in CDD
    // expect.
    cdd_ref_t out = result.ref();
    cdd_ref(out);
    result = CDD();
    cdd_release(out);
    return out ^ complement;
}

// Merging with a memo of merged nodes (each holding a reference).
class merger {
public:
    // Each memo entry holds one reference, taken in merge; all are dropped here, so a result must
    // be referenced before the merger is destroyed.
    ~merger()
    {
        for (const auto& [node, merged] : memo_) {
            cdd_drop_ref(merged);
        }
    }

    // Memoised per regular node, so a shared subdiagram is merged once, and the complement is
    // restored on the way out.
    cdd_ref_t merge(cdd_ref_t r)
    {
        if (cdd_is_terminal(r)) {
            return r;
        }
        cdd_ref_t complement = r & 1;
        cdd_ref_t regular = r ^ complement;
        auto found = memo_.find(regular);
        if (found != memo_.end()) {
            return found->second ^ complement;
        }
        cdd_node_t* node = cdd_node(regular);
        uint32_t level = cdd_node_level(node);
        cdd_ref_t result;
        if (cdd_state.levels[level].type == CDD_LEVEL_BOOL) {
            CDD low(merge(cdd_bool_children(node)[0]));
            CDD high(merge(cdd_bool_children(node)[1]));
            result = cdd_make_bool_node(level, low.ref(), high.ref());
        } else {
            const cdd_pair_t* pairs = cdd_pairs(node);
            std::vector<CDD> children;
            std::vector<cdd_pair_t> merged;
            for (uint32_t k = 0; k < cdd_node_width(node); ++k) {
                CDD child(merge(pairs[k].child));
                // Neighbouring intervals with equivalent children become one whose upper end is
                // the later bound: pairs (A, 2), (A, 5), (B, infinity) become (A, 5), (B,
                // infinity).
                if (!merged.empty() && cdd_equivalent(merged.back().child, child.ref())) {
                    merged.back().bound = pairs[k].bound;
                    continue;
                }
                merged.push_back(cdd_pair_t{child.ref(), pairs[k].bound, 0});
                // children keeps a CDD for each kept pair, so the raw references in merged stay
                // alive until the node is made.
                children.push_back(child);
            }
            // When every interval merges, one pair remains and the child itself is returned.
            result = cdd_make_diff_node_normalised(level, merged.data(), uint32_t(merged.size()));
        }
        // The memo keeps this reference until the merger is destroyed.
        cdd_ref(result);
        memo_.emplace(regular, result);
        return result ^ complement;
    }

private:
    std::unordered_map<cdd_ref_t, cdd_ref_t> memo_;
};

} // namespace

bool cdd_contains_zone(cdd_ref_t cdd, const dbm_bound_t* dbm, uint32_t dim)
{
    // An empty zone lies inside any diagram.
    if (dbm_is_empty(dbm, dim)) {
        return true;
    }
    return contains_rec(cdd, matrix(dbm, dbm + size_t(dim) * dim), dim);
}

cdd_ref_t cdd_eliminate(cdd_ref_t cdd, const uint32_t* boolMask, const uint32_t* clockMask)
{
    // The block destroys the eliminator, and its result_ with it, while out holds a reference of
    // its own; that reference is released afterwards, so the result carries none.
    cdd_ref_t out;
    {
        eliminator eliminate(boolMask, clockMask);
        out = eliminate.run(cdd);
        cdd_ref(out);
    }
    cdd_release(out);
    return out;
}

cdd_ref_t cdd_rename(cdd_ref_t cdd, const uint32_t* boolMap, const uint32_t* clockMap)
{
    // A fresh stamp makes the entries of an earlier rename, made with other maps, stale.
    cdd_state.stamp++;
    return cdd_hand_out(rename_rec(cdd, boolMap, clockMap));
}

bool cdd_check(cdd_ref_t cdd)
{
    // An explicit stack and a set of visited nodes check each shared node once and avoid deep
    // recursion.
    std::unordered_set<const cdd_node_t*> seen;
    std::vector<cdd_ref_t> pending{cdd};
    bool valid = true;
    while (!pending.empty() && valid) {
        cdd_ref_t r = pending.back();
        pending.pop_back();
        if (cdd_is_terminal(r) || !seen.insert(cdd_node(r)).second) {
            continue;
        }
        cdd_node_t* node = cdd_node(r);
        if (cdd_node_is_dead(node)) {
            valid = false;
            break;
        }
        uint32_t width = cdd_node_width(node);
        // Width 0 marks a boolean node with two children; any other node carries width pairs.
        if (width == 0) {
            pending.push_back(cdd_bool_children(node)[0]);
            pending.push_back(cdd_bool_children(node)[1]);
        } else {
            for (uint32_t k = 0; k < width; ++k) {
                pending.push_back(cdd_pairs(node)[k].child);
            }
        }
    }
    if (!valid) {
        std::fputs("Invalid CDD\n", stderr);
    }
    return valid;
}

cdd_ref_t cdd_merge(cdd_ref_t cdd)
{
    cdd_ref_t result;
    {
        // As in cdd_eliminate, the result is referenced so that it outlives the memo references
        // dropped when the merger leaves the block.
        merger merge;
        result = merge.merge(cdd);
        cdd_ref(result);
    }
    cdd_release(result);
    return cdd_hand_out(result);
}

void cdd_mark_clock_levels(uint32_t* mask, uint32_t k)
{
    // Bits are only set, never cleared, so the caller clears mask first; the mask needs
    // cdd_level_count() bits.
    for (uint32_t level = 0; level < cdd_state.levels.size(); ++level) {
        const cdd_level_info_t& info = cdd_state.levels[level];
        if (info.type == CDD_LEVEL_CLOCK && (info.clock_i == k || info.clock_j == k)) {
            mask[level / 32] |= 1u << (level % 32);
        }
    }
}
