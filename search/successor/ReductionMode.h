#ifndef SEARCH_SUCCESSOR_REDUCTION_MODE_H
#define SEARCH_SUCCESSOR_REDUCTION_MODE_H

// The process-wide state-space reduction mode the successor stages decide
// store flags by: 0 none, 1 conservative, any other value aggressive. The
// checker sets it from its options; 1 until then.
int getReductionMode();
void setReductionMode(int mode);

#endif
