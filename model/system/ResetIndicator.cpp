#include "model/system/ResetIndicator.h"

#include "base/Exceptions.h"
#include "model/tables/VariableInfo.h"

ResetIndicator::ResetIndicator(PublicState& state, float* values)
    : integers_(state.getVariables(), state.getVariables() + VariableInfo::integers().size()),
      metas_(state.getMetaVariables(), state.getMetaVariables() + VariableInfo::metas().size()), values_(values),
      state_(state)
{
}

bool ResetIndicator::constrain(const dbm_constraint_t*, int) { return true; }

void ResetIndicator::resetClock(int clock, int value) { values_[clock] = float(value); }

GlobalState* ResetIndicator::getGlobalState() { throw Bug("ResetIndicator cannot return GlobalState"); }
