#ifndef CDD_INTERVALS_H
#define CDD_INTERVALS_H

// The interval list of a diagram seen at a clock-difference level
// (internal): the node's pairs with its complement applied when the node
// lies at the level, or the single interval {diagram, DBM_INFINITY} when
// it lies deeper.

#include "cdd/node.h"

class cdd_intervals {
public:
    cdd_intervals(cdd_ref_t r, uint32_t level)
        : self_(r), complement_(r & 1),
          pairs_(cdd_level_of(r) == level ? cdd_pairs(cdd_node(r)) : nullptr)
    {
    }

    cdd_ref_t child(uint32_t k) const { return pairs_ ? pairs_[k].child ^ complement_ : self_; }
    dbm_bound_t bound(uint32_t k) const { return pairs_ ? pairs_[k].bound : DBM_INFINITY; }

private:
    cdd_ref_t self_;
    cdd_ref_t complement_;
    const cdd_pair_t* pairs_;
};

// The children of a diagram at a boolean level: its own (complement
// applied) when its node lies at the level, else the diagram twice.
inline void cdd_bool_cofactors(cdd_ref_t r, uint32_t level, cdd_ref_t* low, cdd_ref_t* high)
{
    if (cdd_level_of(r) == level) {
        const cdd_ref_t* children = cdd_bool_children(cdd_node(r));
        *low = children[0] ^ (r & 1);
        *high = children[1] ^ (r & 1);
    } else {
        *low = r;
        *high = r;
    }
}

#endif
