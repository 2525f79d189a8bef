#ifndef SEARCH_CHECKER_DEADLOCK_HELPER_H
#define SEARCH_CHECKER_DEADLOCK_HELPER_H

#include "base/Handle.h"
#include "base/Object.h"
#include "cdd/CDD.h"
#include "dbm/bound.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/Sink.h"
#include "search/successor/Succ.h"

#include <cstdint>
#include <vector>

// Which valuations of a state's zone count as deadlocked.
enum class DeadlockScope {
    // Those that can take no edge now or after a delay within the zone
    // (a bound on the time clock limits no delay): exact for zones that
    // are already delayed.
    zone,
    // Each valuation on its own: no edge can be taken from it now or after
    // any delay the invariants allow (no delay when the state may not
    // delay), whatever the rest of the zone.
    valuation,
};

// Finds the part of a state's zone from which no edge can ever be taken,
// neither now nor after a delay: the zone minus the pre-images of all its
// successors, each cut to the zone's upper bounds and past-closed unless
// the state may not delay. It runs a transition stage and a successor
// stage of its own, without delay or extrapolation.
//
// Diagram answers need the diagram library started with a clock level for
// every clock of the zones analysed; they must be dropped before the
// library is finished. Analysed states must have non-empty zones. Not
// re-entrant: one analysis at a time.
//
// A diagram holds a zone's bounds tighter than strict -1073741822 loosened
// (cdd_from_zone), so for a zone with such bounds (only a state a client
// sends has them) the answers may hold valuations beyond the zone: cut
// what is taken out of them back to the zone.
class DeadlockHelper : public base::Object {
public:
    explicit DeadlockHelper(DeadlockScope scope = DeadlockScope::zone);
    ~DeadlockHelper() override;

    DeadlockHelper(const DeadlockHelper&) = delete;
    DeadlockHelper& operator=(const DeadlockHelper&) = delete;

    // Forwards every key to the stages; option::SYSTEM (a System*) is also
    // kept, counted.
    void setProperty(const char* key, void* value);
    // Starts the stages; once, after the system is set.
    void start();

    // The deadlocked part of the state's zone within that zone, as a
    // reduced diagram, the pre-images removed in the order the transition
    // stage yields them. The state is not changed.
    CDD deadlockedZone(GlobalState* state);
    // The deadlocked part of the state's zone in the helper's scope: for
    // valuations, the zone within the invariants and the deadlocked part of
    // its delay (of the zone itself when the state may not delay).
    CDD deadlockedPart(GlobalState* state);
    // The zone minus its deadlocked part in the helper's scope, reduced.
    CDD livePart(GlobalState* state);
    // Whether that part is not empty, without a diagram.
    bool hasLivePart(GlobalState* state);
    // Whether the deadlocked part in the helper's scope is not empty;
    // without a diagram when no successor exists (all deadlocked) or one
    // pre-image holds the whole zone (nothing is).
    bool hasDeadlock(GlobalState* state);

private:
    bool mayDelay(GlobalState* state) const;
    // The state whose successors decide for the state's valuations: the
    // state itself in zone scope or when it may not delay, else a copy
    // delayed within the invariants (null when they leave nothing); in
    // both cases a copy with the time clock unbounded above when the state
    // bounds it. The caller releases a copy.
    GlobalState* horizonOf(GlobalState* state) const;
    // Whether one pre-image of the last analysis holds the whole zone.
    bool onePreImageHolds(const Region* zone) const;
    // Enumerates the successors of state and keeps their pre-images.
    void collectPreImages(GlobalState* state);
    // Keeps the pre-image of one successor whose target invariants hold; a
    // successor whose pre-image cannot be evaluated removes nothing. The
    // successor goes back to its pool, also when an exception passes.
    bool collectEnabled(Succ* pair);
    void collectPreImage(GlobalState* successor, const Transition* const* edges);
    // The diagram minus the collected pre-images, reduced.
    CDD subtractPreImages(CDD diagram) const;

    const DeadlockScope scope_;
    pipeline::ConnectableCollection chain_;
    base::Handle<System> system_;
    GlobalState* current_ = nullptr;
    pipeline::Sink<GlobalState>* entry_ = nullptr;
    // Whether the current state may delay: unknown (-1), no (0), yes (1).
    int mayDelay_ = -1;
    // The pre-images of the current analysis, dimension * dimension bounds
    // each.
    std::vector<dbm_bound_t> preImages_;
    uint32_t dimension_ = 0;
};

#endif
