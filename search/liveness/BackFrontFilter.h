#ifndef SEARCH_LIVENESS_BACK_FRONT_FILTER_H
#define SEARCH_LIVENESS_BACK_FRONT_FILTER_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "search/liveness/FrontStack.h"
#include "search/liveness/Step.h"
#include "search/pipeline/Buffer.h"
#include "search/storage/PassedList.h"
#include "search/successor/RevisitDetector.h"
#include "search/successor/Succ.h"

// The depth-first order of the liveness search. Successors wait on a
// stack; get hands out the newest one not yet explored and pushes it onto
// the front, after backtracking over the front nodes all of whose
// successors have been dealt with. Every state put in belongs to the
// filter until it goes back to its pool: when found passed, when popped
// from the front, or by discardPending and the destructor. A state goes
// into the passed list as it goes onto the front, but covers other states
// only once it has left the front (PassedList::putOnPath): a state covered
// only by states on the front is explored, as it may lead into a loop that
// the front's own path does not close, so the verdict does not depend on
// the order in which edges are taken. The loop test relies on this rule
// (LoopDetector). A state the reduction leaves unstored (the store marks,
// ReductionMode.h) is explored without the passed list the first time it
// is taken from the waiting stack; from then on it is stored
// (RevisitDetector).
//
// Every state goes onto the front only after the loop test has seen it
// with the front below it as it is then: a successor when it was made (its
// parent on top), and a state the passed list widened (a convex hull)
// again here, as it is no longer the one tested. The search ends because
// of this. The zones come from a finite set (bounded by the extrapolation;
// a hull takes the larger of each pair of bounds), and a state that
// includes a front state of its discrete part closes a loop, which stops
// the search; so the front never holds a state and a later one that
// includes it, and its height is bounded. Once a state has left the front,
// the entries off the front cover it for good (an entry is taken out only
// by one that includes it, and a hull only grows), so it goes onto the
// front again only while a copy of it is still there.
//
// Settings: option::SYSTEM (kept counted), option::PASSEDLIST (the
// passed list, not owned); the list must be set before the first get.
class BackFrontFilter : public pipeline::Buffer<Succ, Step> {
public:
    explicit BackFrontFilter(base::Handle<FrontStack> front);
    ~BackFrontFilter() override;
    BackFrontFilter(const BackFrontFilter&) = delete;
    BackFrontFilter& operator=(const BackFrontFilter&) = delete;

    void setProperty(const char* key, void* value) override;
    // The loop test that a state widened by the passed list is put into
    // before it goes onto the front (the pair is only read); none at
    // construction.
    void connectLoopTest(pipeline::Sink<Succ>* loopTest) { loopTest_ = loopTest; }
    // Pushes a step of the pair's state (taken) and edges. True. When
    // memory is exhausted the state goes back to its pool and
    // std::bad_alloc passes.
    bool put(Succ* pair) override;
    // The next step to expand, also left on top of the front; false when
    // no step is left (the front is then empty). When memory is exhausted
    // the step's state goes back to its pool and std::bad_alloc passes.
    bool get(Step* out) override;
    int size() const { return 0; }

    // Forgets the passed and the explored states, after discardPending;
    // nothing without a list.
    void clearPassed();
    // Releases the states still waiting or on the front (left there by a
    // stopped search) and empties both stacks.
    void discardPending();

private:
    struct WaitingNode {
        WaitingNode* below;
        Step step;
    };

    // discardPending; the front's passed-list entries are taken off the
    // path when leavePath is set.
    void discard(bool leavePath);
    // Whether the step's state is explored without asking the passed list:
    // the reduction leaves it unstored and it was not taken before
    // (RevisitDetector, which records it).
    bool isTransient(const Step& step);
    // Puts the step of a widened state into the loop test (which only
    // reads it).
    void testWidened(const Step& step);

    base::Handle<FrontStack> front_;
    base::Handle<System> system_;
    PassedList* passed_ = nullptr;
    pipeline::Sink<Succ>* loopTest_ = nullptr;
    WaitingNode* waiting_ = nullptr;
    RevisitDetector explored_;
};

#endif
