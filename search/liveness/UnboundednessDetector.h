#ifndef SEARCH_LIVENESS_UNBOUNDEDNESS_DETECTOR_H
#define SEARCH_LIVENESS_UNBOUNDEDNESS_DETECTOR_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

#include <utility>

// Reports a successor in which time can pass without bound: it can delay
// and no clock of its zone has an upper bound. The report is the pair
// (trace id, trace id) of the successor. Setting: option::SYSTEM (kept
// counted). The successor is only read.
class UnboundednessDetector : public pipeline::AbstractFilter<Succ, std::pair<int, int>> {
public:
    void setProperty(const char* key, void* value) override;
    // True.
    bool put(Succ* pair) override;

private:
    base::Handle<System> system_;
};

#endif
