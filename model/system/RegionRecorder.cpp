#include "model/system/RegionRecorder.h"

#include "base/Exceptions.h"
#include "model/tables/VariableInfo.h"

RegionRecorder::RegionRecorder(PublicState& state)
    : integers_(state.getVariables(), state.getVariables() + VariableInfo::integers().size()),
      metas_(state.getMetaVariables(), state.getMetaVariables() + VariableInfo::metas().size()), state_(state)
{
}

bool RegionRecorder::constrain(const dbm_constraint_t* list, int n)
{
    constraints_.insert(constraints_.end(), list, list + n);
    return true;
}

void RegionRecorder::resetClock(int clock, int value) { resets_.push_back({clock, value}); }

GlobalState* RegionRecorder::getGlobalState() { throw Bug("RegionRecorder cannot return GlobalState"); }
