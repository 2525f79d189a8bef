#ifndef TESTS_MODEL_FAKE_STATE_H
#define TESTS_MODEL_FAKE_STATE_H

#include "base/Exceptions.h"
#include "model/state/PublicState.h"

#include <utility>
#include <vector>

// A state for compiled code without a zone: plain value vectors and
// locations, and a record of the constraints and clock resets asked for.
class FakeState : public PublicState {
public:
    std::vector<int> integers;
    std::vector<int> metas;
    std::vector<ControlState*> locations;
    std::vector<dbm_constraint_t> constraints;
    std::vector<std::pair<int, int>> resets; // {clock, value}

    int* getVariables() override { return integers.data(); }
    int* getMetaVariables() override { return metas.data(); }
    bool constrain(const dbm_constraint_t* list, int n) override
    {
        constraints.insert(constraints.end(), list, list + n);
        return true;
    }
    void resetClock(int clock, int value) override { resets.emplace_back(clock, value); }
    ControlState* getLocation(int process) override { return locations.at(size_t(process)); }
    GlobalState* getGlobalState() override { throw Bug("FakeState has no GlobalState"); }
};

#endif
