#ifndef DBM_FEDERATION_DETAIL_H
#define DBM_FEDERATION_DETAIL_H

// Helpers shared by the zone-list operations. Lists are walked through a
// pointer to the link that holds the current node, so the first node is
// unlinked like any other.

#include "dbm/federation.h"

namespace dbm_detail {

// Copies a zone of dimension dim: word by word for small zones, as one
// block from 200 words on.
void copy_zone(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim);

// Unlinks the node *link points at and frees it; *link then holds the
// node that followed it.
inline void remove_node(dbm_node_t** link, dbm_node_allocator_t* allocator)
{
    dbm_node_t* node = *link;
    *link = node->next;
    node->next = nullptr;
    dbm_list_free_nodes(allocator, node);
}

// The link after the last node of the list that *link starts.
inline dbm_node_t** end_link(dbm_node_t** link)
{
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    return link;
}

// Puts the list in front of *link (null is nothing).
inline void prepend_list(dbm_node_t** link, dbm_node_t* list)
{
    if (list != nullptr) {
        *end_link(&list) = *link;
        *link = list;
    }
}

// A list built at its end.
class ListBuilder {
public:
    ListBuilder() = default;
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;

    void append(dbm_node_t* node)
    {
        node->next = nullptr;
        *end_ = node;
        end_ = &node->next;
    }
    void append_list(dbm_node_t* list)
    {
        *end_ = list;
        end_ = end_link(end_);
    }
    // Hands out the list; the builder is empty afterwards.
    dbm_node_t* take()
    {
        dbm_node_t* list = head_;
        head_ = nullptr;
        end_ = &head_;
        return list;
    }
    // Returns the list built so far to the free list.
    void discard(dbm_node_allocator_t* allocator) { dbm_list_free_nodes(allocator, take()); }

private:
    dbm_node_t* head_ = nullptr;
    dbm_node_t** end_ = &head_;
};

} // namespace dbm_detail

#endif
