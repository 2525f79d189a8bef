#ifndef CDD_STATE_H
#define CDD_STATE_H

// The process-wide state of the diagram library (internal to the library
// and its tests). Single-threaded; started by cdd_init, released by
// cdd_done.

#include "cdd/levels.h"
#include "cdd/node.h"
#include "cdd/store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An entry of an operation cache; empty when a is 0.
struct cdd_cache_entry_t {
    cdd_ref_t result;
    cdd_ref_t a;
    cdd_ref_t b;
    uint32_t op;       // operation code, or the stamp of the top-level call
    uint32_t padding;  // always 0
};

using cdd_precollect_hook_t = void (*)();
using cdd_collect_handler_t = void (*)(const cdd_collect_info_t* info);
using cdd_rehash_handler_t = void (*)(const cdd_rehash_info_t* info);

struct cdd_state_t {
    bool initialised = false;
    uint32_t maxWidth = 0;

    std::vector<cdd_level_info_t> levels;
    std::vector<uint32_t> diffLevels;  // level of each difference index
    uint32_t clockCount = 0;

    cdd_manager_t* boolManager = nullptr;
    std::vector<cdd_manager_t*> diffManagers;  // by width, 0 .. maxWidth

    // Temporary pair arrays of the recursive operations; they address it
    // by index because it grows.
    std::vector<cdd_pair_t> pairStack;
    size_t pairTop = 0;
    // Pending nodes of reference drops, revivals and walks.
    std::vector<cdd_node_t*> nodeStack;
    size_t nodeTop = 0;

    // Made on first use, of cacheSize entries each: a model that is
    // uploaded and checked without diagram operations needs neither.
    size_t cacheSize = 0;
    std::vector<cdd_cache_entry_t> applyCache;
    std::vector<cdd_cache_entry_t> renameCache;
    uint32_t stamp = 0;  // of the renaming cache, one per top-level call
    uint32_t applyOp = 0;  // operation of the running apply

    cdd_precollect_hook_t precollectHook = nullptr;
    cdd_collect_handler_t collectHandler = nullptr;
    cdd_rehash_handler_t rehashHandler = nullptr;
    void* userData = nullptr;

    uint32_t collections = 0;
    uint64_t collectTime = 0;
    uint32_t rehashes = 0;
    uint64_t rehashTime = 0;
};

extern cdd_state_t cdd_state;

#endif
