#ifndef SEARCH_TRACE_DELAY_CONCRETE_VALUATION_H
#define SEARCH_TRACE_DELAY_CONCRETE_VALUATION_H

#include "model/state/Region.h"

// Moves a concrete clock valuation forward in time towards the zone: the
// delay is the largest lower bound still to be reached (one past it, or
// half-way to the upper bound when the gap is small, for a strict lower
// bound), found from the bounds against the reference clock only. A
// positive delay is added to every clock from index 1 on. valuation holds
// one value per clock of the zone, the reference clock at index 0. Returns
// the delay found, which is negative when a value lies past its upper
// bound; only a positive one is applied.
double delayConcreteValuation(const Region* zone, float* valuation);

#endif
