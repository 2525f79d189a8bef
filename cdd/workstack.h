#ifndef CDD_WORKSTACK_H
#define CDD_WORKSTACK_H

// The work stacks of the diagram operations (internal). Both grow on
// demand; growing throws std::bad_alloc after reporting -1. The node stack
// is kept as large as the store (see add_block), so drops, revivals and
// walks, which push each node at most once, never grow it.

#include "cdd/state.h"

// Appends the pair {child, bound}.
void cdd_pair_push(cdd_ref_t child, dbm_bound_t bound);

inline cdd_pair_t* cdd_pair_at(size_t index) { return cdd_state.pairStack.data() + index; }

// Pushes a node of a drop, revival or walk.
void cdd_node_push(cdd_node_t* node);

inline cdd_node_t* cdd_node_pop() { return cdd_state.nodeStack[--cdd_state.nodeTop]; }

// The pairs an operation pushes from its construction on; the destructor
// puts the stack back, also when an exception leaves the operation.
class cdd_pair_frame {
public:
    cdd_pair_frame() : base_(cdd_state.pairTop) {}
    ~cdd_pair_frame() { cdd_state.pairTop = base_; }
    cdd_pair_frame(const cdd_pair_frame&) = delete;
    cdd_pair_frame& operator=(const cdd_pair_frame&) = delete;

    size_t base() const { return base_; }
    uint32_t size() const { return uint32_t(cdd_state.pairTop - base_); }
    cdd_pair_t* pairs() const { return cdd_pair_at(base_); }

private:
    size_t base_;
};

// The same for the node stack.
class cdd_node_frame {
public:
    cdd_node_frame() : base_(cdd_state.nodeTop) {}
    ~cdd_node_frame() { cdd_state.nodeTop = base_; }
    cdd_node_frame(const cdd_node_frame&) = delete;
    cdd_node_frame& operator=(const cdd_node_frame&) = delete;

    bool empty() const { return cdd_state.nodeTop == base_; }

private:
    size_t base_;
};

#endif
