#ifndef SEARCH_CHECKER_COST_FUNCTIONS_H
#define SEARCH_CHECKER_COST_FUNCTIONS_H

#include "model/state/GlobalState.h"

using CostFunction = GlobalState::CostFunction;

// Notes the position of "#depth" in the meta table for depthCost.
void setDepthIndex(int index);

// The state's value of "#depth" (see setDepthIndex).
int depthCost(const GlobalState* state);
// The least value of the time clock in the state's zone (the strictness of
// the bound ignored). Needs a time clock.
int timeCost(const GlobalState* state);

#endif
