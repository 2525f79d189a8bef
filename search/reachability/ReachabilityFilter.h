#ifndef SEARCH_REACHABILITY_REACHABILITY_FILTER_H
#define SEARCH_REACHABILITY_REACHABILITY_FILTER_H

#include "base/Handle.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/FilterConfiguration.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/pipeline/IfThenElseFork.h"
#include "search/pipeline/ObservableFilter.h"
#include "search/pipeline/PureSink.h"
#include "search/storage/GlobalStateReference.h"
#include "search/storage/PassedWaitingList.h"
#include "search/successor/Succ.h"

class ExpansionFilter;
class RevisitStoreFilter;
class SortingFilter;

// The value of option::PWLISTFACTORY, passed as void*.
using PassedWaitingListFactory = PassedWaitingList* (*)();

// The explicit-state search: explores the states reachable from a state in
// the order of its passed-waiting list and puts every new state that
// satisfies the property (option::EXPRESSION, tested by the query stage)
// into the connected output, which only borrows it. A result sink stops the
// search by setting option::STOP on this stage: the state being expanded
// still has all its successors generated and tested, and the states still
// waiting stay in the list for a later run.
//
// The chain, wired at start (bracketed stages only when present, or under
// the condition given):
//
//   entry = [sorting observer, with sort] -> transition stage
//     -> [progress stage, unless silent] -> [successor stage]
//     -> [trace-store stage] -> successor-to-state stage
//     -> [sorting stage, with sort] -> [delay stage]
//     -> [clock-reduction stage] -> [extrapolation stage]
//     -> revisit stage (RevisitStoreFilter: stores a state the reduction
//        left unstored when it arrives after it was explored, breadth
//        first after it was explored twice)
//     -> fork: new in the passed-waiting list ? query stage -> output
//                                             : deallocation sink
//   with reuse: expansion stage -> query stage.
//
// Keys, recognised by identity and then passed on to every stage:
// option::STOP (stops, whatever the value), option::SILENT, option::REUSE
// and option::SORT (pointers to a bool, read at once), option::SYSTEM
// (the System, kept counted), option::PWLISTFACTORY (a
// PassedWaitingListFactory: the first one makes the list, which becomes
// a stage and is announced to all of them as option::PWLIST; later ones
// are ignored).
class ReachabilityFilter : public pipeline::CompoundFilter<GlobalState, GlobalState> {
public:
    // Makes the stages from the configuration's roles; a role without
    // factory, or whose stage has another interface, leaves it absent.
    explicit ReachabilityFilter(const FilterConfiguration& configuration);

    void setProperty(const char* key, void* value) override;
    // Wires the chain, then starts every stage. Needs the system, the
    // passed-waiting list and a transition stage.
    void start() override;
    // Stores the output and connects the query stage to it.
    void connect(pipeline::Sink<GlobalState>* sink) override;
    // With a state: forgets every stored and every explored state, and
    // searches from a copy of it (store flag 1), which enters the chain
    // where successors leave the successor-to-state stage, so it is
    // delayed, reduced, extrapolated, stored and queried as they are.
    // Without one: with reuse, first replays every stored state through
    // the expansion stage; then goes on with the states still waiting. The
    // state stays the caller's; true.
    bool put(GlobalState* state) override;

    PassedWaitingList* getPassedWaitingList() const { return passedWaiting_; }

private:
    // Makes the role's stage as Stage and adds it to the collection; null
    // when absent.
    template <class Stage>
    Stage* make(const FilterConfiguration& configuration, const char* role);
    // Adds a stage made here (null is skipped); returns it.
    template <class Stage>
    Stage* own(Stage* stage);

    PassedWaitingList* passedWaiting_ = nullptr;
    base::Handle<System> system_;
    bool silent_ = true;
    bool reuse_ = false;
    pipeline::Sink<GlobalState>* entry_ = nullptr;
    pipeline::Sink<GlobalStateReference>* expansionEntry_ = nullptr;
    // Where the state to search from enters: the first present stage after
    // the successor-to-state stage.
    pipeline::Sink<GlobalState>* initialEntry_ = nullptr;
    bool stop_ = false;
    bool sort_ = false;

    pipeline::Filter<Succ, Succ>* successor_;
    pipeline::Filter<Succ, Succ>* progress_;
    pipeline::Filter<Succ, Succ>* traceStore_;
    pipeline::Filter<Succ, GlobalState>* toState_;
    ExpansionFilter* expansion_;
    pipeline::Filter<GlobalState, Succ>* transition_;
    pipeline::Filter<GlobalState, GlobalState>* extrapolation_;
    pipeline::Filter<GlobalState, GlobalState>* delay_;
    pipeline::Filter<GlobalState, GlobalState>* query_;
    pipeline::Filter<GlobalState, GlobalState>* clockReduction_;
    pipeline::ObservableFilter<GlobalState>* sortingObserver_;
    SortingFilter* sorting_;
    RevisitStoreFilter* revisits_;
    pipeline::IfThenElseFork<GlobalState>* fork_;
    pipeline::PureSink<GlobalState>* deallocation_;
};

// A new ReachabilityFilter over the configuration's stages; the caller owns
// it.
ReachabilityFilter* createReachabilityFilter(const FilterConfiguration& configuration);

#endif
