/*
 * Holds the reduction mode in one plain process-wide variable.
 */
#include "search/successor/ReductionMode.h"

namespace {

int reductionMode = 1;

} // namespace

int getReductionMode() { return reductionMode; }

void setReductionMode(int mode) { reductionMode = mode; }
