/*
 * Holds the search's current path as a stack of nodes that are also chained into hash buckets by
 * their discrete part. Each node keeps link_, the address of the slot pointing at it (its bucket
 * head or the chainNext_ of the node before it in the chain), so push and pop splice it in or out
 * without walking the chain.
 */
#include "search/liveness/FrontStack.h"

#include "base/hash.h"
#include "dbm/dbm.h"
#include "model/state/GlobalState.h"
#include "model/state/Region.h"

#include <utility>


// Every bucket starts empty; the bucket index is hash % bucketCount, so bucketCount must not be
// zero.
FrontStack::FrontStack(uint32_t bucketCount) : buckets_(bucketCount, nullptr) {}

FrontStack::~FrontStack()
{
    // Only the nodes are freed; the states of their steps are not owned here.
    while (top_) {
        Node* below = top_->below_;
        delete top_;
        top_ = below;
    }
}

uint32_t FrontStack::hash(const GlobalState* state)
{
    const uint32_t processes = uint32_t(state->getProcessCount());
    const uint32_t h = base_hash32(state->discreteWords(), processes, 0);
    const VariableVector* integers = state->getIntegers();
    // The hash of the location words seeds the hash of the integer values, so both parts decide
    // the bucket.
    return base_hash32(reinterpret_cast<const uint32_t*>(integers->values()), integers->size(), h);
}

void FrontStack::push(const Step& step, const void* marker, const void* pathEntry)
{
    Node*& bucket = buckets_[hash(step.getState()) % buckets_.size()];
    // The new node goes to the head of its chain: it points at the old head, and the old head's
    // link_ moves to the new node's chainNext_.
    Node* node = new Node(top_, step, bucket, &bucket, marker, pathEntry);
    if (bucket)
        bucket->link_ = &node->chainNext_;
    bucket = node;
    top_ = node;
}

Step FrontStack::pop(const void** pathEntry)
{
    if (pathEntry)
        *pathEntry = nullptr;
    while (top_ && !top_->step_.getState()) {
        Node* below = top_->below_;
        *top_->link_ = top_->chainNext_;
        if (top_->chainNext_)
            top_->chainNext_->link_ = top_->link_;
        delete top_;
        top_ = below;
    }
    if (!top_)
        return Step();
    // Unlinking: with bucket -> A -> B, popping A sets the bucket slot to B and B's link_ to the
    // bucket slot.
    Node* node = top_;
    *node->link_ = node->chainNext_;
    if (node->chainNext_)
        node->chainNext_->link_ = node->link_;
    top_ = node->below_;
    // Moved, not copied: popping never allocates, so the stack can be
    // emptied while an exception passes.
    Step step = std::move(node->step_);
    if (pathEntry)
        *pathEntry = node->pathEntry_;
    delete node;
    return step;
}

Step FrontStack::findLoop(const GlobalState* s, const std::function<bool(const Node&, region::Owned&)>& isLoop) const
{
    // Made at the first candidate, and again after isLoop took it: most
    // successors have none.
    region::Owned meet;
    for (const Node* node = buckets_[hash(s) % buckets_.size()]; node; node = node->chainNext_) {
        const GlobalState* f = node->step_.getState();
        if (!f || !f->equalsDiscrete(s))
            continue;
        // Opposite bounds that contradict each other rule the pair out
        // without the intersection.
        const Region* zone = s->getZone();
        if (!dbm_may_intersect(zone->bounds(), f->getZone()->bounds(), zone->dimension()))
            continue;
        if (meet)
            region::copyTo(zone, meet.get());
        else
            meet = region::copyOf(zone);
        // isLoop runs only when the intersection is not empty.
        if (region::intersect(meet.get(), f->getZone()) && isLoop(*node, meet))
            return node->step_;
    }
    return Step();
}
