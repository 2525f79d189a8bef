#include "cdd/refs.h"

#include "cdd/error.h"
#include "cdd/levels.h"
#include "cdd/store.h"
#include "cdd/workstack.h"

namespace {

constexpr uint32_t ONE = 1u << CDD_COUNT_SHIFT;

bool is_saturated(const cdd_node_t* node) { return cdd_node_count(node) == CDD_COUNT_SATURATED; }

cdd_unique_table_t* table_of(cdd_manager_t* manager, const cdd_node_t* node)
{
    return manager->tables[cdd_node_level(node)];
}

// Calls visit on the node of every child of node.
template <class Visit>
void for_each_child(cdd_node_t* node, Visit visit)
{
    uint32_t width = cdd_node_width(node);
    if (width == 0) {
        const cdd_ref_t* children = cdd_bool_children(node);
        visit(cdd_node(children[0]));
        visit(cdd_node(children[1]));
    } else {
        const cdd_pair_t* pairs = cdd_pairs(node);
        for (uint32_t k = 0; k < width; ++k) {
            visit(cdd_node(pairs[k].child));
        }
    }
}

// Clears the dead flag and counts the node live again; its children are
// still to gain their references.
void mark_live(cdd_node_t* node)
{
    cdd_manager_t* manager = cdd_manager_of(node);
    node->info &= ~CDD_DEAD;
    manager->live++;
    manager->dead--;
    table_of(manager, node)->dead--;
}

void mark_dead(cdd_node_t* node)
{
    cdd_manager_t* manager = cdd_manager_of(node);
    node->info |= CDD_DEAD;
    manager->live--;
    manager->dead++;
    table_of(manager, node)->dead++;
}

// Gives every child of each pushed node a reference, reviving dead ones.
void revive_pending(const cdd_node_frame& frame)
{
    while (!frame.empty()) {
        cdd_node_t* node = cdd_node_pop();
        for_each_child(node, [](cdd_node_t* child) {
            if (is_saturated(child)) {
                return;
            }
            if (cdd_node_is_dead(child)) {
                mark_live(child);
                cdd_node_push(child);
            }
            child->info += ONE;
        });
    }
}

// Takes one reference from a node; a node reaching 0 dies and is pushed
// for its children to lose theirs. A count of 0 already reports -4 and
// gives false.
bool lose_reference(cdd_node_t* node)
{
    if (is_saturated(node)) {
        return true;
    }
    if (cdd_node_count(node) == 0) {
        cdd_error(CDD_ERROR_DROP_DEAD);
        return false;
    }
    node->info -= ONE;
    if (cdd_node_count(node) == 0) {
        mark_dead(node);
        cdd_node_push(node);
    }
    return true;
}

} // namespace

void cdd_ref(cdd_ref_t r)
{
    cdd_node_t* node = cdd_node(r);
    if (is_saturated(node)) {
        return;
    }
    if (cdd_node_is_dead(node)) {
        cdd_revive(r);
    }
    node->info += ONE;
}

void cdd_drop_ref(cdd_ref_t r)
{
    if (r == 0 || !cdd_state.initialised) {
        return;
    }
    // A node is pushed once, when it dies, so a drop never grows the node
    // stack (it is kept as large as the store) and cannot fail.
    cdd_node_frame frame;
    if (!lose_reference(cdd_node(r))) {
        return;
    }
    while (!frame.empty()) {
        cdd_node_t* node = cdd_node_pop();
        bool valid = true;
        for_each_child(node, [&valid](cdd_node_t* child) { valid = valid && lose_reference(child); });
        if (!valid) {
            return;
        }
    }
}

void cdd_revive(cdd_ref_t r)
{
    cdd_node_t* node = cdd_node(r);
    if (!cdd_node_is_dead(node)) {
        return;
    }
    cdd_node_frame frame;
    mark_live(node);
    cdd_node_push(node);
    revive_pending(frame);
}

void cdd_release(cdd_ref_t r)
{
    cdd_node_t* node = cdd_node(r);
    if (!is_saturated(node) && cdd_node_count(node) > 0) {
        node->info -= ONE;
    }
}
