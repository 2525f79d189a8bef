/*
 * Holds the reserved words with their grammar tokens and syntax masks, and finds a word by a
 * linear scan in table order.
 */
#include "parser/reading/Keywords.h"

#include "Grammar.h"

#include <cstring>

namespace VEKT {

namespace {

// Masks combine syntax bits: 7 is all three syntaxes, 3 the old and the new, 4 properties only, 2
// the new syntax only.
const keyword_t keywords[] = {
    {"and", T_KW_AND, 7},
    {"or", T_KW_OR, 7},
    {"not", T_KW_NOT, 7},
    {"imply", T_KW_IMPLY, 7},
    {"true", T_TRUE, 7},
    {"false", T_FALSE, 7},
    {"const", T_CONST, 3},
    {"urgent", T_URGENT, 3},
    {"broadcast", T_BROADCAST, 3},
    {"system", T_SYSTEM, 3},
    {"process", T_PROCESS, 3},
    {"state", T_STATE, 3},
    {"commit", T_COMMIT, 3},
    {"init", T_INIT, 3},
    {"trans", T_TRANS, 3},
    {"quit", T_QUIT, 4},
    {"deadlock", T_DEADLOCK, 4},
    {"return", T_RETURN, 2},
    {"progress", T_PROGRESS, 2},
    {"after_update", T_AFTER, 2},
    {"guard", T_GUARD, 3},
    {"sync", T_SYNC, 3},
    {"assign", T_ASSIGN, 3},
    {"chan_priority", T_CHAN_PRIORITY, 3},
    {"proc_priority", T_PROC_PRIORITY, 3},
    {"struct", T_STRUCT, 2},
    {"typedef", T_TYPEDEF, 2},
    {"meta", T_META, 2},
    {"if", T_IF, 2},
    {"else", T_ELSE, 2},
    {"for", T_FOR, 2},
    {"while", T_WHILE, 2},
    {"do", T_DO, 2},
    {"break", T_BREAK, 2},
    {"continue", T_CONTINUE, 2},
    {"switch", T_SWITCH, 2},
    {"case", T_CASE, 2},
    {"default", T_DEFAULT, 2},
    {"before_update", T_BEFORE, 2},
};

} // namespace

const keyword_t* lookupKeyword(const char* word, size_t length)
{
    for (const keyword_t& keyword : keywords) {
        // Comparing lengths first rejects prefixes: "do" does not match "double", and an empty
        // word matches nothing.
        if (std::strlen(keyword.word) == length && std::memcmp(keyword.word, word, length) == 0)
            return &keyword;
    }
    return nullptr;
}

bool isKeyword(const char* word, int mask)
{
    const keyword_t* keyword = lookupKeyword(word, std::strlen(word));
    // A word that is found but is active in no syntax of the mask, such as "quit" (4) with mask 2,
    // is not a keyword.
    return keyword != nullptr && (keyword->syntax & mask) != 0;
}

} // namespace VEKT
