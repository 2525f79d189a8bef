/*
 * Records constraints and clock resets in call order so they can be applied to a zone later; a
 * full state is refused.
 */
#include "model/system/RegionRecorder.h"

#include "base/Exceptions.h"

bool RegionRecorder::constrain(const dbm_constraint_t* list, int n)
{
    constraints_.insert(constraints_.end(), list, list + n);
    return true;
}

void RegionRecorder::resetClock(int clock, int value) { resets_.push_back({clock, value}); }

GlobalState* RegionRecorder::getGlobalState() { throw Bug("RegionRecorder cannot return GlobalState"); }
