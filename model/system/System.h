#ifndef MODEL_SYSTEM_H
#define MODEL_SYSTEM_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/system/ControlStateTable.h"
#include "model/code/Expression.h"
#include "model/system/InitialiserSites.h"
#include "model/system/ModelVisitor.h"
#include "model/system/Process.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

class GlobalState;
class Transition;
struct Region;

// The compiled model: its processes, the expressions run around every
// step, the progress measures, the initialiser, the table of all locations
// and the pool of its state blocks. Compilation and the checker build it;
// afterwards it does not change.
//
// Every state block has the same shape, given by the process count, the
// two VariableInfo tables and ClockInfo; those must not change once the
// System has made a state. Blocks come from chunks that the System frees
// when it is destroyed: every state made by newState dies with it.
class System : public base::Object, public ModelElement {
public:
    // {guard (null when none), measure}.
    using ProgressMeasure = std::pair<ExpressionHandle, ExpressionHandle>;

    // The alignment of pool blocks; blocks passed to constructState should
    // have it, so that the zone bounds start 32-byte aligned.
    static constexpr size_t stateAlignment = 32;

    // A System of processCount null processes whose location table is
    // reserved for locationCount locations (more than 65535 throws
    // RuntimeError); no expressions, no progress measures.
    System(int processCount, int locationCount);
    ~System() override;

    System(const System&) = delete;
    System& operator=(const System&) = delete;

    int getProcessCount() const { return processCount_; }
    ControlStateTable& getLocations() { return locations_; }
    const ControlStateTable& getLocations() const { return locations_; }

    // --- Set-up (compilation and the checker) ------------------------------

    // Process i (0 <= i < getProcessCount()), null until set.
    Process* getProcess(int i) const { return processes_[size_t(i)].get(); }
    const std::vector<ProcessHandle>& getProcesses() const { return processes_; }
    // Stores the process at i (releasing the previous one) and numbers its
    // edges (Process::setIndex(i)).
    void setProcess(int i, ProcessHandle process);

    // The first expression added fills the slot; each further one makes it
    // CommaExpression(old, added), so they run in the order of addition.
    void addBeforeUpdate(ExpressionHandle expression);
    void addAfterUpdate(ExpressionHandle expression);
    // Null when nothing was added.
    ExpressionHandle getBeforeUpdate() const { return beforeUpdate_; }
    ExpressionHandle getAfterUpdate() const { return afterUpdate_; }

    // In declaration order; compilation appends to it.
    std::vector<ProgressMeasure>& getProgressMeasures() { return progressMeasures_; }
    const std::vector<ProgressMeasure>& getProgressMeasures() const { return progressMeasures_; }

    // Completes the initial state; null when the model has none.
    void setInitialiser(ExpressionHandle initialiser) { initialiser_ = std::move(initialiser); }
    Expression* getInitialiser() const { return initialiser_.get(); }
    // Where the initialiser's parts come from; compilation fills them.
    InitialiserSites& getInitialiserSites() { return initialiserSites_; }

    // When the meta table has no row "#depth": adds it (bounds [0,
    // 2147483647], initial 0) and appends IncrementMeta of it to the
    // after-update expression; otherwise nothing. Call before the first
    // state is made.
    void addDepthCounter();
    // Process::analyse on every process in order (all must be set).
    void analyseProcesses();

    // Every process, then visitSystem.
    void accept(ModelVisitor& visitor) override;

    // --- States -----------------------------------------------------------

    // A pool state with every process at its initial location, every clock
    // zero (region::initZero), the initial values of both tables, then the
    // initialiser run on it. Neither delayed nor tested against invariants;
    // trace id and store flag as the block held them. An initialiser
    // failure returns the state to the pool and throws
    // CannotEvaluateExpression: an InitialiserFault when the initialiser
    // sites tell where it comes from.
    GlobalState* getInitialState();

    // --- Facts about a state -----------------------------------------------

    // Some process is at an urgent location.
    bool isUrgent(const GlobalState* state) const;
    // The number of processes at committed locations.
    int countCommitted(const GlobalState* state) const;
    // Some urgent synchronisation is enabled by the data guards alone: an
    // urgent broadcast sender, or a sender and a receiver of one urgent
    // binary channel in two processes. False at once without urgent
    // channels. A synchronisation that cannot be evaluated skips its edge
    // ("Cannot evaluate synchronisation: " on standard error when verbose).
    bool hasEnabledUrgentSync(GlobalState* state);
    // Applies the invariant of every process's location in order, cutting
    // the zone; false at the first that fails (the rest are not applied) or
    // cannot be evaluated ("Cannot evaluate invariant: " when verbose).
    bool applyInvariants(GlobalState* state) const;
    // For a null-terminated edge array: false when null or empty, else
    // whether no edge's process stands at a marked location in the state.
    bool isTransient(const Transition* const* edges, const GlobalState* state) const;
    // Narrows zone (of the state's dimension) to the part from which the
    // edges, taken together, lead into it: the clock guards and the clock
    // resets of the edges run on a RegionRecorder over the state, the resets
    // are undone from the last to the first, then the guards' constraints
    // are applied. Stops at the first emptiness with the zone marked empty
    // (bound (0, 0) strict 0). Data guards are not evaluated. Always true;
    // assignment failures throw CannotEvaluateExpression.
    bool computeRegion(GlobalState* state, const Transition* const* edges, Region* zone) const;

    // --- Text -------------------------------------------------------------

    // "( ", per process "<name>.<location> ", ")\n".
    void printLocations(const GlobalState* state, std::ostream& out) const;
    // "\n", the locations, the zone's constraints, " ", the integer values,
    // " ", the meta values, "\n".
    void printState(const GlobalState* state, std::ostream& out) const;
    // "The system has <P> processes.\n\n", then every process's print.
    void print(std::ostream& out) const;

    // The 32-bit words of one state block, computed from the current tables
    // (the dimension asserted to be at most 255).
    uint32_t getStateSize() const;
    // The bytes of one state block: 4 * getStateSize().
    size_t getStateBytes() const;

    // Lays a state out in the caller's block (getStateBytes() bytes, aligned
    // to at least alignof(GlobalState)): owner, process count, trace id -1,
    // store flag 0, the vector counts and the zone's dimension word.
    // Locations, values and bounds are left as the block holds them. Null
    // for a null block.
    GlobalState* constructState(void* block);

    // The last state released, exactly as it was released (locations,
    // values, zone, trace id and store flag stale), or else a fresh block
    // laid out by constructState. The caller sets every part it relies on.
    // Throws std::bad_alloc when memory is exhausted (the pool unchanged).
    GlobalState* newState();
    // The states handed out by newState and not released yet.
    size_t getStatesInUse() const { return blocksMade_ - freeStates_.size(); }
    // Frees every chunk none of whose blocks is in use, with its blocks on
    // the free list; the order of the others stays. For after a request
    // that was given up: what it took goes back, the room its lists grew
    // by too where memory allows. Whether it freed any chunk.
    bool releaseFreeChunks() noexcept;

private:
    friend class GlobalState;

    struct Layout {
        uint32_t integers;
        uint32_t metas;
        uint32_t dimension;
        size_t integersOffset;
        size_t metasOffset;
        size_t zoneOffset;
        size_t bytes;
    };

    Layout layout() const;
    // Carves a fresh block from the current chunk, adding a chunk when it
    // is used up.
    void* freshBlock(size_t bytes);
    // releaseFreeChunks without shrinking the lists.
    bool freeChunks() noexcept;
    // Shrinks the free list and the chunk list to what the blocks made
    // need; leaves them as they are when memory is exhausted.
    void shrinkLists() noexcept;
    // Takes a released state back; never allocates.
    void recycle(GlobalState* state) { freeStates_.push_back(state); }
    // A pool state at the initial locations and values, before the
    // initialiser runs.
    GlobalState* newInitialState();

    int processCount_;
    std::vector<ProcessHandle> processes_;
    ExpressionHandle beforeUpdate_;
    ExpressionHandle afterUpdate_;
    std::vector<ProgressMeasure> progressMeasures_;
    ControlStateTable locations_;
    ExpressionHandle initialiser_;
    InitialiserSites initialiserSites_;
    // The processes noted by hasEnabledUrgentSync.
    std::vector<int> urgentProcesses_;

    struct Chunk {
        char* begin;
        size_t blocks;
        // Scratch of releaseFreeChunks: blocks of the chunk on the free list.
        size_t free;
    };
    // The chunk holding block, in chunks_ sorted by address.
    Chunk& chunkOf(const void* block);

    std::vector<GlobalState*> freeStates_;
    std::vector<Chunk> chunks_;
    char* chunkNext_ = nullptr;
    char* chunkEnd_ = nullptr;
    size_t blocksMade_ = 0;
    size_t nextChunkBlocks_ = 8;
};

#endif
