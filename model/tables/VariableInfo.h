#ifndef MODEL_VARIABLE_INFO_H
#define MODEL_VARIABLE_INFO_H

#include <cstddef>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

// What may change in a row of a variable table: its bounds and initial
// value. The row's name and position are its key and stay as added.
struct VariableInfoValues {
    int min;
    int max;
    int initialValue;
};

// One row of a variable table as read: its values, its position (index)
// and its name.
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
// The cells of an array are added as one run: their names ("a[0]",
// "a[1]", ...) are made when asked for, so a row costs its values only.
class VariableInfo {
public:
    class Rows;

    static VariableInfo& integers();
    static VariableInfo& metas();

    int size() const { return int(values_.size()); }
    // The position of the row with that name, -1 when none.
    int findVariable(const std::string& name) const;
    // Appends {min, max, initial} named `name` and returns its position.
    // A name already in the table throws RuntimeError and adds nothing.
    int addVariable(const std::string& name, int min, int max, int initial);
    // Appends `count` rows {min, max, initial} named name[0] to
    // name[count - 1] and returns the position of the first (size() when
    // count <= 0, which adds nothing). When one of those names is already
    // in the table, throws RuntimeError and adds nothing.
    int addCells(const std::string& name, int count, int min, int max, int initial);
    // Makes room for `rows` more rows, with some to spare.
    void reserve(int rows);
    // The values of row `position`; a position outside the table throws
    // RuntimeError.
    VariableInfoValues& getVariable(int position);
    const VariableInfoValues& getVariable(int position) const;
    VariableInfoValues& operator[](int position) { return getVariable(position); }
    // The values of the row of that name; a missing name throws
    // RuntimeError.
    VariableInfoValues& getVariableByName(const std::string& name);
    // The values of every row, size() of them, valid until the table
    // changes.
    const VariableInfoValues* values() const { return values_.data(); }
    // The name of row `position`; a position outside the table throws
    // RuntimeError.
    std::string getName(int position) const;
    // Every row in order, each made whole when read.
    Rows rows() const;
    // Empties the table and gives its storage back.
    void clear() noexcept;

    // Every row's print.
    void print(std::ostream& out) const;

    VariableInfo(const VariableInfo&) = delete;
    VariableInfo& operator=(const VariableInfo&) = delete;

private:
    // Consecutive rows named alike: one row named `name`, or the cells
    // name[0] to name[count - 1].
    struct Run {
        int first;
        int count;
        bool cells;
        std::string name;
    };

    VariableInfo() = default;
    void checkPosition(int position) const;
    // The run holding row `position`.
    size_t runOf(int position) const;
    std::string nameIn(const Run& run, int position) const;
    VariableInfoEntry entryIn(const Run& run, int position) const;

    std::vector<VariableInfoValues> values_;
    std::vector<Run> runs_;
    // Row position of each row added alone, and run number of each run of
    // cells, by name: a model may have millions of rows.
    std::unordered_map<std::string, int> singles_;
    std::unordered_map<std::string, int> cellRuns_;
};

// The rows of a table in order; an iterator's entry is made when it is
// read. The table must not change while the range is used.
class VariableInfo::Rows {
public:
    class iterator {
    public:
        iterator(const VariableInfo* table, int position, size_t run)
            : table_(table), position_(position), run_(run)
        {
        }
        VariableInfoEntry operator*() const { return table_->entryIn(table_->runs_[run_], position_); }
        iterator& operator++()
        {
            const Run& run = table_->runs_[run_];
            if (++position_ >= run.first + run.count)
                ++run_;
            return *this;
        }
        bool operator==(const iterator& other) const { return position_ == other.position_; }
        bool operator!=(const iterator& other) const { return position_ != other.position_; }

    private:
        const VariableInfo* table_;
        int position_;
        size_t run_;
    };

    explicit Rows(const VariableInfo& table) : table_(&table) {}
    iterator begin() const { return iterator(table_, 0, 0); }
    iterator end() const { return iterator(table_, table_->size(), table_->runs_.size()); }
    int size() const { return table_->size(); }

private:
    const VariableInfo* table_;
};

inline VariableInfo::Rows VariableInfo::rows() const { return Rows(*this); }

#endif
