#include "search/pipeline/ConnectableCollection.h"

namespace pipeline {

ConnectableCollection::~ConnectableCollection() { clear(); }

void ConnectableCollection::add(Connectable* member)
{
    try {
        head_ = new Node{head_, member};
    } catch (...) {
        delete member;
        throw;
    }
}

void ConnectableCollection::setProperty(const char* key, void* value)
{
    for (Node* node = head_; node; node = node->next)
        node->member->setProperty(key, value);
}

void ConnectableCollection::start()
{
    for (Node* node = head_; node; node = node->next)
        node->member->start();
}

void ConnectableCollection::finish()
{
    for (Node* node = head_; node; node = node->next)
        node->member->finish();
}

void ConnectableCollection::clear()
{
    // Each node leaves the list before its member is deleted, so a member's
    // destructor never meets itself in the collection.
    while (Node* node = head_) {
        head_ = node->next;
        Connectable* member = node->member;
        delete node;
        delete member;
    }
}

} // namespace pipeline
