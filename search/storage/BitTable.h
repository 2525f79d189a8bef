#ifndef SEARCH_STORAGE_BIT_TABLE_H
#define SEARCH_STORAGE_BIT_TABLE_H

#include <cstdint>

// A table of bits for bit-state hashing, allocated on demand as zeroed
// memory (untouched pages cost nothing). A table of 0 bits is no table.
class BitTable {
public:
    BitTable() = default;
    ~BitTable();
    BitTable(const BitTable&) = delete;
    BitTable& operator=(const BitTable&) = delete;

    uint32_t bitCount() const { return bits_; }
    bool exists() const { return words_ != nullptr; }

    // A different count drops the table; the next allocate makes one of
    // the new size.
    void resize(uint32_t bits);
    // Makes the table, all bits clear, unless one exists or the count is
    // 0. Throws std::bad_alloc when memory is exhausted.
    void allocate();
    // Clears every bit of an existing table.
    void clear();

    // The bit a hash value falls on (0 when the count is 0).
    uint32_t bitOf(uint32_t hash) const { return bits_ ? hash % bits_ : 0; }
    // False without a table.
    bool test(uint32_t bit) const { return words_ && (words_[bit / 32] >> (bit % 32) & 1); }
    // Nothing without a table.
    void set(uint32_t bit)
    {
        if (words_) {
            words_[bit / 32] |= uint32_t(1) << (bit % 32);
            dirty_ = true;
        }
    }

private:
    uint32_t words() const { return uint32_t((uint64_t(bits_) + 31) / 32); }

    uint32_t bits_ = 0;
    uint32_t* words_ = nullptr;
    // Some bit may be set.
    bool dirty_ = false;
};

#endif
