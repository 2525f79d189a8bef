/*
 * Reports each successor whose state can delay and is unbounded as the pair (trace id, trace id);
 * the pair is a local, so next may use it only during its put.
 */
#include "search/liveness/UnboundednessDetector.h"

#include "search/OptionKeys.h"
#include "search/liveness/CanDelay.h"

void UnboundednessDetector::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
}

bool UnboundednessDetector::put(Succ* pair)
{
    GlobalState* s = pair->first;
    if (canDelay(*system_, s) && s->isUnbounded()) {
        std::pair<int, int> witness(s->getTraceId(), s->getTraceId());
        next->put(&witness);
    }
    return true;
}
