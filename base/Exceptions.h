#ifndef BASE_EXCEPTIONS_H
#define BASE_EXCEPTIONS_H

#include "base/FormattedError.h"

// An internal inconsistency or a case the engine does not support.
BASE_DECLARE_FORMATTED_ERROR(Bug);

// A run-time limit of a table or a misuse of one.
BASE_DECLARE_FORMATTED_ERROR(RuntimeError);

// Compiled code failed on a state (division by zero, index or assignment
// out of range); evaluators of guards, invariants and properties treat it
// as false.
BASE_DECLARE_FORMATTED_ERROR(CannotEvaluateExpression);

// A clock bound computed on a state that a zone cannot hold: a limit of the
// representation, not a failure of the model. Evaluators do not take it for
// false; the stages it passes return their states to their pools, and the
// command that met it fails with its message while the server goes on.
BASE_DECLARE_FORMATTED_ERROR(ClockBoundOutOfRange);

#endif
