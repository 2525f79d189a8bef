/*
 * Implements reading and writing for the concrete Variable kinds against a PublicState. Regular
 * and meta variables index the state's integer and meta arrays and check each write against the
 * bounds of their VariableInfo row. Clocks reset a zone clock, locations compare the process's
 * current ControlState, and names come from the info tables or from the variable itself.
 */
#include "model/code/VariableKinds.h"

#include "base/Exceptions.h"
#include "dbm/bound.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/state/PublicState.h"
#include "model/tables/VariableInfo.h"

void ConstantVariable::print(std::ostream& out) const
{
    out << getTableIndex() << ": const " << getName() << " = " << value_;
}

int ClockVariable::getValue(PublicState&) { return clock_; }

bool ClockVariable::setValue(PublicState& state, int value)
{
    // Checking against the limit first means a too-large value throws rather than answering false.
    // Only a negative value gets the quiet false.
    const int limit = dbm_bound_constant(DBM_INFINITY);
    if (value >= limit)
        throw ClockBoundOutOfRange("Clock bound out of range (its magnitude must be below %d)", limit);
    if (value < 0)
        return false;
    // The write is a reset of clock `clock_` to `value`, not a store of `value` into the variable.
    state.resetClock(clock_, value);
    return true;
}

std::string ClockVariable::getName() const { return ClockInfo::at(clock_).name; }

namespace {

// The bounds are inclusive: for a row with min 0 and max 3, the value 3 is accepted and 4 is
// rejected.
bool withinRow(const VariableInfo& table, int row, int value)
{
    const VariableInfoValues& bounds = table.getVariable(row);
    return bounds.min <= value && value <= bounds.max;
}

} // namespace

RegularVariable::RegularVariable(VEKT::symbol_t symbol, int index)
    : Variable(Kind::Regular, std::move(symbol)), index_(index)
{
}

bool RegularVariable::accepts(int value) const { return withinRow(VariableInfo::integers(), index_, value); }

int RegularVariable::getValue(PublicState& state) { return state.getVariables()[index_]; }

bool RegularVariable::setValue(PublicState& state, int value)
{
    // The check comes before the store, so a rejected value leaves the state's integer array
    // unchanged.
    if (!accepts(value))
        return false;
    state.getVariables()[index_] = value;
    return true;
}

std::string RegularVariable::getName() const { return VariableInfo::integers().getName(index_); }

MetaVariable::MetaVariable(VEKT::symbol_t symbol, int index)
    : Variable(Kind::Meta, std::move(symbol)), index_(index)
{
}

bool MetaVariable::accepts(int value) const { return withinRow(VariableInfo::metas(), index_, value); }

int MetaVariable::getValue(PublicState& state) { return state.getMetaVariables()[index_]; }

bool MetaVariable::setValue(PublicState& state, int value)
{
    // Same rule as for RegularVariable, applied to the meta array and the meta bounds.
    if (!accepts(value))
        return false;
    state.getMetaVariables()[index_] = value;
    return true;
}

std::string MetaVariable::getName() const { return VariableInfo::metas().getName(index_); }

// ControlState pointers are compared by identity, so this yields 1 only when the process is at
// exactly this ControlState object.
int Location::getValue(PublicState& state) { return state.getLocation(process_) == location_ ? 1 : 0; }

std::string Location::getName() const { return location_->getName(); }

// The name passed to the constructor is used, not the symbol's name.
std::string StaticVariable::getName() const { return name_; }
