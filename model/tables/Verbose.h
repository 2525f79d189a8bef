#ifndef MODEL_VERBOSE_H
#define MODEL_VERBOSE_H

// The process-wide verbose flag: when set, evaluation failures that the
// engine treats as false are reported on standard error. Clear at start.
bool isVerbose();
void setVerbose(bool on);

#endif
