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

#endif
