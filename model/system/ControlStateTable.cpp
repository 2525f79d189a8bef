/*
 * Holds locations in a vector reserved once to a fixed capacity, handing out ids by position so
 * that returned pointers stay valid.
 */
#include "model/system/ControlStateTable.h"

#include "base/Exceptions.h"

ControlStateTable::ControlStateTable(int n) : capacity_(unsigned(n))
{
    if (unsigned(n) > maxLocations)
        throw RuntimeError("Cannot handle systems with more than 65535 locations");
    states_.reserve(capacity_);
}

ControlState* ControlStateTable::add(Process* process, int number, const std::string& name, bool committed,
                                     bool urgent)
{
    // Refusing past capacity keeps emplace_back from reallocating.
    if (states_.size() == capacity_)
        return nullptr;
    return &states_.emplace_back(int(states_.size()), process, number, name, committed, urgent);
}
