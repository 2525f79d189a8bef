/*
 * Applies the pair's edge guards to its state in edge order; the state is released when a guard
 * fails or throws, and otherwise the pair goes to next.
 */
#include "search/reachability/EvaluateClockGuardFilter.h"

#include "model/state/GlobalState.h"
#include "model/system/Transition.h"

bool EvaluateClockGuardFilter::put(Succ* pair)
{
    try {
        for (const Transition* const* edge = pair->second; *edge; ++edge) {
            if (!(*edge)->applyGuard(*pair->first)) {
                pair->first->release();
                return false;
            }
        }
    } catch (...) {
        pair->first->release();
        throw;
    }
    return next->put(pair);
}
