#ifndef MODEL_CONSTANT_CACHE_H
#define MODEL_CONSTANT_CACHE_H

#include "base/Handle.h"
#include "model/code/Expressions.h"

// The process-wide cache of Constant expressions: one shared Constant per
// value, made on first use and kept until the process ends (the cache is
// never destroyed, so compiled models released by static destructors can
// still hold its Constants). Not thread-safe, like the rest of the engine.
base::Handle<Constant> getConstant(int value);

#endif
