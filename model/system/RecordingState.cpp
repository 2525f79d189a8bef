/*
 * Copies the wrapped state's integer and meta values into this object's own vectors, one entry per
 * table row.
 */
#include "model/system/RecordingState.h"

#include "model/tables/VariableInfo.h"

RecordingState::RecordingState(PublicState& state)
    : integers_(state.getVariables(), state.getVariables() + VariableInfo::integers().size()),
      metas_(state.getMetaVariables(), state.getMetaVariables() + VariableInfo::metas().size()), state_(state)
{
}
