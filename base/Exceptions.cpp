#include "base/Exceptions.h"

// Defines the printf-style constructors of Bug, RuntimeError and CannotEvaluateExpression.
BASE_DEFINE_FORMATTED_ERROR(Bug)
BASE_DEFINE_FORMATTED_ERROR(RuntimeError)
BASE_DEFINE_FORMATTED_ERROR(CannotEvaluateExpression)
