#ifndef DBM_TOUCHED_H
#define DBM_TOUCHED_H

// The touched set of the operations that tighten several entries before
// one closure: a fixed buffer for up to 256 clocks, and "every clock" for
// larger zones, which are then closed in full (the same closed result).

#include <cstdint>

namespace dbm_detail {

class TouchedSet {
public:
    static constexpr uint32_t capacity = 256;

    explicit TouchedSet(uint32_t dim) : fits_(dim <= capacity)
    {
        for (uint32_t& word : words_) {
            word = 0;
        }
    }

    // Whether the set records clocks (false: the caller closes in full).
    bool fits() const { return fits_; }
    // The bit set, valid when fits().
    uint32_t* words() { return words_; }

    void mark(uint32_t clock)
    {
        if (fits_) {
            words_[clock >> 5] |= 1u << (clock & 31);
        }
    }

private:
    bool fits_;
    uint32_t words_[capacity / 32];
};

} // namespace dbm_detail

#endif
