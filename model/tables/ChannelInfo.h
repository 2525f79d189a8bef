#ifndef MODEL_CHANNEL_INFO_H
#define MODEL_CHANNEL_INFO_H

#include <ostream>
#include <string>
#include <vector>

// One channel of the active model; ids start at 1 (id = position + 1), so
// that a synchronisation value k sends on channel k and -k receives on it.
struct ChannelInfoEntry {
    int id;
    bool urgent;
    bool broadcast;
    std::string name;
    int priority;

    // The name, " (", "true"/"false" for urgent, ", ", the id, ")".
    void print(std::ostream& out) const;
};

// The process-wide table of the active model's channels, with the count of
// urgent ones. It lives until the process ends.
class ChannelInfo {
public:
    // Appends {size + 1, urgent, broadcast, name, priority} and returns the
    // new id.
    static int addChannel(bool urgent, bool broadcast, const std::string& name, int priority);
    // Empties the table, gives its storage back and sets the urgent count
    // to 0.
    static void clear();

    static int size();
    static int urgentCount();
    // The row of channel `id` (1 <= id <= size()).
    static const ChannelInfoEntry& byId(int id);
    static const std::vector<ChannelInfoEntry>& rows();

    // "Number of channels: <n>\n  ", then each row followed by "\n  ".
    static void print(std::ostream& out);
};

#endif
