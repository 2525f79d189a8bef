/*
 * Two location-sensitive extrapolations that share a start routine. The routine checks the system
 * and clock count, seeds every location with the property's constants, and merges in each
 * location's own invariant and guard constants. It then raises entries backwards over edges that
 * do not reset the clock and lists, for each process, the clocks any of its locations bounds. put
 * merges by maximum only over those clocks of the state's current locations, then extrapolates the
 * zone. The plain filter keeps one constant per clock; the LU filter keeps lower and upper apart.
 */
#include "search/extrapolation/LocalNormalisationFilter.h"

#include "base/Exceptions.h"
#include "dbm/extrapolation.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/extrapolation/LocationAnalysis.h"

#include <algorithm>
#include <array>

namespace {

// Keys match by pointer identity, as for the other stages; any other key is ignored.
void keep(const char* key, void* value, base::Handle<System>& system, NormalisationInfo& info)
{
    if (key == option::SYSTEM)
        system = static_cast<System*>(value);
    else if (key == option::EXPRESSION_INFO)
        info = *static_cast<const NormalisationInfo*>(value);
}

// The clock count of the current tables, checked against the system.
int startingClockCount(const base::Handle<System>& system)
{
    if (!system)
        throw Bug("Extrapolation started without a system");
    const int clocks = ClockInfo::size();
    // At least one clock is required, because index 0 is the reference clock of the zone.
    if (clocks < 1)
        throw Bug("Extrapolation started without clocks");
    if (clocks > int(region::maxDimension))
        throw RuntimeError("Too many clocks: %d (at most %d)", clocks, int(region::maxDimension));
    return clocks;
}

void checkDimension(uint32_t dim, int clockCount)
{
    if (dim != uint32_t(clockCount))
        throw Bug("Extrapolating a zone of %u clocks with the bounds of %d", dim, clockCount);
}

// Raising by maximum is monotone, as the propagation requires. For example, to 3 and from 5 give 5
// and true, while from 2 leaves 3 and gives false.
bool raiseTo(int32_t& to, int32_t from)
{
    if (from <= to)
        return false;
    to = from;
    return true;
}

// For each process in turn, the clocks for which some location of it has
// a bound other than unused (isBound); starts gets the offsets, one per
// process and the end. A merge by maximum over these clocks alone gives the
// merge over all, since unused is the least bound.
template <class Bounds, class IsBound>
void collectBoundClocks(const System& system, const std::vector<Bounds>& bounds, int clockCount, IsBound isBound,
                        std::vector<uint32_t>& clocks, std::vector<uint32_t>& starts)
{
    clocks.clear();
    // starts begins with 0 and gains one entry per process, so process p's clocks are
    // clocks[starts[p]] up to clocks[starts[p + 1]].
    starts.assign(1, 0);
    for (int p = 0; p < system.getProcessCount(); ++p) {
        const Process* process = system.getProcess(p);
        // Clock 0 is skipped, because put fixes its constant separately.
        for (int k = 1; k < clockCount; ++k) {
            bool bound = false;
            // A null process contributes no clocks but still gets an empty range, so process
            // indices stay aligned with starts.
            for (int l = 0; process && l < process->getLocationCount() && !bound; ++l)
                bound = isBound(bounds[size_t(process->getLocation(l)->getId())][size_t(k)]);
            if (bound)
                clocks.push_back(uint32_t(k));
        }
        starts.push_back(uint32_t(clocks.size()));
    }
}

} // namespace

void LocalNormalisationFilter::setProperty(const char* key, void* value) { keep(key, value, system_, info_); }

void LocalNormalisationFilter::start()
{
    clockCount_ = startingClockCount(system_);
    bounds_.assign(size_t(system_->getLocations().size()),
                   std::vector<int32_t>(size_t(clockCount_), NormalisationInfo::unused));
    // The property's constants go into every location, so its clocks are bounded wherever the
    // state is.
    for (std::vector<int32_t>& location : bounds_)
        NormalisationInfo::mergeMaxBounds(location, info_);
    extrapolation::collectLocalConstants(*system_, [&](int id, const NormalisationInfo& local) {
        NormalisationInfo::mergeMaxBounds(bounds_[size_t(id)], local);
    });
    // After this, a location's entry also covers what matters at locations reachable without
    // resetting the clock.
    extrapolation::propagateAgainstEdges(*system_, bounds_, raiseTo);
    collectBoundClocks(*system_, bounds_, clockCount_,
                       [](int32_t bound) { return bound != NormalisationInfo::unused; }, clocks_, starts_);
}

bool LocalNormalisationFilter::put(GlobalState* state)
{
    Region* zone = state->getZone();
    checkDimension(zone->dimension(), clockCount_);
    std::array<int32_t, region::maxDimension> max;
    // The reference clock gets 0. Every other clock starts unused, so a clock that no current
    // location bounds stays unused. For example, with two processes whose locations bound clock 2
    // by 4 and 7, max[2] becomes 7.
    max[0] = 0;
    std::fill(max.begin() + 1, max.begin() + clockCount_, NormalisationInfo::unused);
    for (int p = 0; p < state->getProcessCount(); ++p) {
        // The location id indexes the start-time table, so the state must belong to the analysed
        // system.
        const std::vector<int32_t>& local = bounds_[state->getLocationId(p)];
        for (uint32_t c = starts_[size_t(p)]; c < starts_[size_t(p) + 1]; ++c)
            max[clocks_[c]] = std::max(max[clocks_[c]], local[clocks_[c]]);
    }
    dbm_extrapolate_max_bounds_plus(zone->bounds(), zone->dimension(), max.data());
    return next->put(state);
}

void LULocalNormalisationFilter::setProperty(const char* key, void* value) { keep(key, value, system_, info_); }

void LULocalNormalisationFilter::start()
{
    clockCount_ = startingClockCount(system_);
    // Every location starts with both bounds unused for every clock.
    const LowerUpper none{NormalisationInfo::unused, NormalisationInfo::unused};
    bounds_.assign(size_t(system_->getLocations().size()), std::vector<LowerUpper>(size_t(clockCount_), none));
    for (std::vector<LowerUpper>& location : bounds_)
        NormalisationInfo::mergeLUBounds(location, info_);
    extrapolation::collectLocalConstants(*system_, [&](int id, const NormalisationInfo& local) {
        NormalisationInfo::mergeLUBounds(bounds_[size_t(id)], local);
    });
    // An entry counts as changed if either component rose, so the propagation continues until both
    // settle.
    extrapolation::propagateAgainstEdges(*system_, bounds_, [](LowerUpper& to, const LowerUpper& from) {
        const bool lower = raiseTo(to.lower, from.lower);
        const bool upper = raiseTo(to.upper, from.upper);
        return lower || upper;
    });
    collectBoundClocks(
        *system_, bounds_, clockCount_,
        [](const LowerUpper& bound) {
            // A clock is listed if either of its bounds is used at some location.
            return bound.lower != NormalisationInfo::unused || bound.upper != NormalisationInfo::unused;
        },
        clocks_, starts_);
}

bool LULocalNormalisationFilter::put(GlobalState* state)
{
    Region* zone = state->getZone();
    checkDimension(zone->dimension(), clockCount_);
    std::array<int32_t, region::maxDimension> lower;
    std::array<int32_t, region::maxDimension> upper;
    lower[0] = upper[0] = 0;
    std::fill(lower.begin() + 1, lower.begin() + clockCount_, NormalisationInfo::unused);
    std::fill(upper.begin() + 1, upper.begin() + clockCount_, NormalisationInfo::unused);
    for (int p = 0; p < state->getProcessCount(); ++p) {
        const std::vector<LowerUpper>& local = bounds_[state->getLocationId(p)];
        for (uint32_t c = starts_[size_t(p)]; c < starts_[size_t(p) + 1]; ++c) {
            const uint32_t k = clocks_[c];
            // The two bounds merge independently. For example, locations with (lower 3, upper 8)
            // and (lower 6, upper 2) give lower 6 and upper 8, a pair neither location has on its
            // own.
            lower[k] = std::max(lower[k], local[k].lower);
            upper[k] = std::max(upper[k], local[k].upper);
        }
    }
    dbm_extrapolate_lu_bounds_plus(zone->bounds(), zone->dimension(), lower.data(), upper.data());
    return next->put(state);
}

pipeline::Connectable* createLocalNormalisationFilter() { return new LocalNormalisationFilter; }

pipeline::Connectable* createLULocalNormalisationFilter() { return new LULocalNormalisationFilter; }
