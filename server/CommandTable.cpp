/*
 * Finds a protocol command by its word with a perfect hash: the word's length plus a value of its
 * fourth byte selects one slot of a fixed 26-slot table, and a full comparison then confirms the
 * name.
 */
#include "server/CommandTable.h"

#include "server/Commands.h"

#include <cstring>

namespace {

// Every name is 4 to 15 bytes long, so other lengths fail before any byte is read.
constexpr std::size_t shortestWord = 4;
constexpr std::size_t longestWord = 15;
constexpr std::size_t slotCount = 26;

// The slot of a word is its length plus a value of its fourth character;
// the eleven words fall into distinct slots.
std::size_t fourthCharacterValue(char c)
{
    switch (c) {
    case 'I':
    case 'e':
        return 10;
    case 'T':
    case 'r':
        return 5;
    case 'O':
    case 'S':
    case 'X':
    case 's':
    case 't':
        return 0;
    default:
        // Any other byte lifts the slot to at least 4 + 26 = 30, past the table, so the word fails
        // the slot check.
        return 26;
    }
}

constexpr CommandEntry empty = {nullptr, -1, nullptr};

constexpr CommandEntry slots[slotCount] = {
    empty,
    empty,
    empty,
    empty,
    {"quit", 7, nullptr},
    empty,
    empty,
    {"version", 8, version},
    empty,
    empty,
    {"setOptions", 5, setOptions},
    {"syntaxCheck", 1, syntaxCheck},
    {"getSuccessor", 9, getSuccessor},
    {"newXMLSystem2", 0, newXMLSystem2},
    {"getOptionsInfo", 10, getOptionsInfo},
    {"startState", 6, startState},
    empty,
    empty,
    empty,
    {"getTransitions", 3, getTransitions},
    {"modelCheck", 4, modelCheck},
    empty,
    empty,
    empty,
    empty,
    {"getInitialState", 2, getInitialState},
};

} // namespace

const CommandEntry* findCommand(const char* word, std::size_t length)
{
    if (length < shortestWord || length > longestWord)
        return nullptr;
    std::size_t slot = length + fourthCharacterValue(word[3]);
    if (slot >= slotCount)
        return nullptr;
    const CommandEntry& entry = slots[slot];
    // The slot only narrows the search: "exit" has length 4 and a 't' fourth, lands on quit's slot
    // 4 and fails here.
    if (entry.name == nullptr || std::strlen(entry.name) != length
        || std::memcmp(entry.name, word, length) != 0)
        return nullptr;
    return &entry;
}
