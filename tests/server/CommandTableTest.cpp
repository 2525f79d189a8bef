/*
 * Checks findCommand, which looks up a command word given as a pointer and a length and returns
 * its CommandEntry or null. The tests check that each of the eleven words gives back its own name
 * and code, that near misses give null, and that only the given length is read.
 */
#include "server/CommandTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

struct Command {
    const char* word;
    int code;
};

TEST(FindCommand, FindsEveryWordWithItsCode)
{
    const Command table[] = {
        {"newXMLSystem2", 0}, {"syntaxCheck", 1}, {"getInitialState", 2}, {"getTransitions", 3},
        {"modelCheck", 4},    {"setOptions", 5},  {"startState", 6},      {"quit", 7},
        {"version", 8},       {"getSuccessor", 9}, {"getOptionsInfo", 10},
    };
    for (const Command& command : table) {
        SCOPED_TRACE(command.word);
        const CommandEntry* entry = findCommand(command.word, std::strlen(command.word));
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, command.word);
        EXPECT_EQ(entry->code, command.code);
        // Only quit has no handler: that is what ends the loop.
        EXPECT_EQ(entry->handler == nullptr, command.code == 7);
    }
}

TEST(FindCommand, RejectsNearMisses)
{
    // The s suffix makes each literal a std::string whose size counts embedded NULs, so "quit\0"
    // has length 5 and "quit\0x" length 6; a lookup that stopped at the first NUL would take both
    // for quit.
    const std::string misses[] = {
        ""s, "q"s, "qui"s, "Quit"s, "QUIT"s, "quit "s, " quit"s, "quit\r"s, "quit\0"s,
        "quit\0x"s, "versio"s, "versions"s, "Version"s, "version\r"s,
        "getoptionsinfo"s, "getInitialStates"s, "getInitialStat"s,
        // Same length and fourth character as a table word, other text.
        "abct"s, "vers"s, "madelCheck"s, "setOptionz"s, "getTransitionz"s, "newXMLSystem3"s,
        // Fourth characters whose slot lies beyond the table.
        "quix"s, "getinitialState"s,
    };
    for (const std::string& miss : misses) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(findCommand(miss.data(), miss.size()), nullptr);
    }
}

TEST(FindCommand, ReadsOnlyTheGivenLength)
{
    // With length 4, "quitversion" finds quit, so the characters after the given length are never
    // read.
    const CommandEntry* entry = findCommand("quitversion", 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "quit");
    // Length 3 gives "qui", which must miss even though the buffer goes on to spell quit.
    EXPECT_EQ(findCommand("quit", 3), nullptr);
}

} // namespace
