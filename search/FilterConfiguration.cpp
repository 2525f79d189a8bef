/*
 * Keeps a table from role text to stage factory: the constructor fills in the standard roles, set
 * and alias change entries, and create looks a role up by text and calls its factory.
 * SUCCESSOR_FILTER and CLOCK_REDUCTION_FILTER get no factory here, so create gives null for them
 * until set registers one.
 */
#include "search/FilterConfiguration.h"

#include "search/StageRoles.h"
#include "search/extrapolation/LocalNormalisationFilter.h"
#include "search/extrapolation/NormalisationFilter.h"
#include "search/reachability/NewProgress.h"
#include "search/successor/DeallocationSink.h"
#include "search/successor/DelayFilter.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/TraceStoreFilter.h"
#include "search/successor/TransitionFilter.h"

FilterConfiguration::FilterConfiguration()
{
    set(role::NORMALISATION_FILTER, createNormalisationFilter);
    set(role::DIFFERENCE_NORMALISATION_FILTER, createNormalisationFilter);
    set(role::LOCAL_NORMALISATION_FILTER, createLocalNormalisationFilter);
    set(role::LU_LOCAL_NORMALISATION_FILTER, createLULocalNormalisationFilter);
    set(role::DELAY_FILTER, createDelayFilter);
    set(role::DEALLOCATION_SINK, createDeallocationSink);
    set(role::NEW_SUCCESSOR_FILTER, createNewSuccessorFilter);
    set(role::RANDOM_TRANSITION_FILTER, createRandomTransitionFilter);
    set(role::NEW_TRANSITION_FILTER, createNewTransitionFilter);
    set(role::TRACESTORE_FILTER, createTraceStoreFilter);
    set(role::PROGRESS_FILTER, createNewProgress);
}

void FilterConfiguration::set(const char* role, StageFactory factory)
{
    // insert_or_assign, unlike insert, replaces the factory of a role already registered.
    factories_.insert_or_assign(role, factory);
}

void FilterConfiguration::alias(const char* role, const char* existing)
{
    // The factory pointer is copied, so the two roles stay independent; an unknown existing still
    // registers role, with no factory.
    auto found = factories_.find(existing);
    set(role, found != factories_.end() ? found->second : nullptr);
}

pipeline::Connectable* FilterConfiguration::create(const char* role) const
{
    auto found = factories_.find(role);
    if (found == factories_.end() || !found->second)
        return nullptr;
    // Each call makes a fresh stage.
    return found->second();
}
