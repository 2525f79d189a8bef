/*
 * Computes, on each start, a table of the clocks active at every location and uses it on each
 * state to free the others. start seeds the table with the property's clocks, adds each location's
 * own invariant and guard clocks, and spreads flags backwards over edges that do not reset the
 * clock. It then turns each row into an ascending list. put unions the lists of the state's
 * current locations, adds the time clock, and frees every other clock of the zone.
 */
#include "search/extrapolation/ActiveClockReductionFilter.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "model/tables/ClockInfo.h"
#include "model/state/Region.h"
#include "search/OptionKeys.h"
#include "search/extrapolation/LocationAnalysis.h"

#include <algorithm>
#include <array>

void ActiveClockReductionFilter::setProperty(const char* key, void* value)
{
    // Keys are compared by pointer, not by string content, so only the option constants themselves
    // match.
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    else if (key == option::EXPRESSION_INFO)
        info_ = *static_cast<const NormalisationInfo*>(value);
}

void ActiveClockReductionFilter::addBounds(std::vector<char>& flags, const NormalisationInfo& info)
{
    const std::vector<int32_t>& lower = info.getLower();
    const std::vector<int32_t>& upper = info.getUpper();
    for (size_t k = 0; k < flags.size() && k < lower.size(); ++k)
        if (std::max(lower[k], upper[k]) != NormalisationInfo::unused)
            flags[k] = 1;
    for (const dbm_constraint_t& constraint : info.getDifferences())
        for (int clock : {constraint.i, constraint.j})
            if (size_t(clock) < flags.size())
                flags[size_t(clock)] = 1;
}

void ActiveClockReductionFilter::start()
{
    if (!system_)
        throw Bug("Active clock reduction started without a system");
    clockCount_ = ClockInfo::size();
    if (clockCount_ > int(region::maxDimension))
        throw RuntimeError("Too many clocks: %d (at most %d)", clockCount_, int(region::maxDimension));
    std::vector<std::vector<char>> flags(size_t(system_->getLocations().size()),
                                         std::vector<char>(size_t(clockCount_), 0));
    // The property's clocks are active everywhere.
    for (std::vector<char>& location : flags)
        addBounds(location, info_);
    extrapolation::collectLocalConstants(
        *system_, [&](int id, const NormalisationInfo& local) { addBounds(flags[size_t(id)], local); });
    // The flag only ever goes from 0 to 1 and reports a change only then, so the propagation is
    // monotone and terminates.
    extrapolation::propagateAgainstEdges(*system_, flags, [](char& to, char from) {
        if (!from || to)
            return false;
        to = 1;
        return true;
    });

    // Each list comes out ascending because k increases.
    active_.assign(flags.size(), {});
    for (size_t id = 0; id < flags.size(); ++id)
        for (int k = 0; k < clockCount_; ++k)
            if (flags[id][size_t(k)])
                active_[id].push_back(k);
}

void ActiveClockReductionFilter::computeActiveClocks(const GlobalState* state, bool* mask) const
{
    std::fill(mask, mask + clockCount_, false);
    const int timeClock = ClockInfo::timeClock();
    // The time clock is always kept, whatever the locations say.
    if (timeClock >= 0 && timeClock < clockCount_)
        mask[timeClock] = true;
    for (int p = 0; p < state->getProcessCount(); ++p)
        for (int k : active_[state->getLocationId(p)])
            mask[k] = true;
}

bool ActiveClockReductionFilter::put(GlobalState* state)
{
    std::array<bool, region::maxDimension> mask;
    computeActiveClocks(state, mask.data());
    Region* zone = state->getZone();
    const uint32_t dim = zone->dimension();
    // Starts at 1, so the reference clock 0 of the DBM is never freed.
    for (uint32_t k = 1; k < dim && k < uint32_t(clockCount_); ++k)
        if (!mask[k])
            dbm_free_clock(zone->bounds(), dim, k);
    return next->put(state);
}

pipeline::Connectable* createActiveClockReductionFilter() { return new ActiveClockReductionFilter; }
