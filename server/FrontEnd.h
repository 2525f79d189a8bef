#ifndef SERVER_FRONT_END_H
#define SERVER_FRONT_END_H

// The process-wide state of the server front end. It lives for the whole
// run and is changed only by the command handlers.

#include "base/Handle.h"
#include "base/MemoryArena.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "search/Options.h"
#include "search/checker/ModelChecker.h"

#include <memory>
#include <optional>

class GlobalState;

// Where the out-of-memory answer sends the user.
constexpr const char bugReportAddress[] = "https://example.org/vakoru/issues";

struct FrontEndState {
    // The form of written zones: 0 full, 1 minimal.
    int zoneFormat = 1;
    bool normalise = false;
    bool storeFlag = false;
    // The search settings every new checker copies.
    Options options;

    // What the current model and its checkers allocate: the arena that is
    // current while no model is being read. It outlives the model.
    base::MemoryArena currentArena;
    // The last model accepted without errors.
    std::unique_ptr<VEKT::TimedAutomataSystem> currentSystem;
    // The checker of currentSystem under options; empty until a command
    // needs it.
    base::Handle<ModelChecker> currentChecker;
    // While there is a checker: the state traces are replayed from, a state
    // of the checker's pool that the front end owns.
    GlobalState* simulationState = nullptr;
    // The simulation state's zone is empty (a client state whose
    // constraints contradict each other): there is nothing to replay from.
    bool simulationStateEmpty = false;
};

// The one front-end state of the process.
FrontEndState& frontEnd();

// Without a checker: builds one for the current model and options and
// makes the simulation state a copy of the model's initial state. With a
// checker it does nothing. Raises ProtocolError "No system received" when
// no model has been accepted; compilation failures pass, with no checker.
ModelChecker& ensureChecker();

// A new arena for a model being read, current from construction on, so
// that the model and whatever is made for it until the destructor are
// allocated there. The destructor makes the current model's arena current
// again, whichever model that is by then, and closes this arena unless a
// ModelInstallation took it.
class ReadingArena {
public:
    ReadingArena();
    ~ReadingArena();
    ReadingArena(const ReadingArena&) = delete;
    ReadingArena& operator=(const ReadingArena&) = delete;

    base::MemoryArena arena;

private:
    FrontEndState& front_;
};

// An upload's model on its way to becoming the current model, with the
// arena it was allocated in. The constructor drops the checker and builds
// one for `model`, which is then current, with the new checker and a copy
// of its initial state as the simulation state; the previous model and
// its arena are kept aside. keep() deletes the previous model and closes
// its arena. Without keep(), the destructor makes the previous model and
// arena current again, without a checker, deletes `model` and closes
// `arena`; this needs no memory, and the next ensureChecker compiles the
// previous model again. A failure of the constructor (out of memory, an
// initialiser that cannot be evaluated, a compilation failure) passes and
// leaves the previous model current, without a checker: no part of
// `model` stays active.
class ModelInstallation {
public:
    ModelInstallation(std::unique_ptr<VEKT::TimedAutomataSystem> model, base::MemoryArena arena);
    ~ModelInstallation();
    ModelInstallation(const ModelInstallation&) = delete;
    ModelInstallation& operator=(const ModelInstallation&) = delete;

    void keep();

private:
    std::unique_ptr<VEKT::TimedAutomataSystem> previous_;
    std::optional<base::MemoryArena> previousArena_;
    bool kept_ = false;
};

// With a checker: returns the simulation state to its pool and releases
// the checker. The next ensureChecker builds a fresh one.
void dropChecker();

// Makes `state` (a state of the current checker's pool, handed over) the
// simulation state, returning the previous one to the pool.
void replaceSimulationState(GlobalState* state, bool emptyZone);

// After a request given up for want of memory: the current checker's pool
// frees the chunks it holds unused, and when it freed some the allocator
// hands its free pages back, so that what the request took is available
// again; the cached constants nothing else holds are dropped, and the
// mappings kept for the next arenas are unmapped. Allocates nothing.
void releaseRefusedMemory() noexcept;

// Releases the checker and the current model, in that order, while the
// process-wide tables they use still exist. For the end of the run.
void shutDownFrontEnd();

#endif
