#ifndef MODEL_REGION_RECORDER_H
#define MODEL_REGION_RECORDER_H

#include "model/system/RecordingState.h"

#include <vector>

// A state that records what guards and assignments would do to a zone:
// constraints and clock resets are listed in order instead of applied, and
// integer and meta updates act on copies of the wrapped state's values.
class RegionRecorder final : public RecordingState {
public:
    struct Reset {
        int clock;
        int value;
    };

    // Copies the state's integer and meta values (as many as the two
    // VariableInfo tables have rows).
    explicit RegionRecorder(PublicState& state) : RecordingState(state) {}
    ~RegionRecorder() override = default;

    // Appends the n constraints to the list; true.
    bool constrain(const dbm_constraint_t* list, int n) override;
    // Appends {clock, value} to the resets.
    void resetClock(int clock, int value) override;
    // Throws Bug: there is no full state here.
    GlobalState* getGlobalState() override;

    const std::vector<dbm_constraint_t>& getConstraints() const { return constraints_; }
    const std::vector<Reset>& getResets() const { return resets_; }

private:
    std::vector<dbm_constraint_t> constraints_;
    std::vector<Reset> resets_;
};

#endif
