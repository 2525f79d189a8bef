/*
 * The constructor precomputes one constant per clock. Each put first records which side of every
 * difference constraint the zone lies on, then extrapolates, then constrains the zone back to
 * those sides.
 */
#include "search/extrapolation/BasicNormFilter.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "dbm/extrapolation.h"
#include "search/extrapolation/SplitFilter.h"

#include <algorithm>

BasicNormFilter::BasicNormFilter(const NormalisationInfo& info, pipeline::Sink<GlobalState>* downstream)
    : info_(info)
{
    const std::vector<int32_t>& lower = info_.getLower();
    const std::vector<int32_t>& upper = info_.getUpper();
    maxBounds_.resize(lower.size());
    for (size_t k = 0; k < lower.size(); ++k)
        maxBounds_[k] = std::max(lower[k], upper[k]);
    sides_.reserve(info_.getDifferences().size());
    next = downstream;
}

bool BasicNormFilter::put(GlobalState* state)
{
    Region* zone = state->getZone();
    const uint32_t dim = zone->dimension();
    if (dim != maxBounds_.size())
        throw Bug("Extrapolating a zone of %u clocks with the bounds of %d", dim, int(maxBounds_.size()));
    sides_.clear();
    for (const dbm_constraint_t& constraint : info_.getDifferences())
        sides_.push_back(zoneMeets(zone, constraint) ? constraint : negation(constraint));
    dbm_extrapolate_max_bounds(zone->bounds(), dim, maxBounds_.data());
    for (const dbm_constraint_t& side : sides_)
        dbm_constrain_one(zone->bounds(), dim, uint32_t(side.i), uint32_t(side.j), side.raw);
    return next->put(state);
}
