/*
 * Sorts 32-bit words in place with a quicksort over an inclusive range. base_sort_u32 turns a
 * count into that range and skips arrays of zero or one element.
 */
#include "base/sort.h"

#include <utility>

void base_quicksort_u32(uint32_t* first, uint32_t* last)
{
    ptrdiff_t low = 0;
    ptrdiff_t high = last - first;
    // The loop runs while three or more elements remain. A two-element rest is finished by the
    // final swap, and one element needs nothing.
    while (high - low >= 2) {
        uint32_t pivot = first[low + (high - low) / 2];
        ptrdiff_t left = low;
        ptrdiff_t right = high;
        // Both scans stop at elements equal to the pivot and swap them too, which keeps each scan
        // inside [low, high].
        while (left <= right) {
            while (first[left] < pivot) {
                ++left;
            }
            while (first[right] > pivot) {
                --right;
            }
            if (left <= right) {
                std::swap(first[left], first[right]);
                ++left;
                --right;
            }
        }
        // [low, right] and [left, high] remain: the smaller part
        // recursively, so that the depth stays logarithmic.
        if (right - low < high - left) {
            if (low < right) {
                base_quicksort_u32(first + low, first + right);
            }
            low = left;
        } else {
            if (left < high) {
                base_quicksort_u32(first + left, first + high);
            }
            high = right;
        }
    }
    if (high - low == 1 && first[low] > first[high]) {
        std::swap(first[low], first[high]);
    }
}

void base_sort_u32(uint32_t* array, size_t n)
{
    if (n > 1) {
        base_quicksort_u32(array, array + n - 1);
    }
}
