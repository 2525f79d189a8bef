/*
 * Default word-block callbacks: array new and delete[], ignoring sizes and data.
 */
#include "base/allocator.h"

uint32_t* base_new_words(uint32_t words, void*)
{
    return new uint32_t[words];
}

void base_delete_words(uint32_t* block, uint32_t, void*)
{
    delete[] block;
}
