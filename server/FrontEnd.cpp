#include "server/FrontEnd.h"

#include "model/FreeMemory.h"
#include "model/compile/ConstantCache.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "server/ProtocolError.h"

#include <utility>

FrontEndState& frontEnd()
{
    static FrontEndState state;
    return state;
}

namespace {

// Builds a checker for `model` under the options and makes it the current
// one, with a copy of the initial state as the simulation state. On
// failure the front end is as it was.
void startChecker(FrontEndState& front, VEKT::TimedAutomataSystem* model)
{
    base::Handle<ModelChecker> checker = new ModelChecker(model, &front.options);
    GlobalState* initial = checker->getInitialState();
    front.currentChecker = checker;
    front.simulationState = initial;
    front.simulationStateEmpty = false;
}

} // namespace

ModelChecker& ensureChecker()
{
    FrontEndState& front = frontEnd();
    if (front.currentChecker)
        return *front.currentChecker;
    if (!front.currentSystem)
        throw ProtocolError("No system received");
    startChecker(front, front.currentSystem.get());
    return *front.currentChecker;
}

namespace {

// The engine's process-wide tables and constant cache, made on first use,
// live for the whole run: made outside every model's arena, whichever is
// current, they keep none of its chunks.
bool makeProcessWideTables()
{
    const base::OutsideArenas outside;
    VariableInfo::integers();
    VariableInfo::metas();
    ClockInfo::rows();
    ChannelInfo::rows();
    getConstant(0);
    return true;
}

} // namespace

ReadingArena::ReadingArena() : front_(frontEnd())
{
    static const bool madeOutsideArenas = makeProcessWideTables();
    (void)madeOutsideArenas;
    base::makeArenaCurrent(&arena);
}

ReadingArena::~ReadingArena() { base::makeArenaCurrent(&front_.currentArena); }

ModelInstallation::ModelInstallation(std::unique_ptr<VEKT::TimedAutomataSystem> model, base::MemoryArena arena)
{
    FrontEndState& front = frontEnd();
    dropChecker();
    startChecker(front, model.get());
    previous_ = std::exchange(front.currentSystem, std::move(model));
    previousArena_.emplace(std::move(front.currentArena));
    front.currentArena = std::move(arena);
}

ModelInstallation::~ModelInstallation()
{
    if (kept_)
        return;
    FrontEndState& front = frontEnd();
    dropChecker();
    front.currentSystem = std::move(previous_);
    front.currentArena = std::move(*previousArena_);
}

void ModelInstallation::keep()
{
    kept_ = true;
    previous_.reset();
    previousArena_.reset();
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

void releaseRefusedMemory() noexcept
{
    const FrontEndState& front = frontEnd();
    System* system = front.currentChecker ? front.currentChecker->getCompiledSystem() : nullptr;
    if (system != nullptr && system->releaseFreeChunks())
        returnFreeMemoryToSystem();
    // The constants of a model the request could not keep.
    dropUnusedConstantsInPlace();
    // Whichever allocation was refused, what its arenas gave back.
    base::releaseSpareArenaMemory();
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
