#ifndef TESTS_DBM_FEDERATION_FIXTURES_H
#define TESTS_DBM_FEDERATION_FIXTURES_H

// Zone lists for the tests: an allocator that accounts for its nodes, and
// lists built from and read back into readable zones.

#include "dbm/federation.h"

#include "tests/dbm/ZoneFixtures.h"

#include <vector>

namespace federation_fixtures {

using zone_fixtures::Zone;

// A node allocator for one dimension that counts the nodes it took from
// the heap, so that a test can check that none was lost.
class Nodes {
public:
    explicit Nodes(uint32_t dim) : dim_(dim), allocator_(dbm_list_make_allocator(dim))
    {
        allocator_.heap_budget = budget_start;
    }
    ~Nodes() { dbm_list_release_allocator(&allocator_); }
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;

    dbm_node_allocator_t* get() { return &allocator_; }
    uint32_t dim() const { return dim_; }

    // Nodes taken from the heap and not yet given back to it.
    size_t taken() const { return spent_ + (start_ - allocator_.heap_budget) - released_; }
    size_t free_nodes() const { return dbm_list_length(allocator_.free_list); }

    // Gives the free list back to the heap, so that the next nodes must
    // come from the heap.
    void release()
    {
        released_ += free_nodes();
        dbm_list_release_allocator(&allocator_);
    }

    // Lets the allocator take at most n more nodes from the heap.
    void limit(size_t n)
    {
        spent_ += start_ - allocator_.heap_budget;
        start_ = n;
        allocator_.heap_budget = n;
    }
    void unlimit() { limit(budget_start); }

    dbm_node_t* list(const std::vector<Zone>& zones)
    {
        dbm_node_t* first = nullptr;
        for (auto zone = zones.rbegin(); zone != zones.rend(); ++zone) {
            dbm_node_t* node = dbm_list_copy_dbm(zone->data(), dim_, &allocator_);
            node->next = first;
            first = node;
        }
        return first;
    }
    dbm_fed_t federation(const std::vector<Zone>& zones) { return {list(zones), dim_}; }

    void free(dbm_node_t* list) { dbm_list_free_nodes(&allocator_, list); }

private:
    static constexpr size_t budget_start = size_t(1) << 40;
    uint32_t dim_;
    dbm_node_allocator_t allocator_;
    size_t released_ = 0;
    size_t spent_ = 0;                // taken under earlier limits
    size_t start_ = budget_start;     // the budget the current limit began with
};

inline std::vector<Zone> zones_of(const dbm_node_t* list, uint32_t dim)
{
    std::vector<Zone> zones;
    for (; list != nullptr; list = list->next) {
        Zone zone(dim);
        for (size_t k = 0; k < zone.bounds.size(); ++k) {
            zone.bounds[k] = list->zone()[k];
        }
        zones.push_back(zone);
    }
    return zones;
}

} // namespace federation_fixtures

#endif
