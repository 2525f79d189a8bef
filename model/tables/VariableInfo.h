#ifndef MODEL_VARIABLE_INFO_H
#define MODEL_VARIABLE_INFO_H

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

// One integer or meta variable of the active model; index is its position.
struct VariableInfoEntry {
    int min;
    int max;
    int initialValue;
    int index;
    std::string name;

    // "Variable <name> (<index>)\n  Domain: [<min>, <max>] = <initial>\n".
    void print(std::ostream& out) const;
};

// A process-wide table of variables of the active model. There are two:
// the integer table (integers and booleans, composite values one row per
// element) and the meta table. Both live until the process ends.
class VariableInfo {
public:
    static VariableInfo& integers();
    static VariableInfo& metas();

    int size() const { return int(rows_.size()); }
    // The position of the row with that name, -1 when none.
    int findVariable(const std::string& name) const;
    // Appends {min, max, initial, position, name} and returns the position.
    // A name already in the table throws RuntimeError and adds nothing.
    int addVariable(const std::string& name, int min, int max, int initial);
    // Row `position`; a position outside the table throws RuntimeError.
    VariableInfoEntry& getVariable(int position);
    VariableInfoEntry& operator[](int position) { return getVariable(position); }
    // The row of that name; a missing name throws RuntimeError.
    VariableInfoEntry& getVariableByName(const std::string& name);
    const std::vector<VariableInfoEntry>& rows() const { return rows_; }
    void clear()
    {
        rows_.clear();
        positions_.clear();
    }

    // Every row's print.
    void print(std::ostream& out) const;

    VariableInfo(const VariableInfo&) = delete;
    VariableInfo& operator=(const VariableInfo&) = delete;

private:
    VariableInfo() = default;

    std::vector<VariableInfoEntry> rows_;
    // Row position by name: a model may have millions of cells.
    std::unordered_map<std::string, int> positions_;
};

#endif
