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
    const int limit = dbm_bound_constant(DBM_INFINITY);
    if (value >= limit)
        throw ClockBoundOutOfRange("Clock bound out of range (its magnitude must be below %d)", limit);
    if (value < 0)
        return false;
    state.resetClock(clock_, value);
    return true;
}

std::string ClockVariable::getName() const { return ClockInfo::at(clock_).name; }

void RowBounds::load()
{
    const VariableInfoEntry& row = table_->getVariable(row_);
    min_ = row.min;
    max_ = row.max;
    known_ = true;
}

RegularVariable::RegularVariable(VEKT::symbol_t symbol, int index)
    : Variable(Kind::Regular, std::move(symbol)), index_(index), bounds_(VariableInfo::integers(), index)
{
}

int RegularVariable::getValue(PublicState& state) { return state.getVariables()[index_]; }

bool RegularVariable::setValue(PublicState& state, int value)
{
    if (!bounds_.contains(value))
        return false;
    state.getVariables()[index_] = value;
    return true;
}

std::string RegularVariable::getName() const { return VariableInfo::integers().getVariable(index_).name; }

MetaVariable::MetaVariable(VEKT::symbol_t symbol, int index)
    : Variable(Kind::Meta, std::move(symbol)), index_(index), bounds_(VariableInfo::metas(), index)
{
}

int MetaVariable::getValue(PublicState& state) { return state.getMetaVariables()[index_]; }

bool MetaVariable::setValue(PublicState& state, int value)
{
    if (!bounds_.contains(value))
        return false;
    state.getMetaVariables()[index_] = value;
    return true;
}

std::string MetaVariable::getName() const { return VariableInfo::metas().getVariable(index_).name; }

int Location::getValue(PublicState& state) { return state.getLocation(process_) == location_ ? 1 : 0; }

std::string Location::getName() const { return location_->getName(); }

std::string StaticVariable::getName() const { return name_; }
