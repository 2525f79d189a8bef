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
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].name == name)
            return int(i);
    return -1;
}

int VariableInfo::addVariable(const std::string& name, int min, int max, int initial)
{
    if (findVariable(name) != -1)
        throw RuntimeError("Duplicate variables added to VariableInfo.");
    int position = int(rows_.size());
    rows_.push_back({min, max, initial, position, name});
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
