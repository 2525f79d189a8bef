#ifndef MODEL_CONTROL_STATE_TABLE_H
#define MODEL_CONTROL_STATE_TABLE_H

#include "model/system/ControlState.h"

#include <cstdint>
#include <string>
#include <vector>

// Every location of a model, indexed by global location id (its position).
// The capacity is reserved once, so elements never move: their addresses
// stay valid for the life of the table.
class ControlStateTable {
public:
    static constexpr uint32_t maxLocations = 65535;

    // Reserves room for n locations; n above 65535 (compared unsigned)
    // throws RuntimeError.
    explicit ControlStateTable(int n);

    // Appends a location with id = size() and returns it; null (and
    // nothing added) when the reserved room is used up.
    ControlState* add(Process* process, int number, const std::string& name, bool committed, bool urgent);

    int size() const { return int(states_.size()); }
    // The location with that id (0 <= id < size()).
    ControlState& at(int id) { return states_[size_t(id)]; }
    const ControlState& at(int id) const { return states_[size_t(id)]; }

    ControlStateTable(const ControlStateTable&) = delete;
    ControlStateTable& operator=(const ControlStateTable&) = delete;

private:
    std::vector<ControlState> states_;
    size_t capacity_;
};

#endif
