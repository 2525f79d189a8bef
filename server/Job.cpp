/*
 * Implements the checker's job callbacks for one request: it stores the traces and verdict it is
 * handed and supplies the model's initial state.
 */
#include "server/Job.h"

#include "model/state/GlobalState.h"
#include "server/ProtocolError.h"

#include <utility>

Job::Job(base::Handle<System> system, const PropertyRecord& property)
    : system_(std::move(system)), property_(property)
{
}

void Job::setTraces(TraceHandle prefix, TraceHandle loop)
{
    prefix_ = prefix;
    loop_ = loop;
}

void Job::initialState(GlobalState* state)
{
    GlobalState* initial = system_->getInitialState();
    state->copy(initial);
    // The state was copied into the caller's, so the one obtained here is released.
    initial->release();
}

void Job::error(const char* message)
{
    throw ProtocolError("%s", message);
}
