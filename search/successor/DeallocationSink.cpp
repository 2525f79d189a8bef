/*
 * Factory for the sink that releases every state it receives.
 */
#include "search/successor/DeallocationSink.h"

pipeline::Connectable* createDeallocationSink() { return new DeallocationSink; }
