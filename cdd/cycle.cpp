/*
 * Checks a difference-constraint graph over n clocks for negative cycles as edges are pushed and
 * popped on a stack per source clock. Each clock has a potential, a bound sum plus a count of
 * strict bounds, which a queue of clocks with violated edges lowers step by step. The
 * shortest-path forest is kept as a threaded preorder list with depths, so an improvement that
 * reaches its own ancestor is detected as a cycle. The queue is a circular doubly linked list
 * whose sentinel is index n.
 */
#include "cdd/cycle.h"

#include "cdd/error.h"

#include <new>

namespace {

constexpr uint32_t NONE = UINT32_MAX;

// The low bit of a raw bound marks it as non-strict, and the rest is its constant. For example, b
// = 7 gives value 3 non-strict, and b = 6 gives value 3 strict.
cdd_weight_t weight(dbm_bound_t b) { return cdd_weight_t{b >> 1, (b & 1) == 0 ? 1 : 0}; }

cdd_weight_t add(cdd_weight_t a, cdd_weight_t b) { return cdd_weight_t{a.value + b.value, a.strict + b.strict}; }

// a below b: a smaller sum, or an equal sum with more strict bounds.
bool below(cdd_weight_t a, cdd_weight_t b) { return a.value < b.value || (a.value == b.value && a.strict > b.strict); }

bool violated(const cdd_cycle_t* d, uint32_t i, const cdd_cycle_edge_t& edge)
{
    return below(add(d->potential[i], weight(edge.bound)), d->potential[edge.target]);
}

void enqueue(cdd_cycle_t* d, uint32_t i)
{
    // Appends i before the sentinel, at the tail of the queue.
    uint32_t head = d->n;
    uint32_t last = d->queuePrev[head];
    d->queueNext[last] = i;
    d->queuePrev[i] = last;
    d->queueNext[i] = head;
    d->queuePrev[head] = i;
    d->queued[i] = 1;
}

void dequeue(cdd_cycle_t* d, uint32_t i)
{
    d->queueNext[d->queuePrev[i]] = d->queueNext[i];
    d->queuePrev[d->queueNext[i]] = d->queuePrev[i];
    d->queued[i] = 0;
}

void clear_queue(cdd_cycle_t* d)
{
    d->queueNext[d->n] = d->n;
    d->queuePrev[d->n] = d->n;
    for (uint32_t i = 0; i < d->n; ++i) {
        d->queued[i] = 0;
    }
}

// After a negative cycle: queue every clock with a violated edge.
void rebuild_queue(cdd_cycle_t* d)
{
    clear_queue(d);
    for (uint32_t i = 0; i < d->n; ++i) {
        for (const cdd_cycle_edge_t& edge : d->edges[i]) {
            if (violated(d, i, edge)) {
                enqueue(d, i);
                break;
            }
        }
    }
}

// Takes f's descendants out of the forest and the queue, and f out of its
// tree. False when a is among the descendants (a cycle of improvements).
bool dismantle(cdd_cycle_t* d, uint32_t f, uint32_t a)
{
    // In preorder, f's descendants follow it directly with greater depth, and the walk stops at
    // the first node no deeper than f.
    uint32_t x = d->threadNext[f];
    while (x != NONE && d->depth[x] > d->depth[f]) {
        if (x == a) {
            return false;
        }
        uint32_t next = d->threadNext[x];
        if (d->queued[x]) {
            dequeue(d, x);
        }
        d->threadNext[x] = NONE;
        d->threadPrev[x] = NONE;
        d->depth[x] = 0;
        x = next;
    }
    // Splices f out of the thread, linking its predecessor to the first node after its former
    // subtree.
    uint32_t before = d->threadPrev[f];
    if (before != NONE) {
        d->threadNext[before] = x;
    }
    if (x != NONE) {
        d->threadPrev[x] = before;
    }
    d->threadNext[f] = NONE;
    d->threadPrev[f] = NONE;
    return true;
}

// Hangs f under a as its first child.
void hang(cdd_cycle_t* d, uint32_t f, uint32_t a)
{
    uint32_t after = d->threadNext[a];
    d->threadNext[a] = f;
    d->threadPrev[f] = a;
    d->threadNext[f] = after;
    if (after != NONE) {
        d->threadPrev[after] = f;
    }
    d->depth[f] = d->depth[a] + 1;
}

} // namespace

// Potentials all start at zero, and the sentinel's links point to itself, which marks the queue as
// empty.
void cdd_cycle_init(cdd_cycle_t* d, uint32_t n)
{
    try {
        d->n = n;
        d->edges.assign(n, {});
        for (auto& stack : d->edges) {
            stack.reserve(n > 0 ? n - 1 : 0);
        }
        d->potential.assign(n, cdd_weight_t{0, 0});
        d->queueNext.assign(n + 1, n);
        d->queuePrev.assign(n + 1, n);
        d->queued.assign(n, 0);
        d->threadNext.assign(n, NONE);
        d->threadPrev.assign(n, NONE);
        d->depth.assign(n, 0);
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    }
}

void cdd_cycle_push(cdd_cycle_t* d, uint32_t i, uint32_t j, dbm_bound_t b)
{
    cdd_cycle_edge_t edge{j, b};
    try {
        d->edges[i].push_back(edge);
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    }
    // Only a new edge can become violated here, so only its source clock may need queueing.
    if (!d->queued[i] && violated(d, i, edge)) {
        enqueue(d, i);
    }
}

// Removing an edge cannot violate another edge, so nothing is queued.
void cdd_cycle_pop(cdd_cycle_t* d, uint32_t i) { d->edges[i].pop_back(); }

int cdd_cycle_consistent(cdd_cycle_t* d)
{
    uint32_t head = d->n;
    // An empty queue means no edge is violated, so the potentials already prove the graph
    // consistent.
    if (d->queueNext[head] == head) {
        return 1;
    }
    // The forest is rebuilt from scratch on each call that has work to do.
    for (uint32_t i = 0; i < d->n; ++i) {
        d->threadNext[i] = NONE;
        d->threadPrev[i] = NONE;
        d->depth[i] = 0;
    }
    while (d->queueNext[head] != head) {
        uint32_t a = d->queueNext[head];
        dequeue(d, a);
        for (const cdd_cycle_edge_t& edge : d->edges[a]) {
            uint32_t f = edge.target;
            cdd_weight_t w = add(d->potential[a], weight(edge.bound));
            if (!below(w, d->potential[f])) {
                continue;
            }
            d->potential[f] = w;
            // If a lies under f, a's potential derives from f's, and f has just improved through
            // a, so the graph has a negative cycle. The queue is rebuilt from all violated edges
            // so that a later call, after edges are popped, can resume from the lowered
            // potentials.
            if (!dismantle(d, f, a)) {
                rebuild_queue(d);
                return 0;
            }
            hang(d, f, a);
            if (!d->queued[f]) {
                enqueue(d, f);
            }
        }
    }
    return 1;
}
