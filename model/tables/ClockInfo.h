#ifndef MODEL_CLOCK_INFO_H
#define MODEL_CLOCK_INFO_H

#include <ostream>
#include <string>
#include <vector>

// One clock of the active model; row i describes clock i of every zone.
struct ClockInfoEntry {
    int index;
    std::string name;

    // The name, " (", the index, ")".
    void print(std::ostream& out) const;
};

// The process-wide table of the active model's clocks: the reference clock
// "t(0)" first, the model's clocks in declaration order, the time clock
// "#tau" last when the checker adds it. The table lives until the process
// ends (it is never destroyed, so nothing that runs at exit can outlive it).
class ClockInfo {
public:
    // Appends the row {size, name} and returns its index.
    static int addClock(const std::string& name);
    // The index of the first row with that name, -1 when none.
    static int findClock(const std::string& name);
    // Not provided: throws Bug.
    static void removeClock(int clock);
    // Empties the table and gives its storage back; the time-clock index
    // is left to the caller.
    static void clear();

    static int size();
    // Row `clock` (0 <= clock < size()).
    static const ClockInfoEntry& at(int clock);
    static const std::vector<ClockInfoEntry>& rows();

    // The index of the time clock, -1 when there is none.
    static int timeClock();
    static void setTimeClock(int clock);

    // "ClockInfo:", then per row "  Clock #<position>  <entry>".
    static void print(std::ostream& out);
};

#endif
