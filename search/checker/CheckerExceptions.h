#ifndef SEARCH_CHECKER_CHECKER_EXCEPTIONS_H
#define SEARCH_CHECKER_CHECKER_EXCEPTIONS_H

#include "base/FormattedError.h"

// The model and the property do not fit the chosen options.
BASE_DECLARE_FORMATTED_ERROR(SystemException);

// The options contradict each other.
BASE_DECLARE_FORMATTED_ERROR(InvalidOptionsException);

#endif
