/*
 * Push operations for the two work stacks in cdd_state. Each compares its top index with the
 * vector's size and, when the stack is full, doubles the vector (64 entries the first time) before
 * storing. A failing resize is reported as out of memory.
 */
#include "cdd/workstack.h"

#include "cdd/error.h"

#include <new>
#include <stdexcept>

namespace {

template <class T>
void grow(std::vector<T>& stack)
{
    try {
        stack.resize(stack.empty() ? 64 : stack.size() * 2);
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    } catch (const std::length_error&) {
        cdd_out_of_memory();
    }
}

} // namespace

void cdd_pair_push(cdd_ref_t child, dbm_bound_t bound)
{
    if (cdd_state.pairTop == cdd_state.pairStack.size()) {
        grow(cdd_state.pairStack);
    }
    cdd_state.pairStack[cdd_state.pairTop++] = cdd_pair_t{child, bound, 0};
}

void cdd_node_push(cdd_node_t* node)
{
    if (cdd_state.nodeTop == cdd_state.nodeStack.size()) {
        grow(cdd_state.nodeStack);
    }
    cdd_state.nodeStack[cdd_state.nodeTop++] = node;
}
