#ifndef MODEL_RESET_INDICATOR_H
#define MODEL_RESET_INDICATOR_H

#include "model/state/PublicState.h"

#include <vector>

// A state for running an assignment only to learn its clock resets: each
// reset stores its value in the caller's float array, integer and meta
// updates act on copies, and the wrapped state is left untouched.
class ResetIndicator final : public PublicState {
public:
    // Copies the state's integer and meta values (as many as the two
    // VariableInfo tables have rows); values has one float per clock.
    ResetIndicator(PublicState& state, float* values);
    ~ResetIndicator() override = default;

    int* getVariables() override { return integers_.data(); }
    int* getMetaVariables() override { return metas_.data(); }
    // Ignores the constraints; true.
    bool constrain(const dbm_constraint_t* list, int n) override;
    // values[clock] = value.
    void resetClock(int clock, int value) override;
    ControlState* getLocation(int process) override { return state_.getLocation(process); }
    // Throws Bug: there is no full state here.
    GlobalState* getGlobalState() override;

private:
    std::vector<int> integers_;
    std::vector<int> metas_;
    float* values_;
    PublicState& state_;
};

#endif
