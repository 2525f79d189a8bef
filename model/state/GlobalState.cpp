/*
 * Implements the symbolic state. Zone operations go to the dbm routines on the state's Region,
 * while the locations, integers and metas are copied and compared as raw word ranges that start
 * right after the object. Pool states come from and return to the owning System, which also lays
 * states out in caller blocks. A cost function stored in a file-level variable, shared by every
 * state in the process, refines the inclusion relation and is read by getCost. write emits the
 * textual state block, and print forwards to the System.
 */
#include "model/state/GlobalState.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "dbm/minimal.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/system/System.h"

#include <cstring>
#include <vector>

namespace {

// Null means states are unpriced: relation then reports the zone relation alone and getCost
// returns 0.
GlobalState::CostFunction costFunction = nullptr;

} // namespace

// For example, 3 processes and an integer vector taking 5 words give a discrete range of 8 words.
GlobalState::GlobalState(System* owner, int processCount, VariableVector* integers, VariableVector* metas,
                         Region* zone)
    : owner_(owner), zone_(zone), integers_(integers), metas_(metas), processCount_(processCount),
      discreteWordCount_(uint32_t(processCount) + VariableVector::words(integers->size()))
{
}

bool GlobalState::constrain(const dbm_constraint_t* list, int n)
{
    // A single constraint takes the one-constraint routine, whose result is returned as is.
    if (n == 1)
        return dbm_constrain_one(zone_->bounds(), zone_->dimension(), uint32_t(list[0].i), uint32_t(list[0].j),
                                 list[0].raw);
    if (dbm_constrain_list(zone_->bounds(), zone_->dimension(), list, size_t(n)))
        return true;
    // The list may stop before the closure marks the emptiness.
    zone_->bounds()[0] = DBM_ZERO_STRICT;
    return false;
}

void GlobalState::resetClock(int clock, int value)
{
    dbm_reset_clock(zone_->bounds(), zone_->dimension(), uint32_t(clock), value);
}

ControlState* GlobalState::getLocation(int process)
{
    // The stored id indexes the owner System's location table.
    return &owner_->getLocations().at(int(locationIds()[process]));
}

const ControlState* GlobalState::getLocation(int process) const
{
    return &owner_->getLocations().at(int(locationIds()[process]));
}

void GlobalState::setLocation(int process, const ControlState* location)
{
    locationIds()[process] = uint32_t(location->getId());
}

// The caller must not touch the state after this call.
void GlobalState::release() { owner_->recycle(this); }

GlobalState* GlobalState::clone() const { return owner_->newState()->copy(this); }

GlobalState* GlobalState::cloneInto(void* block) const { return owner_->constructState(block)->copy(this); }

GlobalState* GlobalState::cloneDiscrete() const
{
    // Copies the locations, integers and metas in one memcpy, but never touches the zone.
    GlobalState* state = owner_->newState();
    size_t words = discreteWordCount_ + VariableVector::words(metas_->size());
    std::memcpy(state->locationIds(), locationIds(), words * sizeof(uint32_t));
    state->traceId_ = traceId_;
    state->storeFlag_ = storeFlag_;
    return state;
}

GlobalState* GlobalState::copy(const GlobalState* other)
{
    // A self-copy would hand memcpy overlapping ranges, so it returns early.
    if (other == this)
        return this;
    // Locations and both vectors (their counts are the same) in one copy.
    size_t words = discreteWordCount_ + VariableVector::words(metas_->size());
    std::memcpy(locationIds(), other->locationIds(), words * sizeof(uint32_t));
    // The zone copy uses other's dimension.
    region::assign(zone_, other->zone_);
    traceId_ = other->traceId_;
    storeFlag_ = other->storeFlag_;
    return this;
}

bool GlobalState::equalsDiscrete(const GlobalState* other) const
{
    // Metas lie beyond discreteWordCount_, so they never affect equality or inclusion.
    return std::memcmp(locationIds(), other->locationIds(), discreteWordCount_ * sizeof(uint32_t)) == 0;
}

bool GlobalState::equals(const GlobalState* other) const
{
    return equalsDiscrete(other) && region::equals(zone_, other->zone_);
}

int GlobalState::relation(const GlobalState* other) const
{
    if (!equalsDiscrete(other))
        return 0;
    // A cost function can only narrow the zone answer. For zones 1 with costs 5 against 3, 5 <= 3
    // fails and the result is 0. For equal zones, costs 2 against 4 give 1, and equal costs keep
    // 3.
    int zones = region::relation(zone_, other->zone_);
    if (!costFunction)
        return zones;
    switch (zones) {
    case 0:
        return 0;
    case 1:
        return costFunction(this) <= costFunction(other) ? 1 : 0;
    case 2:
        return costFunction(this) >= costFunction(other) ? 2 : 0;
    case 3: {
        int mine = costFunction(this);
        int theirs = costFunction(other);
        return mine < theirs ? 1 : mine == theirs ? 3 : 2;
    }
    default:
        throw Bug("Strange result from region::relation");
    }
}

bool GlobalState::isUnbounded() const
{
    return dbm_has_no_upper_bounds(zone_->bounds(), zone_->dimension());
}

void GlobalState::delay() { dbm_up(zone_->bounds(), zone_->dimension()); }

void GlobalState::delayPriced() { throw Bug("Not implemented"); }

std::pair<GlobalState*, int> GlobalState::resetClockPair(int clock, int value)
{
    resetClock(clock, value);
    // The second member of the pair is always 0 here.
    return {this, 0};
}

void GlobalState::setCostFunction(CostFunction function) { costFunction = function; }

int GlobalState::getCost(const GlobalState* state) { return costFunction ? costFunction(state) : 0; }

void GlobalState::write(std::ostream& out, bool minimal) const
{
    // Writes each location number on its own line.
    for (int p = 0; p < processCount_; ++p)
        out << getLocation(p)->getNumber() << "\n";
    out << ".\n";

    const uint32_t dim = zone_->dimension();
    // -1 (no time clock) compares above every index.
    const uint32_t tau = uint32_t(ClockInfo::timeClock());
    auto group = [&](uint32_t i, uint32_t j) {
        out << i << "\n" << j << "\n" << (zone_->bound(i, j) ^ 1) << "\n.\n";
    };
    // The minimal form frees the time clock only in a copy, and only when its index lies between 1
    // and dim - 1. The zone itself keeps its bounds.
    if (minimal) {
        std::vector<dbm_bound_t> copy(zone_->bounds(), zone_->bounds() + size_t(dim) * dim);
        if (tau > 0 && tau < dim)
            dbm_free_clock(copy.data(), dim, tau);
        std::vector<uint32_t> bits(dbm_bit_matrix_words(dim));
        dbm_minimal_constraints(copy.data(), dim, bits.data());
        for (uint32_t i = 0; i < dim; ++i)
            for (uint32_t j = 0; j < dim; ++j)
                if (dbm_bit_is_set(bits.data(), i * dim + j))
                    group(i, j);
    } else {
        // Every bound with a finite constant is written, including the diagonal and row 0, except
        // the time clock's row and column.
        for (uint32_t i = 0; i < dim; ++i)
            for (uint32_t j = 0; j < dim; ++j)
                if (i != tau && j != tau
                    && dbm_bound_constant(zone_->bound(i, j)) != dbm_bound_constant(DBM_INFINITY))
                    group(i, j);
    }
    out << ".\n";

    // Only integer values are written; metas are not.
    for (uint32_t k = 0; k < integers_->size(); ++k)
        out << integers_->values()[k] << "\n";
    out << ".\n";
}

void GlobalState::print(std::ostream& out) const { owner_->printState(this, out); }
