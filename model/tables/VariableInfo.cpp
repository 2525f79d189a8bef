#include "model/tables/VariableInfo.h"

#include "base/Exceptions.h"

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
    auto found = positions_.find(name);
    return found == positions_.end() ? -1 : found->second;
}

int VariableInfo::addVariable(const std::string& name, int min, int max, int initial)
{
    const int position = int(rows_.size());
    if (!positions_.emplace(name, position).second)
        throw RuntimeError("Duplicate variables added to VariableInfo.");
    try {
        rows_.push_back({min, max, initial, position, name});
    } catch (...) {
        positions_.erase(name);
        throw;
    }
    return position;
}

VariableInfoEntry& VariableInfo::getVariable(int position)
{
    if (unsigned(position) >= rows_.size())
        throw RuntimeError("Index out of range in VariableInfo.");
    return rows_[size_t(position)];
}

VariableInfoEntry& VariableInfo::getVariableByName(const std::string& name)
{
    return getVariable(findVariable(name));
}

void VariableInfo::print(std::ostream& out) const
{
    for (const auto& row : rows_)
        row.print(out);
}
