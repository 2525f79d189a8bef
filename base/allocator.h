#ifndef BASE_ALLOCATOR_H
#define BASE_ALLOCATOR_H

#include <cstdint>

// Allocation callbacks for word blocks. allocate returns a block of the
// given number of 32-bit words, or null when memory is exhausted;
// deallocate frees a block (of that size) obtained from allocate.
using base_allocate_words_f = uint32_t* (*)(uint32_t words, void* data);
using base_deallocate_words_f = void (*)(uint32_t* block, uint32_t words, void* data);

struct base_allocator_t {
    void* data;
    base_allocate_words_f allocate;
    base_deallocate_words_f deallocate;
};

// A new array of that many words (data is ignored). Throws std::bad_alloc
// when memory is exhausted.
uint32_t* base_new_words(uint32_t words, void* data);

// Frees an array from base_new_words; null is ignored.
void base_delete_words(uint32_t* block, uint32_t words, void* data);

// The default pair: base_new_words and base_delete_words.
constexpr base_allocator_t base_default_allocator = {nullptr, base_new_words, base_delete_words};

#endif
