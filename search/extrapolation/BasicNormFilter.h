#ifndef SEARCH_EXTRAPOLATION_BASIC_NORM_FILTER_H
#define SEARCH_EXTRAPOLATION_BASIC_NORM_FILTER_H

#include "dbm/bound.h"
#include "model/state/GlobalState.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/AbstractFilter.h"

#include <cstdint>
#include <vector>

// Maximal-constant extrapolation with one constant per clock,
// max(lower[k], upper[k]) of its info, that keeps each zone on the side
// of every difference constraint of the info where it was: the side is
// noted before the extrapolation and applied again after it. Meant to
// follow a SplitFilter over the same constraints, which leaves every zone
// wholly on one side of each.
class BasicNormFilter : public pipeline::AbstractFilter<GlobalState, GlobalState> {
public:
    // Keeps a copy of the info; puts into downstream.
    BasicNormFilter(const NormalisationInfo& info, pipeline::Sink<GlobalState>* downstream);

    // Extrapolates the state's zone and passes it on; the downstream
    // result. The zone must have as many clocks as the info (else Bug).
    bool put(GlobalState* state) override;

    const std::vector<int32_t>& getMaxBounds() const { return maxBounds_; }

private:
    NormalisationInfo info_;
    std::vector<int32_t> maxBounds_;
    // The sides of the current put, reused between puts.
    std::vector<dbm_constraint_t> sides_;
};

#endif
