#include "model/code/VariableTable.h"

#include <memory>

VariableTable::~VariableTable() { clear(); }

Variable* VariableTable::add(Variable* parent, Variable* variable)
{
    std::unique_ptr<Variable> owned(variable);
    variable->setTableIndex(size());
    variables_.push_back(variable);
    owned.release();
    if (parent)
        parent->addChild(variable);
    return variable;
}

template <class Entry, class... Arguments>
Entry* VariableTable::make(Variable* parent, Arguments&&... arguments)
{
    Entry* variable = new Entry(std::forward<Arguments>(arguments)...);
    add(parent, variable);
    return variable;
}

ConstantVariable* VariableTable::addConstant(Variable* parent, VEKT::symbol_t symbol, int value)
{
    return make<ConstantVariable>(parent, std::move(symbol), value);
}

ClockVariable* VariableTable::addClock(Variable* parent, VEKT::symbol_t symbol, int clock)
{
    return make<ClockVariable>(parent, std::move(symbol), clock);
}

RegularVariable* VariableTable::addRegular(Variable* parent, VEKT::symbol_t symbol, int index)
{
    return make<RegularVariable>(parent, std::move(symbol), index);
}

MetaVariable* VariableTable::addMeta(Variable* parent, VEKT::symbol_t symbol, int index)
{
    return make<MetaVariable>(parent, std::move(symbol), index);
}

Location* VariableTable::addLocation(Variable* parent, VEKT::symbol_t symbol, int process, ControlState* location)
{
    return make<Location>(parent, std::move(symbol), process, location);
}

StaticVariable* VariableTable::addStatic(Variable* parent, VEKT::symbol_t symbol, std::string name, int min, int max)
{
    return make<StaticVariable>(parent, std::move(symbol), std::move(name), min, max);
}

void VariableTable::clear()
{
    for (Variable* variable : variables_)
        delete variable;
    variables_.clear();
}

std::set<int> VariableTable::getClockIndices(const VariableSet& variables)
{
    std::set<int> clocks;
    for (Variable* variable : variables)
        if (variable->getKind() == Variable::Kind::Clock)
            clocks.insert(static_cast<ClockVariable*>(variable)->getClockIndex());
    return clocks;
}

std::set<int> VariableTable::getRegularIndices(const VariableSet& variables)
{
    std::set<int> indices;
    for (Variable* variable : variables)
        if (variable->getKind() == Variable::Kind::Regular)
            indices.insert(static_cast<RegularVariable*>(variable)->getIndex());
    return indices;
}

void VariableTable::print(std::ostream& out) const
{
    for (const Variable* variable : variables_)
        out << *variable << "\n";
}

void VariableTable::printVariables(std::ostream& out, const VariableSet& variables)
{
    for (const Variable* variable : variables)
        out << variable->getName() << " ";
}
