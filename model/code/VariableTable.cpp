/*
 * Owns a model's Variables in one vector, where each Variable's position is its table index.
 * Single Variables are heap objects that come in through add, mostly via make and the typed add
 * methods. Array cells come from addCells, which builds them side by side in a raw block kept in
 * blocks_ and marks them inBlock_. clear, which the destructor runs, destroys block cells in place
 * and deletes the rest before it frees the blocks.
 */
#include "model/code/VariableTable.h"

#include <algorithm>
#include <memory>
#include <new>

VariableTable::~VariableTable() { clear(); }

namespace {

// Frees a cell block with the alignment addCells allocated it with; it runs no destructors, as
// clear has already done that.
void freeBlock(RegularVariable* block) { ::operator delete(block, std::align_val_t(alignof(RegularVariable))); }

} // namespace

void VariableTable::reserve(size_t count)
{
    // The vector grows only when its free room is short, to the larger of the need plus an eighth
    // and twice the current size: with 100 entries, capacity 100 and count 10, needed is 110 and
    // room for max(123, 200) = 200 is reserved.
    const size_t needed = variables_.size() + count;
    if (variables_.capacity() < needed)
        variables_.reserve(std::max(needed + needed / 8, 2 * variables_.size()));
}

Variable* VariableTable::add(Variable* parent, Variable* variable)
{
    // The guard deletes the variable if setting the index or the push fails; once pushed, the
    // table owns it, so the guard lets go before the parent link is made.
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

void VariableTable::addCells(Variable* entry, int count, int firstRow)
{
    if (count <= 0)
        return;
    // All room is made up front, here and in blocks_ below, so no push after a cell is built can
    // reallocate and fail.
    reserve(size_t(count));
    auto children = std::make_unique<Variable::Children>();
    // Until it is moved into blocks_, the guard frees this raw memory through freeBlock if
    // anything throws.
    std::unique_ptr<RegularVariable, void (*)(RegularVariable*)> block(
        static_cast<RegularVariable*>(::operator new(sizeof(RegularVariable) * size_t(count),
                                                     std::align_val_t(alignof(RegularVariable)))),
        freeBlock);
    if (blocks_.size() == blocks_.capacity())
        blocks_.reserve(2 * blocks_.size() + 1);
    children->table = &variables_;
    // The cells take the next count table indices from first: with size 7, count 3 and firstRow 40
    // they get indices 7, 8 and 9 over rows 40, 41 and 42.
    children->first = size();
    children->cells = count;
    // Neither the constructor nor the pushes into reserved room throw.
    for (int k = 0; k < count; ++k) {
        RegularVariable* cell = new (block.get() + k) RegularVariable(VEKT::symbol_t(), firstRow + k);
        cell->inBlock_ = true;
        cell->parent_ = entry;
        cell->setTableIndex(size());
        variables_.push_back(cell);
    }
    blocks_.push_back(std::move(block));
    entry->children_ = std::move(children);
}

void VariableTable::clear()
{
    // Block cells only have their destructor run, because their memory belongs to a block; the
    // blocks are freed after this loop, since the cells live in them.
    for (Variable* variable : variables_) {
        if (variable->inBlock_)
            variable->~Variable();
        else
            delete variable;
    }
    variables_.clear();
    blocks_.clear();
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
