#ifndef CDD_STORE_H
#define CDD_STORE_H

// The node store: one manager per node size (boolean nodes, and one per
// clock-difference width), 64 KB blocks found from any node by masking its
// address, one unique table per (manager, level), and the lazy garbage
// collection of dead nodes (count 0, flagged CDD_DEAD).

#include "cdd/node.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t CDD_BLOCK_SIZE = 65536;

// The head of every block; the nodes follow it.
struct cdd_block_t {
    cdd_block_t* next;  // the manager's next block
    struct cdd_manager_t* manager;
};

struct cdd_unique_table_t {
    uint32_t level;
    uint32_t dead;      // dead nodes in this table
    uint32_t keys;      // nodes in this table
    uint32_t capacity;  // keys allowed before the table doubles
    uint32_t shift;     // bucket of a node: hash >> shift
    uint32_t buckets;   // bucket count
    cdd_node_t** bucket;  // chains in descending key order, ended by the sentinel
};

// Hash of a payload of the manager's node kind.
using cdd_hash_fn = uint32_t (*)(const void* payload, uint32_t width);

struct cdd_manager_t {
    uint32_t nodeSize;  // bytes
    uint32_t width;     // pairs of a clock-difference node; 0 for boolean nodes
    size_t free;
    size_t blocks;
    size_t total;
    size_t dead;
    size_t live;
    size_t collections;
    uint64_t collectTime;  // microseconds of processor time
    cdd_node_t* freeList;
    cdd_block_t* blockList;
    cdd_node_t* sentinel;  // all zero; ends every chain
    cdd_hash_fn hash;
    std::vector<cdd_unique_table_t*> tables;  // by level, created on first use
};

// What the collection handler is told after each collection.
struct cdd_collect_info_t {
    size_t total;         // nodes of the manager
    size_t free;          // free nodes after the collection
    uint64_t time;        // microseconds of this collection
    uint64_t totalTime;   // microseconds of all collections
    uint32_t collection;  // number of collections of the library so far
};

// What the rehash handler is told after each table doubling.
struct cdd_rehash_info_t {
    uint32_t level;
    uint32_t buckets;
    uint32_t keys;
    uint32_t capacity;
    uint32_t rehash;      // number of rehashes so far
    uint64_t time;        // microseconds of this rehash
    uint64_t totalTime;
};

// The manager owning a node of a block (not the terminal).
inline cdd_manager_t* cdd_manager_of(const cdd_node_t* node)
{
    auto block = reinterpret_cast<const cdd_block_t*>(reinterpret_cast<uintptr_t>(node)
                                                      & ~uintptr_t(CDD_BLOCK_SIZE - 1));
    return block->manager;
}

// Pairs of a clock-difference node; 0 for a boolean node (not the terminal).
inline uint32_t cdd_node_width(const cdd_node_t* node) { return cdd_manager_of(node)->width; }

// The manager of width n, or null when none was made.
cdd_manager_t* cdd_diff_manager(uint32_t n);

// The manager of width n, made when missing (2 <= n <= the maximum width).
// Throws std::bad_alloc after reporting -1 when out of memory.
cdd_manager_t* cdd_diff_manager_make(uint32_t n);

// The boolean manager, made when missing. Failure as cdd_diff_manager_make.
cdd_manager_t* cdd_bool_manager_make();

// The unique table of a manager's level, made when missing. Failure as
// cdd_diff_manager_make.
cdd_unique_table_t* cdd_unique_table(cdd_manager_t* manager, uint32_t level);

// A free node of the manager (contents undefined). When the free list is
// empty it collects (more than 20 % dead) or adds a block; when no block
// can be had it reports -1 and throws std::bad_alloc. Every node the caller
// still needs must have a count above 0 or be live.
cdd_node_t* cdd_manager_alloc(cdd_manager_t* manager);

// Calls the pre-collection hook, clears the dead entries of the operation
// caches, then moves every dead node to its manager's free list: those of every manager, since a dead
// node may hang over dead nodes of another manager. The collection handler
// is told about `manager`.
void cdd_manager_collect(cdd_manager_t* manager);

// Doubles a table (its keys exceed its capacity); a table that cannot grow
// stays as it is.
void cdd_unique_table_rehash(cdd_manager_t* manager, cdd_unique_table_t* table);

// Collects when some manager has at most 5 % free and more than 20 % dead
// nodes.
void cdd_collect();

// Every manager made so far: the boolean one first, then by width. A view
// of the library's state that allocates nothing; freeing a manager it has
// passed does not disturb it.
class cdd_manager_range_t {
public:
    class iterator {
    public:
        explicit iterator(size_t position) : position_(position) { skipMissing(); }
        cdd_manager_t* operator*() const { return at(position_); }
        iterator& operator++()
        {
            ++position_;
            skipMissing();
            return *this;
        }
        bool operator!=(const iterator& other) const { return position_ != other.position_; }

    private:
        void skipMissing()
        {
            while (position_ < slots() && at(position_) == nullptr) {
                ++position_;
            }
        }
        size_t position_;
    };
    iterator begin() const { return iterator(0); }
    iterator end() const { return iterator(slots()); }

private:
    // Slot 0 is the boolean manager, slot w + 1 the one of width w.
    static size_t slots();
    static cdd_manager_t* at(size_t slot);
};
cdd_manager_range_t cdd_managers();

// Releases a manager with its blocks and tables.
void cdd_manager_free(cdd_manager_t* manager);

#endif
