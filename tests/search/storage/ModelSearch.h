#ifndef TESTS_SEARCH_STORAGE_MODEL_SEARCH_H
#define TESTS_SEARCH_STORAGE_MODEL_SEARCH_H

// A plain reachability search over a compiled model, assembled from the
// configuration's stages, for tests of what sits around the search:
//
//   list -> transitions -> successor -> trace store -> store flag -> delay
//        -> extrapolation (optional) -> list
//
// Every state the list takes as new is kept as a clone, in the order found.

#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/FilterConfiguration.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/Filter.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/storage/PassedWaitingList.h"
#include "search/successor/Succ.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"
#include "search/trace/TraceStore.h"

#include <gtest/gtest.h>

#include <vector>

class ModelSearch {
public:
    // The list is borrowed; extrapolation is a role name or null for none.
    // Analyses the system's processes, as the checker's preparation does.
    ModelSearch(System* system, PassedWaitingList* list, TraceStoreHandle traceStore = nullptr,
                const char* extrapolation = nullptr)
        : system_(system), list_(list), traceStore_(traceStore)
    {
        system->analyseProcesses();
        auto* transitions = configuration.createAs<pipeline::Filter<GlobalState, Succ>>(role::NEW_TRANSITION_FILTER);
        auto* successor = configuration.createAs<pipeline::Filter<Succ, Succ>>(role::NEW_SUCCESSOR_FILTER);
        auto* recorder = configuration.createAs<pipeline::Filter<Succ, Succ>>(role::TRACESTORE_FILTER);
        auto* delay = configuration.createAs<pipeline::Filter<GlobalState, GlobalState>>(role::DELAY_FILTER);
        auto* toState = new SuccessorToGlobalStateFilter;
        auto* sink = new pipeline::FunctionToSinkAdapter<ModelSearch, GlobalState>(this, &ModelSearch::keep);
        for (pipeline::Connectable* stage : std::vector<pipeline::Connectable*>{
                 transitions, successor, recorder, delay, toState, sink})
            stages_.add(stage);
        transitions->connect(successor);
        successor->connect(recorder);
        recorder->connect(toState);
        toState->connect(delay);
        if (extrapolation) {
            auto* extrapolate = configuration.createAs<pipeline::Filter<GlobalState, GlobalState>>(extrapolation);
            stages_.add(extrapolate);
            delay->connect(extrapolate);
            extrapolate->connect(sink);
        } else {
            delay->connect(sink);
        }
        transitions_ = transitions;
        delay_ = delay;
        stages_.setProperty(option::SYSTEM, system);
        if (traceStore)
            stages_.setProperty(option::TRACESTORE, traceStore.get());
        list->setProperty(option::SYSTEM, system);
        list->start();
        list->clear();
        stages_.start();
    }
    ~ModelSearch()
    {
        for (GlobalState* state : found)
            state->release();
    }

    // Searches from the initial state (its trace id the store's root) until
    // the list runs dry; the number of states taken from the list.
    int run()
    {
        GlobalState* initial = system_->getInitialState();
        initial->setTraceId(traceStore_ ? traceStore_->store(nullptr, -1) : -1);
        delay_->put(initial);
        int explored = 0;
        GlobalStateReference* reference = nullptr;
        while (list_->get(&reference)) {
            GlobalState* state = system_->newState();
            reference->retrieve(state);
            reference->release(!state->getStoreFlag());
            ++explored;
            transitions_->put(state);
        }
        return explored;
    }

    FilterConfiguration configuration;
    std::vector<GlobalState*> found;

private:
    bool keep(GlobalState* state)
    {
        if (list_->put(state))
            found.push_back(state->clone());
        state->release();
        return true;
    }

    System* system_;
    PassedWaitingList* list_;
    TraceStoreHandle traceStore_;
    pipeline::ConnectableCollection stages_;
    pipeline::Filter<GlobalState, Succ>* transitions_ = nullptr;
    pipeline::Filter<GlobalState, GlobalState>* delay_ = nullptr;
};

#endif
