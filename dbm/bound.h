#ifndef DBM_BOUND_H
#define DBM_BOUND_H

#include <cstdint>

// One clock bound in one word: (c << 1) | 1 for "at most c" and c << 1 for
// "less than c". Raw bounds order like the bounds they stand for: a smaller
// raw value is a tighter bound.
using dbm_bound_t = int32_t;

constexpr dbm_bound_t DBM_ZERO_WEAK = 1;             // at most 0
constexpr dbm_bound_t DBM_ZERO_STRICT = 0;           // less than 0
constexpr dbm_bound_t DBM_INFINITY = 0x7ffffffe;     // no bound
constexpr dbm_bound_t DBM_MINUS_INFINITY = -0x7ffffffe;  // 0x80000002; no zone holds it

// The smallest raw value bound arithmetic produces (the strict bound
// -2^30); sums below the range are loosened to it or, when non-strict, to
// the raw value above it.
constexpr dbm_bound_t DBM_BOUND_MIN = INT32_MIN;

// One constraint x_i - x_j bounded by raw.
struct dbm_constraint_t {
    int32_t i;
    int32_t j;
    dbm_bound_t raw;
};

// The bound "at most c" / "less than c". c must lie within +-(2^30 - 1).
constexpr dbm_bound_t dbm_bound_weak(int32_t c) { return dbm_bound_t(uint32_t(c) << 1) | 1; }
constexpr dbm_bound_t dbm_bound_strict(int32_t c) { return dbm_bound_t(uint32_t(c) << 1); }

constexpr int32_t dbm_bound_constant(dbm_bound_t raw) { return raw >> 1; }
constexpr bool dbm_bound_is_strict(dbm_bound_t raw) { return (raw & 1) == 0; }
constexpr bool dbm_bound_is_finite(dbm_bound_t raw) { return raw != DBM_INFINITY; }

// Clamps a value computed in 64 bits into the raw range: anything at or
// above DBM_INFINITY is no bound, anything below DBM_BOUND_MIN becomes it.
// Both cases only loosen the bound.
constexpr dbm_bound_t dbm_bound_saturate(int64_t value)
{
    return value >= DBM_INFINITY ? DBM_INFINITY
         : value < DBM_BOUND_MIN ? DBM_BOUND_MIN
                                 : dbm_bound_t(value);
}

// The bound of the complementary half-space, 1 - raw: (c, <=) becomes
// (-c, <) and (c, <) becomes (-c, <=). Computed without overflow.
constexpr dbm_bound_t dbm_bound_negate(dbm_bound_t raw)
{
    return dbm_bound_saturate(int64_t(1) - raw);
}

// The sum of two finite bounds along a path, computed on the constants so
// that it cannot overflow: the constants add, clamped to the raw range,
// and the result is strict when either operand is. A sum at or above
// DBM_INFINITY is DBM_INFINITY.
constexpr dbm_bound_t dbm_bound_add_finite(dbm_bound_t a, dbm_bound_t b)
{
    constexpr int32_t low = -(1 << 30);
    constexpr int32_t high = (1 << 30) - 1;
    int32_t c = (a >> 1) + (b >> 1);
    c = c < low ? low : c;
    c = c > high ? high : c;
    dbm_bound_t sum = dbm_bound_t(uint32_t(c) << 1) | (a & b & 1);
    return sum > DBM_INFINITY ? DBM_INFINITY : sum;
}

// The same where either operand may be DBM_INFINITY (the sum is then
// DBM_INFINITY).
constexpr dbm_bound_t dbm_bound_add(dbm_bound_t a, dbm_bound_t b)
{
    return a == DBM_INFINITY || b == DBM_INFINITY ? DBM_INFINITY : dbm_bound_add_finite(a, b);
}

// A finite bound with its constant moved by delta (raw + 2 * delta);
// DBM_INFINITY stays DBM_INFINITY.
constexpr dbm_bound_t dbm_bound_shift(dbm_bound_t raw, int64_t delta)
{
    if (raw == DBM_INFINITY) {
        return DBM_INFINITY;
    }
    return dbm_bound_saturate(int64_t(raw) + 2 * delta);
}

// Whether x_i - x_j bounded by raw contradicts x_j - x_i bounded by
// opposite (their sum is a negative cycle). An infinite bound contradicts
// nothing.
constexpr bool dbm_bounds_contradict(dbm_bound_t raw, dbm_bound_t opposite)
{
    return raw != DBM_INFINITY && opposite != DBM_INFINITY
        && int64_t(1) - raw >= opposite;
}

#endif
