/*
 * Keeps a variable table as three parts that addVariable and addCells change together. values_
 * holds each row's bounds and initial value by position. runs_ holds one entry per row added alone
 * or per array of cells, in position order. Two hash maps find a lone row by its name, or a cell
 * run by its base name. Cell names are never stored: findVariable splits "a[2]" into base and
 * index, and getName and the row iterator rebuild names from a run's first position. Each add
 * appends at size(), so runs_ stays sorted, which runOf's binary search relies on.
 */
#include "model/tables/VariableInfo.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <climits>

namespace {

// Splits a cell name "<base>[<k>]", k written as std::to_string writes a
// non-negative int. False for any other name.
bool splitCellName(const std::string& name, std::string& base, int& cell)
{
    // The shortest cell name has four characters, e.g. "a[0]", and the base before '[' must not be
    // empty.
    if (name.size() < 4 || name.back() != ']')
        return false;
    // rfind takes the last '[', so "m[1][2]" gives base "m[1]" and cell 2.
    const size_t open = name.rfind('[');
    if (open == std::string::npos || open == 0)
        return false;
    const size_t first = open + 1, end = name.size() - 1;
    // An empty index or a leading zero fails, e.g. "a[07]". Only the spelling cellName produces is
    // accepted, so each cell has exactly one name.
    if (first == end || (name[first] == '0' && end - first > 1))
        return false;
    long long value = 0;
    for (size_t k = first; k < end; ++k) {
        if (name[k] < '0' || name[k] > '9')
            return false;
        value = value * 10 + (name[k] - '0');
        // Rejected digit by digit, before value can overflow int, e.g. "a[2147483648]".
        if (value > INT_MAX)
            return false;
    }
    base.assign(name, 0, open);
    cell = int(value);
    return true;
}

// Writes the index without sign or leading zeros, the one form splitCellName accepts back.
std::string cellName(const std::string& base, int cell) { return base + "[" + std::to_string(cell) + "]"; }

} // namespace

void VariableInfoEntry::print(std::ostream& out) const
{
    out << "Variable " << name << " (" << index << ")\n"
        << "  Domain: [" << min << ", " << max << "] = " << initialValue << "\n";
}

// Both tables are leaked on purpose: they must outlive every static
// destructor.
VariableInfo& VariableInfo::integers()
{
    static VariableInfo* table = new VariableInfo;
    return *table;
}

VariableInfo& VariableInfo::metas()
{
    static VariableInfo* table = new VariableInfo;
    return *table;
}

int VariableInfo::findVariable(const std::string& name) const
{
    const auto single = singles_.find(name);
    if (single != singles_.end())
        return single->second;
    std::string base;
    int cell = 0;
    // Parsing a cell name is skipped entirely while no run of cells exists.
    if (cellRuns_.empty() || !splitCellName(name, base, cell))
        return -1;
    const auto run = cellRuns_.find(base);
    // Example: cells "a" added at position 5 with count 3 give 5 + 2 = 7 for "a[2]", and -1 for
    // "a[3]".
    if (run == cellRuns_.end() || cell >= runs_[size_t(run->second)].count)
        return -1;
    return runs_[size_t(run->second)].first + cell;
}

int VariableInfo::addVariable(const std::string& name, int min, int max, int initial)
{
    // findVariable catches both a lone row of this name and a cell of an existing run, e.g. "a[1]"
    // when a has two cells.
    if (findVariable(name) != -1)
        throw RuntimeError("Duplicate variables added to VariableInfo.");
    const int position = size();
    // Room is made before anything is added, so the values_.push_back below cannot reallocate and
    // leave the three containers out of step.
    reserve(1);
    runs_.push_back({position, 1, false, name});
    try {
        singles_.emplace(name, position);
    } catch (...) {
        runs_.pop_back();
        throw;
    }
    values_.push_back({min, max, initial});
    return position;
}

int VariableInfo::addCells(const std::string& name, int count, int min, int max, int initial)
{
    const int first = size();
    if (count <= 0)
        return first;
    if (count > INT_MAX - first)
        throw RuntimeError("Too many variables added to VariableInfo.");
    // Two runs of one name share their cell 0; a row added alone clashes
    // when its name is one of the new cells'.
    bool clash = cellRuns_.count(name) != 0;
    // Takes the cheaper check. When count is below the number of lone rows, it makes count map
    // lookups of built names; otherwise it parses each lone row once. E.g. 3 cells against 1000
    // lone rows cost 3 lookups.
    if (!clash && size_t(count) < singles_.size()) {
        for (int k = 0; k < count && !clash; ++k)
            clash = singles_.count(cellName(name, k)) != 0;
    } else if (!clash) {
        std::string base;
        int cell = 0;
        for (const auto& single : singles_)
            if (splitCellName(single.first, base, cell) && base == name && cell < count) {
                clash = true;
                break;
            }
    }
    if (clash)
        throw RuntimeError("Duplicate variables added to VariableInfo.");

    reserve(count);
    runs_.push_back({first, count, true, name});
    try {
        cellRuns_.emplace(name, int(runs_.size() - 1));
    } catch (...) {
        runs_.pop_back();
        throw;
    }
    values_.insert(values_.end(), size_t(count), VariableInfoValues{min, max, initial});
    return first;
}

void VariableInfo::reserve(int rows)
{
    // Negative rows ask for nothing. Growth adds an eighth: size 800 and rows 200 give needed 1000
    // and a capacity of 1125.
    const size_t needed = values_.size() + size_t(std::max(rows, 0));
    if (values_.capacity() < needed)
        values_.reserve(needed + needed / 8);
}

void VariableInfo::checkPosition(int position) const
{
    // The unsigned cast turns a negative position, such as findVariable's -1, into a huge one, so
    // one compare rejects both ends.
    if (unsigned(position) >= values_.size())
        throw RuntimeError("Index out of range in VariableInfo.");
}

VariableInfoValues& VariableInfo::getVariable(int position)
{
    checkPosition(position);
    return values_[size_t(position)];
}

const VariableInfoValues& VariableInfo::getVariable(int position) const
{
    checkPosition(position);
    return values_[size_t(position)];
}

VariableInfoValues& VariableInfo::getVariableByName(const std::string& name)
{
    return getVariable(findVariable(name));
}

size_t VariableInfo::runOf(int position) const
{
    // Finds the last run starting at or before position. No run has count 0, so starts strictly
    // increase. Example: starts {0, 1, 4} and position 3 give run 1. position must be valid, or
    // the minus one wraps.
    auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                  [](int row, const Run& run) { return row < run.first; });
    return size_t(after - runs_.begin()) - 1;
}

std::string VariableInfo::nameIn(const Run& run, int position) const
{
    return run.cells ? cellName(run.name, position - run.first) : run.name;
}

VariableInfoEntry VariableInfo::entryIn(const Run& run, int position) const
{
    const VariableInfoValues& row = values_[size_t(position)];
    return {row.min, row.max, row.initialValue, position, nameIn(run, position)};
}

std::string VariableInfo::getName(int position) const
{
    checkPosition(position);
    return nameIn(runs_[runOf(position)], position);
}

void VariableInfo::clear() noexcept
{
    // Swapped with empty containers, so that no capacity is kept.
    std::vector<VariableInfoValues>().swap(values_);
    std::vector<Run>().swap(runs_);
    std::unordered_map<std::string, int>().swap(singles_);
    std::unordered_map<std::string, int>().swap(cellRuns_);
}

void VariableInfo::print(std::ostream& out) const
{
    for (const VariableInfoEntry& row : rows())
        row.print(out);
}
