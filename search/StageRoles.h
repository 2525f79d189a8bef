#ifndef SEARCH_STAGE_ROLES_H
#define SEARCH_STAGE_ROLES_H

// The roles a stage can play in a chain; a FilterConfiguration maps each to
// the factory of the stage that plays it. Roles are looked up by text.
namespace role {

extern const char* const NORMALISATION_FILTER;             // "normalisation-filter"
extern const char* const DIFFERENCE_NORMALISATION_FILTER;  // "difference-normalisation-filter"
extern const char* const LOCAL_NORMALISATION_FILTER;       // "local-normalisation-filter"
extern const char* const LU_LOCAL_NORMALISATION_FILTER;    // "lu-local-normalisation-filter"
extern const char* const DEALLOCATION_SINK;                // "deallocation-sink"
extern const char* const DELAY_FILTER;                     // "delay-filter"
extern const char* const SUCCESSOR_FILTER;                 // "successor-filter"
extern const char* const NEW_SUCCESSOR_FILTER;             // "new-successor-filter"
extern const char* const RANDOM_TRANSITION_FILTER;         // "random-transition-filter"
extern const char* const NEW_TRANSITION_FILTER;            // "new-transition-filter"
extern const char* const TRACESTORE_FILTER;                // "tracestore-filter"
extern const char* const PROGRESS_FILTER;                  // "progress-filter"
extern const char* const CLOCK_REDUCTION_FILTER;           // "clock-reduction-filter"

} // namespace role

#endif
