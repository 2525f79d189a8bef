#ifndef SEARCH_PIPELINE_CONNECTABLE_COLLECTION_H
#define SEARCH_PIPELINE_CONNECTABLE_COLLECTION_H

#include "search/pipeline/Connectable.h"

namespace pipeline {

// Owns a set of stages and broadcasts start, finish and setProperty to
// them. A member is added at the head, so broadcasts reach the member
// added last first.
class ConnectableCollection {
public:
    ConnectableCollection() = default;
    ConnectableCollection(const ConnectableCollection&) = delete;
    ConnectableCollection& operator=(const ConnectableCollection&) = delete;
    virtual ~ConnectableCollection();

    // Takes ownership of `member`, which must not be null and not already
    // be a member; when memory is exhausted it deletes the member and
    // std::bad_alloc passes.
    void add(Connectable* member);

    void setProperty(const char* key, void* value);
    void start();
    void finish();

    // Deletes every member, head first; the collection is empty afterwards.
    void clear();

private:
    struct Node {
        Node* next;
        Connectable* member;
    };
    Node* head_ = nullptr;
};

} // namespace pipeline

#endif
