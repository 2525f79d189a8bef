#ifndef PARSER_RANGE_H
#define PARSER_RANGE_H

#include <algorithm>
#include <climits>
#include <cstdint>

namespace VEKT {

// A closed interval of integers, copied by value. It is empty when
// upper < lower; the default range is empty ([INT_MAX, INT_MIN]).
struct range_t {
    int32_t lower = INT32_MAX;
    int32_t upper = INT32_MIN;

    range_t() = default;
    explicit range_t(int32_t value) : lower(value), upper(value) {}
    range_t(int32_t lowerBound, int32_t upperBound) : lower(lowerBound), upper(upperBound) {}

    bool operator==(const range_t& other) const
    {
        return lower == other.lower && upper == other.upper;
    }
    bool operator!=(const range_t& other) const { return !(*this == other); }

    range_t intersect(const range_t& other) const
    {
        return range_t(std::max(lower, other.lower), std::min(upper, other.upper));
    }
    // The hull of both. An empty range, whatever its bounds, adds nothing.
    range_t join(const range_t& other) const
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return other;
        return range_t(std::min(lower, other.lower), std::max(upper, other.upper));
    }
    bool contains(int32_t value) const { return lower <= value && value <= upper; }
    // Whether `other` lies within this range.
    bool contains(const range_t& other) const
    {
        return lower <= other.lower && other.upper <= upper;
    }
    bool isEmpty() const { return upper < lower; }
};

} // namespace VEKT

#endif
