/*
 * Builds the search's stages and wires them into the chain, then drives the search loop. The
 * constructor creates each stage and registers it in the collection. setProperty records the
 * options the wiring needs and forwards every key. start links the present stages in order and
 * starts them. put seeds a fresh search or replays stored states, then expands waiting states
 * until the list is empty or a sink sets stop.
 */
#include "search/reachability/ReachabilityFilter.h"

#include "search/OptionKeys.h"
#include "search/SortingFilter.h"
#include "search/StageRoles.h"
#include "search/reachability/ExpansionFilter.h"
#include "search/reachability/QueryFilter.h"
#include "search/reachability/RevisitStoreFilter.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"

#include <memory>

template <class Stage>
Stage* ReachabilityFilter::make(const FilterConfiguration& configuration, const char* role)
{
    return own(configuration.createAs<Stage>(role));
}

template <class Stage>
Stage* ReachabilityFilter::own(Stage* stage)
{
    if (stage)
        collection.add(stage);
    return stage;
}

namespace {

template <class Stage>
Stage* convert(pipeline::Connectable* stage)
{
    // A stage of another type is deleted and null is returned, so it counts as absent instead of
    // leaking.
    Stage* converted = dynamic_cast<Stage*>(stage);
    if (!converted)
        delete stage;
    return converted;
}

} // namespace

ReachabilityFilter::ReachabilityFilter(const FilterConfiguration& configuration)
{
    clockReduction_ = make<pipeline::Filter<GlobalState, GlobalState>>(configuration, role::CLOCK_REDUCTION_FILTER);
    extrapolation_ = make<pipeline::Filter<GlobalState, GlobalState>>(configuration, role::NORMALISATION_FILTER);
    // These stages come from their own factories, not from roles, so they exist whatever the
    // configuration holds, unless the conversion fails.
    expansion_ = own(convert<ExpansionFilter>(createExpansionFilter()));
    delay_ = make<pipeline::Filter<GlobalState, GlobalState>>(configuration, role::DELAY_FILTER);
    query_ = own(convert<pipeline::Filter<GlobalState, GlobalState>>(createQueryFilter()));
    successor_ = make<pipeline::Filter<Succ, Succ>>(configuration, role::NEW_SUCCESSOR_FILTER);
    transition_ = make<pipeline::Filter<GlobalState, Succ>>(configuration, role::NEW_TRANSITION_FILTER);
    progress_ = make<pipeline::Filter<Succ, Succ>>(configuration, role::PROGRESS_FILTER);
    traceStore_ = make<pipeline::Filter<Succ, Succ>>(configuration, role::TRACESTORE_FILTER);
    fork_ = own(new pipeline::IfThenElseFork<GlobalState>());
    deallocation_ = make<pipeline::PureSink<GlobalState>>(configuration, role::DEALLOCATION_SINK);
    toState_ = own(convert<pipeline::Filter<Succ, GlobalState>>(createSuccessorToGlobalStateFilter()));
    sorting_ = own(convert<SortingFilter>(createSortingFilter()));
    sortingObserver_ = own(new pipeline::ObservableFilter<GlobalState>(sorting_));
    revisits_ = own(new RevisitStoreFilter());
}

void ReachabilityFilter::setProperty(const char* key, void* value)
{
    if (key == option::STOP) {
        stop_ = true;
    } else if (key == option::SILENT) {
        silent_ = *static_cast<bool*>(value);
    } else if (key == option::REUSE) {
        reuse_ = *static_cast<bool*>(value);
    } else if (key == option::SORT) {
        sort_ = *static_cast<bool*>(value);
    } else if (key == option::SYSTEM) {
        system_ = static_cast<System*>(value);
    } else if (key == option::PWLISTFACTORY && !passedWaiting_) {
        // The list is owned like a stage, so it receives later keys and starts with the others.
        // Announcing it as PWLIST through this same method forwards it to the collection.
        passedWaiting_ = own(reinterpret_cast<PassedWaitingListFactory>(value)());
        setProperty(option::PWLIST, passedWaiting_);
    }
    // Every key, including those handled above, reaches all stages.
    collection.setProperty(key, value);
}

void ReachabilityFilter::connect(pipeline::Sink<GlobalState>* sink)
{
    next = sink;
    if (query_)
        query_->connect(sink);
}

void ReachabilityFilter::start()
{
    // 1. Where waiting states enter.
    entry_ = transition_;
    // With sort, waiting states pass through the sorting observer before the transition stage.
    if (sort_ && sortingObserver_) {
        entry_ = sortingObserver_;
        sortingObserver_->connect(transition_);
    }

    // 2. The successor chain.
    pipeline::Generator<Succ>* pairs = transition_;
    // pairs is the last stage linked, and an absent stage is skipped, so the chain closes over the
    // gap.
    auto linkPairs = [&pairs](pipeline::Filter<Succ, Succ>* stage) {
        if (stage) {
            pairs->connect(stage);
            pairs = stage;
        }
    };
    if (!silent_)
        linkPairs(progress_);
    linkPairs(successor_);
    linkPairs(traceStore_);
    pairs->connect(toState_);

    pipeline::Generator<GlobalState>* states = toState_;
    initialEntry_ = nullptr;
    auto linkStates = [&states, this](pipeline::Filter<GlobalState, GlobalState>* stage) {
        if (stage) {
            states->connect(stage);
            states = stage;
            // The initial state enters at the first present stage after successor-to-state, never
            // at sorting. For example, with sort and no delay stage it enters at clock reduction,
            // or at the revisit stage when neither reduction nor extrapolation is present.
            if (!initialEntry_ && stage != sorting_)
                initialEntry_ = stage;
        }
    };
    if (sort_)
        linkStates(sorting_);
    linkStates(delay_);
    linkStates(clockReduction_);
    linkStates(extrapolation_);
    linkStates(revisits_);
    // The revisit stage learns whether the list is first in first out before any state is
    // explored.
    revisits_->setBreadthFirst(passedWaiting_->firstInFirstOut());
    states->connect(fork_);

    // 3. New states go on to the query, known ones back to the pool.
    fork_->connect(passedWaiting_);
    fork_->setThen(query_);
    fork_->setOtherwise(deallocation_);

    // 4. and 5.
    query_->connect(next);
    expansionEntry_ = nullptr;
    if (reuse_) {
        expansionEntry_ = expansion_;
        // Replayed states reach the same query stage, so they are tested like new ones.
        expansion_->connect(query_);
    }

    // 6.
    collection.start();
}

bool ReachabilityFilter::put(GlobalState* state)
{
    // Clearing stop first lets a stopped search go on later with the states still waiting.
    stop_ = false;
    if (state) {
        // A fresh search forgets both stored and explored states, so nothing from an earlier run
        // is dropped as known or stored as a revisit.
        passedWaiting_->clear();
        revisits_->forget();
        GlobalState* copy = state->clone();
        // Store flag 1 makes the list keep the initial state even under a reduction, and the
        // revisit stage passes it unchanged.
        copy->setStoreFlag(1);
        initialEntry_->put(copy);
    } else if (expansionEntry_) {
        std::unique_ptr<pipeline::Source<GlobalStateReference*>> stored(passedWaiting_->enumerate());
        GlobalStateReference* reference = nullptr;
        // The replay walks each state once; an earlier replay ended by an
        // exception may have left its walked states.
        expansion_->forget();
        // A null enumeration replays nothing, and a sink setting stop ends the replay early.
        while (stored && !stop_ && stored->get(&reference))
            expansionEntry_->put(reference);
        // Forgetting again after the replay frees the set of walked states.
        expansion_->forget();
    }

    GlobalStateReference* waiting = nullptr;
    while (!stop_ && passedWaiting_->get(&waiting)) {
        GlobalState* explored = system_->newState();
        waiting->retrieve(explored);
        // The reference is given back as soon as its state is filled, told whether that state
        // carries store flag 0.
        waiting->release(explored->getStoreFlag() == 0);
        try {
            // The state is recorded before its successors are made, so one that leads back to it
            // gets stored. If recording throws, the fresh state is released and the exception
            // passes.
            revisits_->explore(explored);
        } catch (...) {
            explored->release();
            throw;
        }
        entry_->put(explored);
    }
    return true;
}

ReachabilityFilter* createReachabilityFilter(const FilterConfiguration& configuration)
{
    return new ReachabilityFilter(configuration);
}
