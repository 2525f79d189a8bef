#ifndef SEARCH_EXTRAPOLATION_LOCAL_NORMALISATION_FILTER_H
#define SEARCH_EXTRAPOLATION_LOCAL_NORMALISATION_FILTER_H

#include "base/Handle.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/AbstractFilter.h"

#include <cstdint>
#include <vector>

// Extrapolation by one maximal constant per clock and location. At start
// every location gets, per clock, the largest constant of the property,
// of its invariant and of its outgoing guards, raised by the constants of
// every location reachable over edges that do not reset the clock. A state
// is extrapolated (dbm_extrapolate_max_bounds_plus) with, per clock, the
// largest constant of its current locations. Difference constraints are
// not used: this extrapolation is only for models and properties without
// them.
//
// Keys: option::SYSTEM (a System*) and option::EXPRESSION_INFO (a
// NormalisationInfo*, the property's constants, copied), both before
// start; start may run again and then redoes the analysis. States put in
// must be of the analysed system and have ClockInfo's clock count.
class LocalNormalisationFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    void setProperty(const char* key, void* value) override;
    // Builds the table; Bug without a system, RuntimeError for more clocks
    // than a zone can have.
    void start() override;
    // Extrapolates the state's zone and passes it on; the downstream
    // result. Only after start; a zone whose dimension is not the clock
    // count taken at start is a Bug.
    bool put(GlobalState* state) override;

    // The constants of the location with that global id, one per clock.
    // Only after start.
    const std::vector<int32_t>& getBounds(int locationId) const { return bounds_[size_t(locationId)]; }

private:
    base::Handle<System> system_;
    std::vector<std::vector<int32_t>> bounds_;
    // The clocks some location of process p bounds: clocks_[starts_[p]]
    // up to clocks_[starts_[p + 1]]; the merge looks at no other.
    std::vector<uint32_t> clocks_;
    std::vector<uint32_t> starts_;
    NormalisationInfo info_;
    int clockCount_ = 0;
};

// The same with a lower-bound and an upper-bound constant per clock and
// location, kept apart throughout (dbm_extrapolate_lu_bounds_plus); the
// same keys, preconditions and failures.
class LULocalNormalisationFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    void setProperty(const char* key, void* value) override;
    void start() override;
    bool put(GlobalState* state) override;

    const std::vector<LowerUpper>& getBounds(int locationId) const { return bounds_[size_t(locationId)]; }

private:
    base::Handle<System> system_;
    std::vector<std::vector<LowerUpper>> bounds_;
    // As in LocalNormalisationFilter.
    std::vector<uint32_t> clocks_;
    std::vector<uint32_t> starts_;
    NormalisationInfo info_;
    int clockCount_ = 0;
};

// New stages; the caller owns them.
pipeline::Connectable* createLocalNormalisationFilter();
pipeline::Connectable* createLULocalNormalisationFilter();

#endif
