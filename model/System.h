#ifndef MODEL_SYSTEM_H
#define MODEL_SYSTEM_H

#include "base/Object.h"
#include "model/ControlStateTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GlobalState;

// The compiled model: its locations and the pool of its state blocks.
//
// Every state block has the same shape, given by the process count, the
// two VariableInfo tables and ClockInfo; those must not change once the
// System has made a state. Blocks come from chunks that the System frees
// when it is destroyed: every state made by newState dies with it.
class System : public base::Object {
public:
    // The alignment of pool blocks; blocks passed to constructState should
    // have it, so that the zone bounds start 32-byte aligned.
    static constexpr size_t stateAlignment = 32;

    // A System of processCount processes whose location table is reserved
    // for locationCount locations (more than 65535 throws RuntimeError).
    System(int processCount, int locationCount);
    ~System() override;

    System(const System&) = delete;
    System& operator=(const System&) = delete;

    int getProcessCount() const { return processCount_; }
    ControlStateTable& getLocations() { return locations_; }
    const ControlStateTable& getLocations() const { return locations_; }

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
    // Takes a released state back; never allocates.
    void recycle(GlobalState* state) { freeStates_.push_back(state); }

    int processCount_;
    ControlStateTable locations_;

    std::vector<GlobalState*> freeStates_;
    std::vector<void*> chunks_;
    char* chunkNext_ = nullptr;
    char* chunkEnd_ = nullptr;
    size_t blocksMade_ = 0;
    size_t nextChunkBlocks_ = 8;
};

#endif
