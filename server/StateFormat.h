#ifndef SERVER_STATE_FORMAT_H
#define SERVER_STATE_FORMAT_H

#include <istream>
#include <ostream>

class GlobalState;

// The protocol state block, read from requests and written in answers:
// per process its location number, "."; groups of four lines i, j, w, "."
// (one per constraint x_i - x_j, w the raw bound with bit 0 flipped); ".";
// one line per integer variable; ".".

// A state block read from a request. The state is the caller's: it comes
// from the pool of the model's System and goes back with release.
struct ReceivedState {
    GlobalState* state;
    // The constraints sent contradict each other. The zone is then marked
    // empty (every clock at least 0, bound (0, 0) strict 0) and the state
    // stands for nothing: it has no transitions, no deadlocked part and no
    // successor, and a replay from it takes no step.
    bool emptyZone;
};

// Reads one state block into a new state of the System that `defaults`
// belongs to (the new state is taken before the first line is read); the meta values, store flag and trace id are copied from
// `defaults`. The zone starts unconstrained (every clock at least 0); each
// constraint sent replaces its entry, then the zone is closed. A bound at
// or beyond the infinite bound is no bound; a diagonal bound above "<= 0"
// is "<= 0". Integer values are stored unchecked.
//
// Raises ProtocolError, with the state back in the pool and the rest of
// the request unread:
//   "Bad integer value" for a number line that holds no int;
//   "Bad control state" for a negative location number;
//   "State inconsistent with current system" for a location number not
//     below the process's location count, or a clock index not below the
//     zone's dimension;
//   "Bad constraint" for a negative clock index;
//   "No terminating . after control state", "No terminating . after
//     constraint", "No terminating . after integer assignment" where the
//     "." line is missing.
// Raises std::bad_alloc when no state can be had, after reading the block
// to its end with skipState.
ReceivedState readState(std::istream& request, const GlobalState& defaults);

// Reads and drops one state block by its lines alone, without a model and
// without memory: lines up to a ".", groups of four lines up to a group
// whose first line is ".", lines up to a ".". A well-formed block is read
// exactly; of any other, as many lines as that pattern takes.
void skipState(std::istream& request);

// Writes the state block, with every finite bound outside the time clock's
// row and column (zoneFormat 0) or the zone's minimal constraints
// (zoneFormat 1). Any other format raises Bug "Invalid zone format" and
// writes nothing. The zone must be closed and not empty.
void writeState(std::ostream& answer, const GlobalState& state, int zoneFormat);

#endif
