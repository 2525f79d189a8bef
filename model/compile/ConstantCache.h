#ifndef MODEL_CONSTANT_CACHE_H
#define MODEL_CONSTANT_CACHE_H

#include "base/Handle.h"
#include "model/code/Expressions.h"

// The process-wide cache of Constant expressions: one shared Constant per
// value, made on first use (the cache is never destroyed, so compiled
// models released by static destructors can still hold its Constants; its
// table lies outside the memory arenas, so that it keeps no model's
// chunks). Not thread-safe, like the rest of the engine.
base::Handle<Constant> getConstant(int value);

// Drops the cached Constants that nothing but the cache holds, so that the
// values of models that are gone take no memory; a later getConstant of
// such a value makes a new one.
void dropUnusedConstants() noexcept;

// Drops them as dropUnusedConstants does but keeps the table's size:
// allocates nothing.
void dropUnusedConstantsInPlace() noexcept;

#endif
