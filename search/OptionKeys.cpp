#include "search/OptionKeys.h"

namespace option {

// Each key points into an array of its own rather than at a string
// literal, which the linker may merge with an equal literal elsewhere.
#define SEARCH_OPTION_KEY(name)                       \
    namespace {                                       \
    const char name##Text[] = "old-zolvex:" #name;    \
    }                                                 \
    const char* const name = name##Text;

SEARCH_OPTION_KEY(SYSTEM)
SEARCH_OPTION_KEY(PASSEDLISTFACTORY)
SEARCH_OPTION_KEY(PASSEDLIST)
SEARCH_OPTION_KEY(PWLISTFACTORY)
SEARCH_OPTION_KEY(PWLIST)
SEARCH_OPTION_KEY(EXPRESSION_INFO)
SEARCH_OPTION_KEY(TRACESTORE)
SEARCH_OPTION_KEY(STOP)
SEARCH_OPTION_KEY(SILENT)
SEARCH_OPTION_KEY(REUSE)
SEARCH_OPTION_KEY(EXPRESSION)
SEARCH_OPTION_KEY(MINCOST)
SEARCH_OPTION_KEY(JOB)
SEARCH_OPTION_KEY(INFCOST)
SEARCH_OPTION_KEY(SUPCOST)
SEARCH_OPTION_KEY(PRUNING)
SEARCH_OPTION_KEY(REMAINING)
SEARCH_OPTION_KEY(SORT)
SEARCH_OPTION_KEY(REDUCE)
SEARCH_OPTION_KEY(PASSEDSIZE)
SEARCH_OPTION_KEY(RANDOMISE)
SEARCH_OPTION_KEY(PRIORITYFUNCTION)
SEARCH_OPTION_KEY(PROPERTY_FAULTS)

#undef SEARCH_OPTION_KEY

} // namespace option
