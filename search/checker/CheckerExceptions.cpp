/*
 * Defines the formatted error types that the checker throws when a model, a property or the
 * options cannot be used together.
 */
#include "search/checker/CheckerExceptions.h"

BASE_DEFINE_FORMATTED_ERROR(SystemException)
BASE_DEFINE_FORMATTED_ERROR(InvalidOptionsException)
