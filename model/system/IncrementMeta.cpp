/*
 * Adds one to a meta variable through unsigned arithmetic, so INT_MAX wraps to INT_MIN without
 * overflow.
 */
#include "model/system/IncrementMeta.h"

#include "model/state/GlobalState.h"

#include <cstdint>

void IncrementMeta::accept(ExpressionVisitor&) {}

int IncrementMeta::evaluate(PublicState& state)
{
    int& value = state.getGlobalState()->getMetaVariables()[index_];
    value = int(uint32_t(value) + 1);
    return 0;
}
