#ifndef SEARCH_EXTRAPOLATION_ACTIVE_CLOCK_REDUCTION_FILTER_H
#define SEARCH_EXTRAPOLATION_ACTIVE_CLOCK_REDUCTION_FILTER_H

#include "base/Handle.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/AbstractFilter.h"

#include <vector>

// Frees in every state each clock that is active at none of its current
// locations: dropping every constraint on it but x >= 0 merges states that
// differ only in clocks whose value no longer matters. A clock is active
// at a location when it is compared there (invariant, outgoing guards), in
// the property, in a difference constraint of those, or at a location
// reachable over edges that do not reset it. The time clock is never
// freed.
//
// Keys: option::SYSTEM (a System*) and option::EXPRESSION_INFO (a
// NormalisationInfo*, the property's constants, copied). Both must come
// before start, which analyses the system; start may run again and then
// redoes the analysis. States put in must be of the analysed system.
class ActiveClockReductionFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // No system, an empty table, a fresh info.
    ActiveClockReductionFilter() = default;

    void setProperty(const char* key, void* value) override;
    // Builds the table of active clocks; Bug without a system, RuntimeError
    // for more clocks than a zone can have.
    void start() override;
    // Frees the inactive clocks of the state's zone and passes it on; the
    // downstream result. Only after start.
    bool put(GlobalState* state) override;

    // Sets the flag of every clock k with max(lower[k], upper[k]) of the
    // info not unused, then of both clocks of every difference constraint;
    // clocks beyond flags are left out.
    static void addBounds(std::vector<char>& flags, const NormalisationInfo& info);

    // Clears mask[0 .. clockCount - 1], then sets the time clock's flag
    // (when there is one) and the flags of every clock active at a current
    // location of the state. Only after start.
    void computeActiveClocks(const GlobalState* state, bool* mask) const;

    // The clocks active at the location with that global id, ascending.
    // Only after start.
    const std::vector<int>& getActiveClocks(int locationId) const { return active_[size_t(locationId)]; }

private:
    base::Handle<System> system_;
    int clockCount_ = 0;
    std::vector<std::vector<int>> active_;
    NormalisationInfo info_;
};

// A new stage with no system, an empty table and a fresh info; the caller
// owns it.
pipeline::Connectable* createActiveClockReductionFilter();

#endif
