#ifndef SEARCH_SUCCESSOR_REVISIT_DETECTOR_H
#define SEARCH_SUCCESSOR_REVISIT_DETECTOR_H

#include "model/state/GlobalState.h"

#include <cstdint>
#include <vector>

// Remembers the states a search explored without storing them, so that
// a later arrival of one is stored.
//
// The store marks only make every cycle pass through a stored state; a
// state off every cycle is explored again on every path that reaches it,
// and paths multiply: a zone split into pieces whose successors meet
// again, or the interleavings of independent processes taken depth first,
// make the number of paths exponential in the length of the model.
// Storing a state that arrives after it was explored bounds that. An
// arrival while its unstored copy still waits is merged with it by the
// waiting list, so each state (locations, values and zone) is explored
// unstored at most once depth first; breadth first the reachability search
// stores it only once it was explored twice (RevisitStoreFilter), so at
// most twice. From then on every arrival of it is stored and covered by
// inclusion as when every state is stored; in the reachability search a
// stored state is explored again only after a larger unstored one of its
// discrete part took its place in the list, once per such larger state.
// So every search ends, and its work is bounded by the zone graph without
// inclusion, not by the work of storing every state: an arrival whose zone
// is strictly smaller than that of an unstored state explored before is a
// new state, explored again with everything below it, where a stored
// state would have covered it. Where later arrivals keep coming smaller,
// as on a chain of k steps each of which a detour can bypass with a higher
// lower bound, the work is quadratic in k against linear.
//
// Breadth first waits for the second exploration because the queue
// merges the arrivals of one level, a state comes again only on a longer
// path, and one that comes once more is rare, so storing it the first
// time mostly keeps a state nothing reaches again. Depth first nearly
// every state comes again, and the second exploration would repeat what
// lies below it.
//
// Only states the reduction left unstored are recorded, each as its
// 32-bit hash (locations, integer values and zone; hashWithZone) in an
// open-addressed table of at most twice as many slots: 4 to 8 bytes per
// such state, against the tens of bytes of a stored one. Two states of one
// hash count as one, which only stores a state the reduction could leave.
class RevisitDetector {
public:
    // Records the state; whether one with the same hash was recorded
    // before. Throws std::bad_alloc when memory is exhausted (nothing
    // recorded).
    bool record(const GlobalState* state);
    // Whether a state with the same hash was recorded.
    bool recorded(const GlobalState* state) const;
    // Forgets every state recorded and gives the table's memory back.
    void clear();

private:
    void grow();

    // Hash values, 0 for an empty slot (a hash of 0 is kept as 1); the
    // size is 0 or a power of two.
    std::vector<uint32_t> slots_;
    size_t used_ = 0;
};

#endif
