#ifndef SEARCH_LIVENESS_CAN_DELAY_H
#define SEARCH_LIVENESS_CAN_DELAY_H

#include "model/state/GlobalState.h"
#include "model/system/System.h"

// Whether time may pass in the state: no process at an urgent or committed
// location and no urgent synchronisation enabled.
inline bool canDelay(System& system, GlobalState* state)
{
    return !system.isUrgent(state) && system.countCommitted(state) == 0 && !system.hasEnabledUrgentSync(state);
}

#endif
