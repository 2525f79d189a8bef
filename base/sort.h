#ifndef BASE_SORT_H
#define BASE_SORT_H

#include <cstddef>
#include <cstdint>

// Sorts the words from first to last (both inclusive) in ascending order:
// quicksort with Hoare partitioning around the middle element.
void base_quicksort_u32(uint32_t* first, uint32_t* last);

// Sorts n words in ascending order.
void base_sort_u32(uint32_t* array, size_t n);

#endif
