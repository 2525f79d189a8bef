#ifndef SEARCH_SUCCESSOR_REVISIT_DETECTOR_H
#define SEARCH_SUCCESSOR_REVISIT_DETECTOR_H

#include "model/state/GlobalState.h"

#include <cstdint>
#include <vector>

// Remembers the states a search explored without storing them, so that
// the second arrival of one is stored.
//
// The store marks only make every cycle pass through a stored state; a
// state off every cycle is explored again on every path that reaches it,
// and paths multiply: a zone split into pieces whose successors meet
// again, or the interleavings of independent processes taken depth first,
// make the number of paths exponential in the length of the model. Storing
// a state on its second arrival bounds that: each state is explored at
// most once without being stored, and once stored it covers every later
// arrival, so the work stays within about twice that of storing every
// state. Only states the reduction left unstored are remembered, each as
// its 32-bit hash (locations, integer values and zone; hashWithZone) in an
// open-addressed table of at most twice as many slots: 4 to 8 bytes per
// such state, against the tens of bytes of a stored one. Two states of one
// hash count as one, which only stores a state the reduction could leave.
class RevisitDetector {
public:
    // Whether a state with the same hash arrived before; records it.
    // Throws std::bad_alloc when memory is exhausted (nothing recorded).
    bool arrivedBefore(const GlobalState* state);
    // Forgets every arrival and gives the table's memory back.
    void clear();

private:
    void grow();

    // Hash values, 0 for an empty slot (a hash of 0 is kept as 1); the
    // size is 0 or a power of two.
    std::vector<uint32_t> slots_;
    size_t used_ = 0;
};

#endif
