#ifndef SEARCH_LIVENESS_FRONT_STACK_H
#define SEARCH_LIVENESS_FRONT_STACK_H

#include "base/Object.h"
#include "model/state/Region.h"
#include "search/liveness/Step.h"

#include <cstdint>
#include <functional>
#include <vector>

class GlobalState;

// The current path of the liveness search, newest on top, with a hash
// index over the discrete part (locations and integer values) of its
// states. The stack does not own the states of its steps.
class FrontStack : public base::Object {
public:
    static constexpr uint32_t defaultBucketCount = 16536;

    class Node {
    public:
        const Step& getStep() const { return step_; }
        // The node pushed before this one, null at the bottom.
        const Node* getBelow() const { return below_; }
        // The waiting-stack top the node was pushed with.
        const void* getMarker() const { return marker_; }

    private:
        friend class FrontStack;
        Node(Node* below, const Step& step, Node* chainNext, Node** link, const void* marker,
             const void* pathEntry)
            : below_(below), step_(step), chainNext_(chainNext), link_(link), marker_(marker),
              pathEntry_(pathEntry)
        {
        }
        Node* below_;
        Step step_;
        Node* chainNext_;
        Node** link_;  // the slot pointing at this node
        const void* marker_;
        const void* pathEntry_;  // the passed list's entry of the state, or null
    };

    // bucketCount > 0.
    explicit FrontStack(uint32_t bucketCount = defaultBucketCount);
    ~FrontStack() override;
    FrontStack(const FrontStack&) = delete;
    FrontStack& operator=(const FrontStack&) = delete;

    // The hash of the state's locations, then its integer values.
    static uint32_t hash(const GlobalState* state);

    // Pushes a copy of the step with the marker and the passed list's entry
    // of its state (null for none) and links it at the head of its bucket.
    // The step's state must not be null.
    void push(const Step& step, const void* marker, const void* pathEntry = nullptr);
    // Drops top nodes without state, then removes the top node and answers
    // its step, and its passed-list entry in *pathEntry when given; an empty
    // step (and a null entry) when nothing is left. Allocates nothing.
    Step pop(const void** pathEntry = nullptr);
    // Null when empty.
    const Node* top() const { return top_; }
    bool empty() const { return top_ == nullptr; }

    // Walks the bucket of s, newest first: the step of the first node with
    // the discrete part of s, a zone intersecting s's zone and accepted by
    // isLoop; an empty step when there is none. isLoop is given the node
    // and the intersection of the zones, which it may change or take.
    Step findLoop(const GlobalState* s, const std::function<bool(const Node&, region::Owned&)>& isLoop) const;

private:
    std::vector<Node*> buckets_;
    Node* top_ = nullptr;
};

#endif
