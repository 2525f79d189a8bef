#include "server/FrontEnd.h"

#include "model/state/GlobalState.h"
#include "server/ProtocolError.h"

FrontEndState& frontEnd()
{
    static FrontEndState state;
    return state;
}

ModelChecker& ensureChecker()
{
    FrontEndState& front = frontEnd();
    if (front.currentChecker)
        return *front.currentChecker;
    if (!front.currentSystem)
        throw ProtocolError("No system received");
    base::Handle<ModelChecker> checker = new ModelChecker(front.currentSystem.get(), &front.options);
    GlobalState* initial = checker->getInitialState();
    front.currentChecker = checker;
    front.simulationState = initial;
    front.simulationStateEmpty = false;
    return *front.currentChecker;
}

void dropChecker()
{
    FrontEndState& front = frontEnd();
    if (!front.currentChecker)
        return;
    if (front.simulationState != nullptr)
        front.simulationState->release();
    front.simulationState = nullptr;
    front.simulationStateEmpty = false;
    front.currentChecker = nullptr;
}

void replaceSimulationState(GlobalState* state, bool emptyZone)
{
    FrontEndState& front = frontEnd();
    if (front.simulationState != nullptr)
        front.simulationState->release();
    front.simulationState = state;
    front.simulationStateEmpty = emptyZone;
}

void shutDownFrontEnd()
{
    dropChecker();
    frontEnd().currentSystem.reset();
}
