#ifndef SEARCH_REACHABILITY_EXPANSION_FILTER_H
#define SEARCH_REACHABILITY_EXPANSION_FILTER_H

#include "base/Handle.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/pipeline/PureSink.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/GlobalStateReference.h"
#include "search/successor/Succ.h"

#include <memory>
#include <vector>

// Replays a finished search for a new property: every stored state handed
// in goes downstream, and under a state-space reduction so do the states
// the reduction left unstored, regenerated from it. A regenerated state is
// a successor that the earlier search explored without storing (transient
// edges; under conservative reduction only with a committed process); its
// own such successors are regenerated in turn. Every state reaches
// downstream after all states regenerated below it, children in the order
// the transition stage finds them.
//
// The walk keeps its own stack: a chain of transient states of any length
// costs no call depth. It ends because every cycle of locations passes a
// location whose states are stored. It goes into each state once: a state
// that one walked since the last forget covers (same locations and
// values, a zone within its zone) is dropped with what lies below it, as
// the search drops a covered state. Without that, every path through the
// unstored states would be walked on its own, which is exponential in the
// length of a line of interleavings or of split zones.
//
// Inner chain, wired at start: transition stage -> acceptSuccessor;
// successor stage -> trace-store stage -> successor-to-state stage ->
// delay stage -> the walk. No extrapolation.
//
// Keys: every key reaches the inner stages; option::SYSTEM is also kept
// (needed before the first put), for the states and for the set of walked
// states, which is made by the first walk after a forget.
class ExpansionFilter : public pipeline::CompoundFilter<GlobalStateReference, GlobalState> {
public:
    ExpansionFilter();
    ~ExpansionFilter() override;

    void setProperty(const char* key, void* value) override;
    // Starts the inner stages, then wires them.
    void start() override;
    // Fills a fresh state from the reference (which stays the list's) and
    // puts it and the states regenerated from it downstream, which takes
    // each; the result of the stored state's put, or true when a walk
    // since the last forget covers it. Needs start and a connected
    // downstream.
    bool put(GlobalStateReference* reference) override;
    // Forgets the states walked, for the next replay, and frees their set.
    void forget() { walked_.reset(); }

private:
    // The inner transition stage's output: passes on the transitions the
    // earlier search did not store the target of; releases the state of
    // the others (false).
    bool acceptSuccessor(Succ* pair);
    // The inner chain's end: a regenerated state, collected for the walk
    // unless it is covered, else released. True. When memory is exhausted
    // the state goes back to its pool and std::bad_alloc passes.
    bool forwardState(GlobalState* state);
    // Whether no state walked covers the state, which is then walked;
    // makes the set of walked states when there is none. When memory is
    // exhausted the state goes back to its pool and std::bad_alloc passes.
    bool firstVisit(GlobalState* state);

    // A state of the walk with its regenerated successors, of which the
    // first `next` have been walked.
    struct Frame {
        GlobalState* state = nullptr;
        std::vector<GlobalState*> children;
        size_t next = 0;
    };
    // Pushes a frame for state (taken) and collects its successors. When
    // memory is exhausted the state is released with the frame's or
    // before it has one, and std::bad_alloc passes.
    void push(GlobalState* state);
    // Releases every state the walk still holds.
    void abandon();

    base::Handle<System> system_;
    pipeline::Sink<GlobalState>* entry_ = nullptr;
    pipeline::Sink<Succ>* successorInput_ = nullptr;

    pipeline::AbstractFilter<GlobalState, Succ>* transitions_;
    pipeline::AbstractFilter<Succ, Succ>* successors_;
    pipeline::AbstractFilter<GlobalState, GlobalState>* delay_;
    pipeline::PureSink<Succ>* acceptor_;
    pipeline::PureSink<GlobalState>* forwarder_;
    pipeline::AbstractFilter<Succ, GlobalState>* toState_;
    pipeline::AbstractFilter<Succ, Succ>* traceStore_;

    // frames_[0 .. depth_) is the walk; deeper frames keep their capacity.
    std::vector<Frame> frames_;
    size_t depth_ = 0;
    std::vector<GlobalState*>* collecting_ = nullptr;
    // The states walked since the last forget; null before the first walk.
    std::unique_ptr<DBMStateSet> walked_;
};

// A new ExpansionFilter without system.
pipeline::Connectable* createExpansionFilter();

#endif
