#ifndef MODEL_GLOBAL_STATE_H
#define MODEL_GLOBAL_STATE_H

#include "model/state/PublicState.h"
#include "model/state/Region.h"
#include "model/state/VariableVector.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <utility>

class System;

// A symbolic state: the location of every process, the integer and meta
// values and a zone, all in one block that belongs to the pool of the
// System the state was made for. The block is, in this order:
//
//   the GlobalState object
//   P location ids (32-bit ControlState ids of the System's table)
//   the integer VariableVector (count, values)
//   the meta VariableVector (count, values)
//   padding, so that the zone's bounds start 32 bytes into an alignment unit
//   the zone Region (dimension word, D x D bounds)
//
// The location ids and the integer vector are contiguous: the discrete
// part of a state is one word range (discreteWords), compared with one
// memcmp and hashed in one pass.
//
// States are never deleted (the destructor is not public): they go back to
// their pool with release. A state is copied from, compared with and
// released to states of its own System only; the process-wide tables must
// not change while the System has states.
class GlobalState final : public PublicState {
public:
    using CostFunction = int (*)(const GlobalState*);

    GlobalState(const GlobalState&) = delete;
    GlobalState& operator=(const GlobalState&) = delete;

    // --- PublicState ------------------------------------------------------
    int* getVariables() override { return integers_->values(); }
    int* getMetaVariables() override { return metas_->values(); }
    // One constraint through dbm_constrain_one, any other number through
    // dbm_constrain_list; false when the zone becomes empty (it stays
    // marked so).
    bool constrain(const dbm_constraint_t* list, int n) override;
    // x_clock := value (1 <= clock < D, value >= 0).
    void resetClock(int clock, int value) override;
    // The location of process p (0 <= p < P, not checked).
    ControlState* getLocation(int process) override;
    GlobalState* getGlobalState() override { return this; }

    const ControlState* getLocation(int process) const;
    uint32_t getLocationId(int process) const { return locationIds()[process]; }
    // Stores the location's id for process p (0 <= p < P).
    void setLocation(int process, const ControlState* location);

    System* getOwner() const { return owner_; }
    int getProcessCount() const { return processCount_; }
    Region* getZone() { return zone_; }
    const Region* getZone() const { return zone_; }
    VariableVector* getIntegers() { return integers_; }
    const VariableVector* getIntegers() const { return integers_; }
    VariableVector* getMetas() { return metas_; }
    const VariableVector* getMetas() const { return metas_; }

    // 1 when the passed-waiting list must keep the state once explored.
    int getStoreFlag() const { return storeFlag_; }
    void setStoreFlag(int flag) { storeFlag_ = flag; }
    // The state's record in the trace store, -1 for none.
    int getTraceId() const { return traceId_; }
    void setTraceId(int id) { traceId_ = id; }

    // The discrete part: the P location ids, the integer count and the
    // integer values, as one range of P + 1 + nI words.
    const uint32_t* discreteWords() const { return locationIds(); }
    uint32_t* discreteWords() { return locationIds(); }
    size_t discreteWordCount() const { return discreteWordCount_; }

    // --- Pool -------------------------------------------------------------

    // Hands the state back to its owner's pool; the memory is kept for the
    // next System::newState, and the caller must not touch the state again.
    // Only for states from System::newState (not for cloneInto's).
    void release();

    // A state from the owner's pool holding a copy of this one.
    GlobalState* clone() const;

    // Lays a copy of this state out in the caller's block, which must hold
    // System::getStateBytes() bytes and be aligned to at least
    // alignof(GlobalState); System::stateAlignment keeps the zone bounds
    // aligned for the vectorised zone routines. The block stays the
    // caller's: the state is never released, it dies with the block.
    GlobalState* cloneInto(void* block) const;

    // A state from the owner's pool with this one's locations, values,
    // trace id and store flag; its zone is whatever its block held.
    GlobalState* cloneDiscrete() const;

    // Copies the locations, the zone, both value vectors, the trace id and
    // the store flag of a state of the same System; returns this.
    GlobalState* copy(const GlobalState* other);

    // --- Comparisons ------------------------------------------------------

    // The same locations and integer values (meta values and zones are not
    // compared).
    bool equalsDiscrete(const GlobalState* other) const;
    // equalsDiscrete and equal zones.
    bool equals(const GlobalState* other) const;
    // 0 when not equalsDiscrete; otherwise the zone relation (0 different,
    // 1 this contains other, 2 this is contained in other, 3 equal),
    // refined by the cost function when one is set: a state includes
    // another only when its cost is not higher.
    int relation(const GlobalState* other) const;
    // No clock of the zone has an upper bound.
    bool isUnbounded() const;

    // --- Zone operations --------------------------------------------------

    // Lets time pass: no clock keeps an upper bound.
    void delay();
    // Throws Bug: priced delay is not provided.
    void delayPriced();
    // resetClock, then (this, 0).
    std::pair<GlobalState*, int> resetClockPair(int clock, int value);

    // --- Cost hook (process-wide) ----------------------------------------

    // Sets the function that prices states; null clears it.
    static void setCostFunction(CostFunction function);
    // The price of the state, 0 when no function is set.
    static int getCost(const GlobalState* state);

    // --- Text -------------------------------------------------------------

    // The protocol state block: per process its location number, "."; the
    // zone as groups of lines i, j, bound with bit 0 flipped, "."; then
    // ".", each integer value and ".". minimal writes the zone's minimal
    // constraints (with the time clock freed in the copy they are computed
    // on), otherwise every finite bound outside the time clock's row and
    // column.
    void write(std::ostream& out, bool minimal) const;
    // The form for people: the owner's System::printState.
    void print(std::ostream& out) const;

private:
    friend class System;

    GlobalState(System* owner, int processCount, VariableVector* integers, VariableVector* metas, Region* zone);
    ~GlobalState() override = default;

    uint32_t* locationIds() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* locationIds() const { return reinterpret_cast<const uint32_t*>(this + 1); }

    System* owner_;
    Region* zone_;
    VariableVector* integers_;
    VariableVector* metas_;
    int processCount_;
    int storeFlag_ = 0;
    int traceId_ = -1;
    uint32_t discreteWordCount_;
};

#endif
