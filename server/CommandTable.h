#ifndef SERVER_COMMAND_TABLE_H
#define SERVER_COMMAND_TABLE_H

#include <cstddef>
#include <istream>
#include <ostream>

// A command handler reads the rest of its request from `request` and writes
// its whole answer to `answer`. It catches nothing: the command loop turns
// what it raises into the error answer.
using CommandHandler = void (*)(std::istream& request, std::ostream& answer);

// One command of the protocol. `code` is carried for the record; a null
// handler (quit) ends the command loop.
struct CommandEntry {
    const char* name;
    int code;
    CommandHandler handler;
};

// The entry whose name is exactly the `length` bytes at `word` (matched
// case-sensitively, byte for byte, so a NUL inside the word never matches),
// or null. `word` must hold at least `length` bytes.
const CommandEntry* findCommand(const char* word, std::size_t length);

// A lookup of command words: findCommand, or a test build's extension of it.
using CommandLookup = const CommandEntry* (*)(const char* word, std::size_t length);

#endif
