#ifndef MODEL_PUBLIC_STATE_H
#define MODEL_PUBLIC_STATE_H

#include "dbm/bound.h"

class ControlState;
class GlobalState;

// What compiled model code runs against: a symbolic state, or a wrapper
// that records what the code would do to one.
// Its destructor is protected: a state is never deleted through this
// interface (states go back to their pool).
class PublicState {
public:
    // The integer-variable values, indexed as the integer VariableInfo.
    virtual int* getVariables() = 0;
    // The meta-variable values, indexed as the meta VariableInfo.
    virtual int* getMetaVariables() = 0;
    // Conjoins the n constraints with the zone; false when it becomes empty.
    virtual bool constrain(const dbm_constraint_t* list, int n) = 0;
    // Sets clock `clock` to `value` (value >= 0).
    virtual void resetClock(int clock, int value) = 0;
    // The current location of process `process` (0 <= process < count).
    virtual ControlState* getLocation(int process) = 0;
    // The underlying state; wrappers that have none throw Bug.
    virtual GlobalState* getGlobalState() = 0;

protected:
    virtual ~PublicState() = default;
    PublicState() = default;
    PublicState(const PublicState&) = default;
    PublicState& operator=(const PublicState&) = default;
};

#endif
