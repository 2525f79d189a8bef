#ifndef MODEL_VARIABLE_TABLE_H
#define MODEL_VARIABLE_TABLE_H

#include "base/Object.h"
#include "model/code/VariableKinds.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

// The Variables of one compiled model, owned and indexed by table index:
// what compiled code passes around as references. Indices never change.
class VariableTable : public base::Object {
public:
    VariableTable() = default;
    ~VariableTable() override;

    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    // Takes `variable` (not yet in a table), gives it the next index,
    // appends it and, when `parent` is not null, adds it as the parent's
    // last child. Returns it.
    Variable* add(Variable* parent, Variable* variable);

    ConstantVariable* addConstant(Variable* parent, VEKT::symbol_t symbol, int value);
    ClockVariable* addClock(Variable* parent, VEKT::symbol_t symbol, int clock);
    RegularVariable* addRegular(Variable* parent, VEKT::symbol_t symbol, int index);
    MetaVariable* addMeta(Variable* parent, VEKT::symbol_t symbol, int index);
    Location* addLocation(Variable* parent, VEKT::symbol_t symbol, int process, ControlState* location);
    StaticVariable* addStatic(Variable* parent, VEKT::symbol_t symbol, std::string name, int min, int max);
    // Adds `count` RegularVariables without symbol over the integer rows
    // from `firstRow` on, as the whole children of `entry`, laid out in
    // one block. Precondition: `entry` is in this table and has no
    // children. On failure nothing is added.
    void addCells(Variable* entry, int count, int firstRow);

    int size() const { return int(variables_.size()); }
    // The Variable at `index` (0 <= index < size()).
    Variable* operator[](int index) const { return variables_[size_t(index)]; }
    // The whole array, size() entries.
    Variable* const* data() const { return variables_.data(); }

    // Deletes every Variable and empties the table.
    void clear();

    // The clock indices of the members that are ClockVariables.
    static std::set<int> getClockIndices(const VariableSet& variables);
    // The integer-value indices of the members that are RegularVariables.
    static std::set<int> getRegularIndices(const VariableSet& variables);

    // Every Variable's print on a line of its own.
    void print(std::ostream& out) const;
    // Each member's name followed by " ".
    static void printVariables(std::ostream& out, const VariableSet& variables);

private:
    template <class Entry, class... Arguments>
    Entry* make(Variable* parent, Arguments&&... arguments);

    // Makes room for `count` more entries, with some to spare.
    void reserve(size_t count);

    std::vector<Variable*> variables_;
    // The blocks that hold the cells of arrays.
    std::vector<std::unique_ptr<RegularVariable, void (*)(RegularVariable*)>> blocks_;
};

#endif
