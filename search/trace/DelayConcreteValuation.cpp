/*
 * Computes how far a concrete clock valuation must advance to reach the zone's lower bounds
 * against clock 0, then shifts every clock by that delay when it is positive.
 */
#include "search/trace/DelayConcreteValuation.h"

#include <cstdint>

namespace {

constexpr double noUpperBound = 1073741824.0;
constexpr int32_t unboundedValue = 1073741823;

// The raw bound keeps its value above bit 0, and a clear bit 0 marks a strict bound.
bool isStrict(dbm_bound_t raw) { return (raw & 1) == 0; }

// Keeps the winning bound: better wins, a tie makes it strict when either
// is strict.
void choose(double& bound, bool& strict, double candidate, bool candidateStrict, bool better)
{
    if (better) {
        bound = candidate;
        strict = candidateStrict;
    } else if (candidate == bound) {
        strict = strict || candidateStrict;
    }
}

} // namespace

double delayConcreteValuation(const Region* zone, float* valuation)
{
    const uint32_t n = zone->dimension();
    double lower = 0;
    double upper = noUpperBound;
    bool lowerStrict = false;
    bool upperStrict = false;
    for (uint32_t i = 1; i < n; ++i) {
        const dbm_bound_t lowerRaw = zone->bound(0, i);
        const dbm_bound_t upperRaw = zone->bound(i, 0);
        // bound(0, i) holds the negated lower bound, so a clock at 2 with a stored -5 needs 3
        // more.
        const double needed = double(-(lowerRaw >> 1)) - double(valuation[i]);
        const int32_t upperValue = upperRaw >> 1;
        const double allowed = upperValue == unboundedValue ? noUpperBound : double(upperValue) - double(valuation[i]);
        choose(lower, lowerStrict, needed, isStrict(lowerRaw), needed > lower);
        choose(upper, upperStrict, allowed, isStrict(upperRaw), allowed < upper);
    }
    // A strict lower bound cannot be met exactly: with lower 3 and non-strict upper 3.5 the delay
    // is 3.5, or 3.25 when the upper bound is strict too.
    double delay = lower;
    if (lowerStrict) {
        const double gap = upper - lower;
        if (gap > 1)
            delay = lower + 1;
        else
            delay = upperStrict ? lower + gap / 2 : lower + gap;
    }
    if (delay > 0)
        for (uint32_t i = 1; i < n; ++i)
            valuation[i] = float(double(valuation[i]) + delay);
    return delay;
}
