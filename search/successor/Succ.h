#ifndef SEARCH_SUCCESSOR_SUCC_H
#define SEARCH_SUCCESSOR_SUCC_H

class GlobalState;
class Transition;

// A successor on its way through the successor stages: the state and the
// edges taken, one per participating process (an internal edge alone; a
// sender, then the receivers by ascending process index), ended by null.
//
// Whoever receives a Succ through put owns `first` as it would a state put
// on its own; it may change it in place or replace it before passing the
// pair on. `second` belongs to the stage that made the pair and lives only
// for the put call: a receiver that keeps the edges copies them, and
// nobody changes them.
struct Succ {
    GlobalState* first;
    const Transition* const* second;
};

#endif
