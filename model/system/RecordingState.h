#ifndef MODEL_RECORDING_STATE_H
#define MODEL_RECORDING_STATE_H

#include "model/state/PublicState.h"

#include <vector>

// The common part of the states that run compiled code only to learn what
// it would do: integer and meta updates act on copies of the wrapped
// state's values, locations are read from the wrapped state, and the
// wrapped state itself is never changed. Subclasses say what becomes of
// constraints and clock resets.
class RecordingState : public PublicState {
public:
    int* getVariables() override { return integers_.data(); }
    int* getMetaVariables() override { return metas_.data(); }
    ControlState* getLocation(int process) override { return state_.getLocation(process); }

protected:
    // Copies the state's integer and meta values (as many as the two
    // VariableInfo tables have rows); the state must outlive this one.
    explicit RecordingState(PublicState& state);
    ~RecordingState() override = default;

private:
    std::vector<int> integers_;
    std::vector<int> metas_;
    PublicState& state_;
};

#endif
