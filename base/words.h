#ifndef BASE_WORDS_H
#define BASE_WORDS_H

#include <cstddef>
#include <cstdint>

// Small word-array routines for zones and states. The arrays must not
// overlap. Zones bigger than 200 words are better copied with memcpy.

void base_copy_words(uint32_t* dst, const uint32_t* src, size_t n);
void base_fill_words(uint32_t* dst, size_t n, uint32_t value);
bool base_equal_words(const uint32_t* a, const uint32_t* b, size_t n);

inline void base_copy_words(int32_t* dst, const int32_t* src, size_t n)
{
    base_copy_words(reinterpret_cast<uint32_t*>(dst), reinterpret_cast<const uint32_t*>(src), n);
}
inline void base_fill_words(int32_t* dst, size_t n, int32_t value)
{
    base_fill_words(reinterpret_cast<uint32_t*>(dst), n, uint32_t(value));
}
inline bool base_equal_words(const int32_t* a, const int32_t* b, size_t n)
{
    return base_equal_words(reinterpret_cast<const uint32_t*>(a), reinterpret_cast<const uint32_t*>(b), n);
}

// Fills n words with successive values of the runtime library's rand().
void base_fill_random(uint32_t* array, size_t n);

#endif
