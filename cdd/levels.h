#ifndef CDD_LEVELS_H
#define CDD_LEVELS_H

// The variable order of the diagrams. Level 0 is nearest the root. A
// clock-difference level tests x_i - x_j (j < i); clock levels are made for
// every new clock i and every j < i, in order of i and then j, so that the
// level of x_i - x_j is i*(i-1)/2 + j when all clocks are added before any
// boolean level.

#include <cstdint>

enum : uint32_t {
    CDD_LEVEL_CLOCK = 0,
    CDD_LEVEL_BOOL = 1,
};

struct cdd_level_info_t {
    uint32_t type;        // CDD_LEVEL_CLOCK or CDD_LEVEL_BOOL
    uint32_t clock_i;     // clock levels: x_i - x_j with j < i
    uint32_t clock_j;
    uint32_t diff_index;  // i*(i-1)/2 + j
};

// Grows the clock count from k to k + n (the reference clock counts as a
// clock) and appends the levels of the new differences; returns the new
// clock count. Throws std::bad_alloc (after reporting -1) when out of
// memory or out of level numbers; nothing changes then.
uint32_t cdd_add_clock_levels(uint32_t n);

// Appends n boolean levels and returns the first of them. Failure as
// cdd_add_clock_levels.
uint32_t cdd_add_bool_levels(uint32_t n);

// The record of a level (level < cdd_level_count()).
const cdd_level_info_t* cdd_level_info(uint32_t level);

uint32_t cdd_level_count();
uint32_t cdd_clock_count();

// The level of x_i - x_j (j < i < cdd_clock_count()).
uint32_t cdd_diff_level(uint32_t i, uint32_t j);

#endif
