#ifndef MODEL_RESET_INDICATOR_H
#define MODEL_RESET_INDICATOR_H

#include "model/system/RecordingState.h"

// A state for running an assignment only to learn its clock resets: each
// reset stores its value in the caller's float array, integer and meta
// updates act on copies, and the wrapped state is left untouched.
class ResetIndicator final : public RecordingState {
public:
    // Copies the state's integer and meta values (as many as the two
    // VariableInfo tables have rows); values has one float per clock.
    ResetIndicator(PublicState& state, float* values) : RecordingState(state), values_(values) {}
    ~ResetIndicator() override = default;

    // Ignores the constraints; true.
    bool constrain(const dbm_constraint_t* list, int n) override;
    // values[clock] = value.
    void resetClock(int clock, int value) override;
    // Throws Bug: there is no full state here.
    GlobalState* getGlobalState() override;

private:
    float* values_;
};

#endif
