#ifndef TESTS_FUZZ_FUZZ_MODEL_H
#define TESTS_FUZZ_FUZZ_MODEL_H

// The compiled model the property and state targets read against: two
// processes with clocks, bounded integers, an array, channels and an
// urgent and a committed location. Built once and kept for the whole run.

#include "base/Handle.h"
#include "model/compile/CommonBuilder.h"
#include "model/system/System.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/parsed/TimedAutomataSystem.h"

namespace fuzzing {

struct FuzzModel {
    VEKT::TimedAutomataSystem parsed;
    base::Handle<CommonBuilder> builder;
    base::Handle<System> system;
};

// The model, compiled on first use with the process-wide tables filled.
// Aborts when it does not load: the targets have nothing to read against.
FuzzModel& fuzzModel();

} // namespace fuzzing

#endif
