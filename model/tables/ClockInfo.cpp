/*
 * Keeps the process-wide clock table in one heap object reached through table(), so every static
 * ClockInfo call shares the same rows and time-clock index. A clock's index is its position in the
 * table, fixed when it is added.
 */
#include "model/tables/ClockInfo.h"

#include "base/Exceptions.h"

namespace {

struct ClockTable {
    std::vector<ClockInfoEntry> rows;
    // -1 stands for no time clock until setTimeClock is called.
    int timeClock = -1;
};

// Leaked on purpose: it must outlive every static destructor.
ClockTable& table()
{
    static ClockTable* clocks = new ClockTable;
    return *clocks;
}

} // namespace

void ClockInfoEntry::print(std::ostream& out) const
{
    out << name << " (" << index << ")";
}

int ClockInfo::addClock(const std::string& name)
{
    auto& rows = table().rows;
    // The first clock added gets index 0, the next 1, and so on, so index and position always
    // agree.
    int index = int(rows.size());
    rows.push_back({index, name});
    return index;
}

int ClockInfo::findClock(const std::string& name)
{
    const auto& rows = table().rows;
    // A linear scan: when names repeat, the earliest row wins.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name)
            return int(i);
    return -1;
}

void ClockInfo::removeClock(int)
{
    throw Bug("NI: %s", "static void ClockInfo::removeClock(int)");
}

void ClockInfo::clear() { std::vector<ClockInfoEntry>().swap(table().rows); }

int ClockInfo::size() { return int(table().rows.size()); }

const ClockInfoEntry& ClockInfo::at(int clock) { return table().rows[size_t(clock)]; }

const std::vector<ClockInfoEntry>& ClockInfo::rows() { return table().rows; }

int ClockInfo::timeClock() { return table().timeClock; }

void ClockInfo::setTimeClock(int clock) { table().timeClock = clock; }

void ClockInfo::print(std::ostream& out)
{
    out << "ClockInfo:\n";
    const auto& rows = table().rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Prints the position next to the entry's stored index; the two match because addClock
        // stores the position as the index.
        out << "  Clock #" << i << "  ";
        rows[i].print(out);
        out << "\n";
    }
}
