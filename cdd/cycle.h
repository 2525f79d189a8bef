#ifndef CDD_CYCLE_H
#define CDD_CYCLE_H

// An incremental negative-cycle detector over the constraints of one path
// of a diagram: one vertex per clock, edges x_i - x_j <= b pushed and
// popped per clock in stack order, and potentials kept from one check to
// the next (FIFO Bellman-Ford with subtree disassembly). A path weight is
// (sum of the bound constants, number of strict bounds); a cycle is
// negative when its constants sum below 0, or to 0 with a strict bound.

#include "dbm/bound.h"

#include <cstdint>
#include <vector>

struct cdd_cycle_edge_t {
    uint32_t target;
    dbm_bound_t bound;
};

// A path weight or potential, in 64 bits so that no sum overflows.
struct cdd_weight_t {
    int64_t value;
    int64_t strict;
};

struct cdd_cycle_t {
    uint32_t n = 0;
    std::vector<std::vector<cdd_cycle_edge_t>> edges;  // per clock, a stack
    std::vector<cdd_weight_t> potential;
    // FIFO queue: a circular doubly linked list over n + 1 slots, slot n the head.
    std::vector<uint32_t> queueNext;
    std::vector<uint32_t> queuePrev;
    std::vector<uint8_t> queued;
    // Shortest-path forest of the running check: preorder thread and depth.
    std::vector<uint32_t> threadNext;
    std::vector<uint32_t> threadPrev;
    std::vector<uint32_t> depth;
};

// n clocks, no edges, potentials (0, 0), empty queue. Throws std::bad_alloc.
void cdd_cycle_init(cdd_cycle_t* detector, uint32_t n);

// Adds x_i - x_j <= b (i, j < n distinct, b finite) on top of i's stack.
void cdd_cycle_push(cdd_cycle_t* detector, uint32_t i, uint32_t j, dbm_bound_t b);

// Removes the edge pushed last for clock i.
void cdd_cycle_pop(cdd_cycle_t* detector, uint32_t i);

// Non-zero when the current edges have no negative cycle.
int cdd_cycle_consistent(cdd_cycle_t* detector);

#endif
