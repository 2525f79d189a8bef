/*
 * Keeps the process-wide channel table in one heap object reached through table(), so every static
 * ChannelInfo call shares the same rows and urgent count. Ids are handed out as position plus one,
 * and byId maps an id back by subtracting one.
 */
#include "model/tables/ChannelInfo.h"

namespace {

struct ChannelTable {
    std::vector<ChannelInfoEntry> rows;
    int urgentCount = 0;
};

// Leaked on purpose: it must outlive every static destructor.
ChannelTable& table()
{
    static ChannelTable* channels = new ChannelTable;
    return *channels;
}

} // namespace

void ChannelInfoEntry::print(std::ostream& out) const
{
    out << name << " (" << (urgent ? "true" : "false") << ", " << id << ")";
}

int ChannelInfo::addChannel(bool urgent, bool broadcast, const std::string& name, int priority)
{
    auto& channels = table();
    // The third channel added gets id 3 and is stored at rows[2].
    int id = int(channels.rows.size()) + 1;
    channels.rows.push_back({id, urgent, broadcast, name, priority});
    // Counted as rows are added, so urgentCount never has to scan the table.
    if (urgent)
        ++channels.urgentCount;
    return id;
}

void ChannelInfo::clear()
{
    std::vector<ChannelInfoEntry>().swap(table().rows);
    table().urgentCount = 0;
}

int ChannelInfo::size() { return int(table().rows.size()); }

int ChannelInfo::urgentCount() { return table().urgentCount; }

// Id 1 reads rows[0].
const ChannelInfoEntry& ChannelInfo::byId(int id) { return table().rows[size_t(id - 1)]; }

const std::vector<ChannelInfoEntry>& ChannelInfo::rows() { return table().rows; }

void ChannelInfo::print(std::ostream& out)
{
    out << "Number of channels: " << size() << "\n  ";
    for (const auto& row : table().rows) {
        row.print(out);
        out << "\n  ";
    }
}
