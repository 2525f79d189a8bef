/*
 * Manages the table's memory: resize frees the words and records the count, allocate makes zeroed
 * words, and clear zeroes them again.
 */
#include "search/storage/BitTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

BitTable::~BitTable() { std::free(words_); }

void BitTable::resize(uint32_t bits)
{
    if (bits == bits_)
        return;
    std::free(words_);
    words_ = nullptr;
    dirty_ = false;
    bits_ = bits;
}

void BitTable::allocate()
{
    if (words_ || bits_ == 0)
        return;
    // words() rounds up, so 33 bits take 2 words.
    words_ = static_cast<uint32_t*>(std::calloc(words(), sizeof(uint32_t)));
    if (!words_)
        throw std::bad_alloc();
    dirty_ = false;
}

void BitTable::clear()
{
    if (words_ && dirty_)
        std::memset(words_, 0, size_t(words()) * sizeof(uint32_t));
    dirty_ = false;
}
