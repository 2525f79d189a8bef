/*
 * Looks up a setOptions keyword with a single table probe. The keyword's length and first
 * character pick one slot of a fixed 25-entry table, and the entry there is accepted only when its
 * name matches the keyword byte for byte.
 */
#include "server/OptionTable.h"

#include <cstring>

namespace {

constexpr std::size_t shortestKeyword = 5;
constexpr std::size_t longestKeyword = 14;
constexpr std::size_t slotCount = 25;

// The slot of a keyword is its length plus a value of its first character;
// the eight keywords fall into distinct slots.
std::size_t firstCharacterValue(char c)
{
    switch (c) {
    case 'n':
    case 'o':
        return 15;
    case 's':
    case 't':
        return 10;
    case 'r':
    case 'z':
        return 0;
    default:
        // Any other first character yields 25, so even the shortest accepted length gives slot 30,
        // past the table, and findOption turns it away.
        return 25;
    }
}

constexpr OptionEntry empty = {nullptr, -1};

constexpr OptionEntry slots[slotCount] = {
    empty,
    empty,
    empty,
    empty,
    empty,
    {"reuse", 3},
    empty,
    empty,
    empty,
    {"reduction", 1},
    {"zoneFormat", 6},
    empty,
    empty,
    empty,
    {"representation", 2},
    {"trace", 4},
    empty,
    empty,
    empty,
    {"storeFlag", 7},
    {"order", 0},
    empty,
    empty,
    empty,
    {"normalise", 5},
};

} // namespace

const OptionEntry* findOption(const char* keyword, std::size_t length)
{
    if (length < shortestKeyword || length > longestKeyword)
        return nullptr;
    // For example "trace" gives 5 plus 10 for 't', slot 15; "tracer" gives slot 16, which is
    // empty.
    std::size_t slot = length + firstCharacterValue(keyword[0]);
    if (slot >= slotCount)
        return nullptr;
    const OptionEntry& entry = slots[slot];
    // The slot only narrows the search: "seven" (length 5, 's') also lands on slot 15, holding
    // "trace", and is rejected by this comparison.
    if (entry.name == nullptr || std::strlen(entry.name) != length
        || std::memcmp(entry.name, keyword, length) != 0)
        return nullptr;
    return &entry;
}
