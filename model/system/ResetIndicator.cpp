/*
 * Learns clock resets by writing each reset value into the caller's float array, while accepting
 * every constraint unchanged.
 */
#include "model/system/ResetIndicator.h"

#include "base/Exceptions.h"

bool ResetIndicator::constrain(const dbm_constraint_t*, int) { return true; }

void ResetIndicator::resetClock(int clock, int value) { values_[clock] = float(value); }

GlobalState* ResetIndicator::getGlobalState() { throw Bug("ResetIndicator cannot return GlobalState"); }
