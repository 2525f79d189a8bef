/*
 * Depth-first walks over a diagram that use each node's mark bit as the visited flag. The shared
 * walk pushes nodes onto the global node stack, flips their marks toward the wanted state and
 * hands each popped node's width to a visitor. The counts mark while counting and then unmark, so
 * the marks are clear again on return.
 */
#include "cdd/walk.h"

#include "cdd/error.h"
#include "cdd/store.h"
#include "cdd/workstack.h"

namespace {

// Calls visit on every node of r once (in depth-first order), setting the
// marks when marking and clearing them otherwise.
template <class Visit>
void walk(cdd_ref_t r, bool marking, Visit visit)
{
    cdd_node_frame frame;
    auto push = [marking](cdd_ref_t child) {
        cdd_node_t* node = cdd_node(child);
        // A node whose mark already equals the target was reached before, so each node is visited
        // once even when several parents lead to it.
        if (cdd_is_terminal(child) || ((node->info & CDD_MARK) != 0) == marking) {
            return;
        }
        node->info ^= CDD_MARK;
        cdd_node_push(node);
    };
    push(r);
    while (!frame.empty()) {
        cdd_node_t* node = cdd_node_pop();
        uint32_t width = cdd_node_width(node);
        visit(width);
        if (width == 0) {
            push(cdd_bool_children(node)[0]);
            push(cdd_bool_children(node)[1]);
        } else {
            for (uint32_t k = 0; k < width; ++k) {
                push(cdd_pairs(node)[k].child);
            }
        }
    }
}

} // namespace

void cdd_mark(cdd_ref_t r)
{
    walk(r, true, [](uint32_t) {});
}

void cdd_unmark(cdd_ref_t r)
{
    walk(r, false, [](uint32_t) {});
}

int cdd_count_nodes(cdd_ref_t r)
{
    if (r == 0) {
        return cdd_error(CDD_ERROR_NULL);
    }
    int count = 0;
    walk(r, true, [&count](uint32_t) { ++count; });
    cdd_unmark(r);
    return count;
}

int cdd_count_edges(cdd_ref_t r)
{
    if (r == 0) {
        return cdd_error(CDD_ERROR_NULL);
    }
    int count = 0;
    walk(r, true, [&count](uint32_t width) { count += width == 0 ? 2 : int(width); });
    cdd_unmark(r);
    return count;
}
