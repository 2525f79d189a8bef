#ifndef CDD_NODE_H
#define CDD_NODE_H

// References and nodes of the clock difference diagrams.
//
// A reference (cdd_ref_t) is the address of a node with bit 0 as the
// complement (negation) flag; 0 is the null reference. There is one
// terminal node: cdd_false is its address, cdd_true its complement. Equal
// diagrams have equal references.
//
// A node is a header followed by its payload:
// - clock-difference node of width n (2 <= n): n pairs {child, upper bound}
//   with strictly ascending raw bounds, the last one DBM_INFINITY; pair k
//   covers bound[k-1] < v <= bound[k]; neighbouring children differ and the
//   first child is never complemented;
// - boolean node: {low, high}, low never complemented, low != high.
// Every padding byte of a node is zero: payloads are hashed and compared
// as bytes.

#include "dbm/bound.h"

#include <cstdint>

using cdd_ref_t = uintptr_t;

struct cdd_node_t {
    cdd_node_t* next;  // unique-table chain, or the free list while free
    uint32_t info;     // level, reference count, mark and dead flag
    uint32_t padding;  // always 0
};

struct cdd_pair_t {
    cdd_ref_t child;
    dbm_bound_t bound;
    uint32_t padding;  // always 0
};

// The fields of cdd_node_t::info.
constexpr uint32_t CDD_LEVEL_MASK = 0xfffff;              // bits 0-19
constexpr uint32_t CDD_COUNT_SHIFT = 20;
constexpr uint32_t CDD_COUNT_MASK = 0x3ffu << CDD_COUNT_SHIFT;  // bits 20-29
constexpr uint32_t CDD_MARK = 1u << 30;
constexpr uint32_t CDD_DEAD = 1u << 31;  // count 0 and waiting for a collection

constexpr uint32_t CDD_TERMINAL_LEVEL = 0xfffff;  // below every level
constexpr uint32_t CDD_COUNT_SATURATED = 1023;    // never decremented again

// The terminal: cdd_false and cdd_true.
extern const cdd_ref_t cdd_false;
extern const cdd_ref_t cdd_true;

inline cdd_node_t* cdd_node(cdd_ref_t r) { return reinterpret_cast<cdd_node_t*>(r & ~cdd_ref_t(1)); }
inline cdd_ref_t cdd_node_ref(const cdd_node_t* node) { return reinterpret_cast<cdd_ref_t>(node); }
inline bool cdd_is_complemented(cdd_ref_t r) { return (r & 1) != 0; }
inline bool cdd_is_terminal(cdd_ref_t r) { return (r | 1) == cdd_true; }

inline uint32_t cdd_node_level(const cdd_node_t* node) { return node->info & CDD_LEVEL_MASK; }
inline uint32_t cdd_node_count(const cdd_node_t* node) { return (node->info & CDD_COUNT_MASK) >> CDD_COUNT_SHIFT; }
inline bool cdd_node_is_dead(const cdd_node_t* node) { return (node->info & CDD_DEAD) != 0; }

// The level of the node r points at (CDD_TERMINAL_LEVEL for the terminal).
inline uint32_t cdd_level_of(cdd_ref_t r) { return cdd_node_level(cdd_node(r)); }

// The payload of a clock-difference node.
inline cdd_pair_t* cdd_pairs(cdd_node_t* node) { return reinterpret_cast<cdd_pair_t*>(node + 1); }
inline const cdd_pair_t* cdd_pairs(const cdd_node_t* node)
{
    return reinterpret_cast<const cdd_pair_t*>(node + 1);
}

// The payload of a boolean node: [0] low, [1] high.
inline cdd_ref_t* cdd_bool_children(cdd_node_t* node) { return reinterpret_cast<cdd_ref_t*>(node + 1); }
inline const cdd_ref_t* cdd_bool_children(const cdd_node_t* node)
{
    return reinterpret_cast<const cdd_ref_t*>(node + 1);
}

// The byte size of a clock-difference node of width n and of a boolean node.
constexpr uint32_t cdd_diff_node_size(uint32_t n) { return sizeof(cdd_node_t) + n * sizeof(cdd_pair_t); }
constexpr uint32_t CDD_BOOL_NODE_SIZE = sizeof(cdd_node_t) + 2 * sizeof(cdd_ref_t);

#endif
