/*
 * The flag is one file-local bool, false until setVerbose is called.
 */
#include "model/tables/Verbose.h"

namespace {

bool verbose = false;

} // namespace

bool isVerbose() { return verbose; }

void setVerbose(bool on) { verbose = on; }
