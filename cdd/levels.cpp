/*
 * Extends the variable order with clock-difference and boolean levels and answers queries on it.
 * append_levels first does every allocation that can fail: it reserves the level list and every
 * manager's table array and sizes the diff-index map. Only then does it append, so a failure
 * leaves the state unchanged. diffLevels maps a difference's diff_index to its level number, which
 * stays right whatever boolean levels were added earlier.
 */
#include "cdd/levels.h"

#include "cdd/error.h"
#include "cdd/state.h"

#include <new>

namespace {

// Appends levels and grows every manager's table array to match; on
// failure nothing changes.
void append_levels(const std::vector<cdd_level_info_t>& added)
{
    size_t count = cdd_state.levels.size() + added.size();
    // Level numbers must stay below CDD_TERMINAL_LEVEL.
    if (count > CDD_TERMINAL_LEVEL) {
        cdd_out_of_memory();
    }
    try {
        cdd_state.levels.reserve(count);
        for (cdd_manager_t* manager : cdd_managers()) {
            manager->tables.reserve(count);
        }
        for (const cdd_level_info_t& info : added) {
            if (info.type == CDD_LEVEL_CLOCK) {
                if (cdd_state.diffLevels.size() <= info.diff_index) {
                    cdd_state.diffLevels.resize(info.diff_index + 1, 0);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    }
    for (const cdd_level_info_t& info : added) {
        if (info.type == CDD_LEVEL_CLOCK) {
            // The new level's number is the list size before the push.
            cdd_state.diffLevels[info.diff_index] = uint32_t(cdd_state.levels.size());
        }
        cdd_state.levels.push_back(info);
    }
    for (cdd_manager_t* manager : cdd_managers()) {
        // This stays within the reserved capacity, so it cannot fail.
        manager->tables.resize(count, nullptr);
    }
}

} // namespace

uint32_t cdd_add_clock_levels(uint32_t n)
{
    uint32_t first = cdd_state.clockCount;
    uint64_t last = uint64_t(first) + n;
    // Counts the differences of all clocks together. For example, growing from 2 to 3 clocks adds
    // the pairs (2, 0) and (2, 1), with diff indexes 1 and 2.
    if (last * (last - 1) / 2 > CDD_TERMINAL_LEVEL) {
        cdd_out_of_memory();
    }
    std::vector<cdd_level_info_t> added;
    try {
        for (uint32_t i = first; i < last; ++i) {
            for (uint32_t j = 0; j < i; ++j) {
                added.push_back(cdd_level_info_t{CDD_LEVEL_CLOCK, i, j, i * (i - 1) / 2 + j});
            }
        }
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    }
    append_levels(added);
    // Set only after append_levels succeeds, so a failure leaves the count alone.
    cdd_state.clockCount = uint32_t(last);
    return cdd_state.clockCount;
}

uint32_t cdd_add_bool_levels(uint32_t n)
{
    uint32_t first = uint32_t(cdd_state.levels.size());
    if (uint64_t(first) + n > CDD_TERMINAL_LEVEL) {
        cdd_out_of_memory();
    }
    std::vector<cdd_level_info_t> added;
    try {
        added.assign(n, cdd_level_info_t{CDD_LEVEL_BOOL, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        cdd_out_of_memory();
    }
    append_levels(added);
    return first;
}

const cdd_level_info_t* cdd_level_info(uint32_t level) { return &cdd_state.levels[level]; }

uint32_t cdd_level_count() { return uint32_t(cdd_state.levels.size()); }

uint32_t cdd_clock_count() { return cdd_state.clockCount; }

// For example, x_3 - x_1 has diff index 3*2/2 + 1 = 4.
uint32_t cdd_diff_level(uint32_t i, uint32_t j) { return cdd_state.diffLevels[i * (i - 1) / 2 + j]; }
