#ifndef SEARCH_STORAGE_GLOBAL_STATE_REFERENCE_H
#define SEARCH_STORAGE_GLOBAL_STATE_REFERENCE_H

#include "base/Object.h"
#include "model/state/GlobalState.h"

// A stored state handed out by a passed-waiting list or an enumeration of
// one.
class GlobalStateReference : public base::Object {
public:
    // Unpacks the referenced state into the caller's: locations, values,
    // zone, trace id and store flag.
    virtual void retrieve(GlobalState* state) = 0;
    // The caller is done with the reference; with discard the state is not
    // remembered as explored.
    virtual void release(bool discard) = 0;
};

#endif
