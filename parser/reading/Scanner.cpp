/*
 * Turns the installed input into grammar tokens, keeping all scanner state in one process-wide
 * State: the input, a cursor into it, whether a block comment is open, the selected syntax and the
 * position of the last match. scanText or scanFile installs input and finish releases it; the
 * syntax and the position survive both and are changed only by setSyntax and resetPosition.
 * readToken consumes the input, skipping blanks, comments and line breaks until it returns a
 * token. Every match goes through matchColumns or matchLines, which advance the cursor and make
 * the previous end the new start.
 */
#include "parser/reading/Scanner.h"

#include "parser/reading/Keywords.h"
#include "parser/building/ParserBuilder.h"
#include "parser/checking/TypeException.h"

#include "Grammar.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace VEKT::scanner {

namespace {

struct State {
    std::string input;
    size_t cursor = 0;
    bool inComment = false;
    int syntax = SYNTAX_NEW;
    position_t position{1, 1, 1, 1};
};

State state;

constexpr size_t fileChunk = 16384;

// The fixed-text tokens, longest first so that the first hit is the
// longest match.
struct Symbol {
    const char* text;
    int token;
};

// "=<" and "=>" are listed although readToken accepts them only in the old syntax. The quantifiers
// are reached only when startsQuantifier sends a leading A or E here rather than to readWord.
const Symbol symbols[] = {
    {"<<=", T_ASSLSHIFT}, {">>=", T_ASSRSHIFT}, {"-->", T_LEADSTO},
    {"A<>", T_AF}, {"A[]", T_AG}, {"E<>", T_EF}, {"E[]", T_EG},
    {"->", T_ARROW}, {":=", T_ASSIGNMENT},
    {"+=", T_ASSPLUS}, {"-=", T_ASSMINUS}, {"*=", T_ASSMULT}, {"/=", T_ASSDIV},
    {"%=", T_ASSMOD}, {"|=", T_ASSOR}, {"&=", T_ASSAND}, {"^=", T_ASSXOR},
    {"<?", T_MIN}, {">?", T_MAX}, {"<<", T_LSHIFT}, {">>", T_RSHIFT},
    {"||", T_BOOL_OR}, {"&&", T_BOOL_AND}, {"<=", T_LEQ}, {">=", T_GEQ},
    {"=<", T_LEQ}, {"=>", T_GEQ}, {"==", T_EQ}, {"!=", T_NEQ},
    {"++", T_INCREMENT}, {"--", T_DECREMENT},
    {".", '.'}, {",", ','}, {";", ';'}, {":", ':'}, {"{", '{'}, {"}", '}'},
    {"[", '['}, {"]", ']'}, {"(", '('}, {")", ')'}, {"?", '?'}, {"'", '\''},
    {"!", T_EXCLAM}, {"=", T_ASSIGNMENT},
    {"+", T_PLUS}, {"-", T_MINUS}, {"*", T_MULT}, {"/", T_DIV}, {"%", T_MOD},
    {"|", T_OR}, {"&", '&'}, {"^", T_XOR}, {"<", T_LT}, {">", T_GT},
};

const char* const unknownSymbol = "Unknown symbol";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$' || c == '#'; }

// Answers '\0' past the end, so lookahead loops stop at the end of the input without checking the
// length themselves; an embedded NUL stops them too.
char at(size_t offset)
{
    size_t index = state.cursor + offset;
    return index < state.input.size() ? state.input[index] : '\0';
}

bool atEnd() { return state.cursor >= state.input.size(); }

bool startsWith(const char* text)
{
    size_t length = std::strlen(text);
    return state.input.compare(state.cursor, length, text) == 0;
}

// Lines and columns stop at the largest int32 on absurdly long input.
int32_t advanced(int32_t value, size_t count)
{
    return count >= static_cast<size_t>(INT32_MAX - value) ? INT32_MAX : value + static_cast<int32_t>(count);
}

// A match on one line of `length` characters.
void matchColumns(size_t length)
{
    state.position.first_line = state.position.last_line;
    state.position.first_column = state.position.last_column;
    state.position.last_column = advanced(state.position.last_column, length);
    state.cursor += length;
}

// A match of `length` characters holding `breaks` line breaks.
void matchLines(size_t length, size_t breaks)
{
    state.position.first_line = state.position.last_line;
    state.position.first_column = state.position.last_column;
    state.position.last_line = advanced(state.position.last_line, breaks);
    // The match ends just after a line break, so the next match starts in column 1.
    state.position.last_column = 1;
    state.cursor += length;
}

// At most 63 characters minus the prefix are kept (62 after "_"); the result is always
// NUL-terminated.
void copyText(char (&target)[64], const char* prefix, const char* word, size_t length)
{
    size_t prefixLength = std::strlen(prefix);
    size_t room = sizeof target - 1 - prefixLength;
    if (length > room)
        length = room;
    std::memcpy(target, prefix, prefixLength);
    std::memcpy(target + prefixLength, word, length);
    target[prefixLength + length] = '\0';
}

// The caller has checked the first character, so the word has at least one character. `word`
// points into the input, whose buffer matchColumns leaves in place.
int readWord(ParserBuilder* types, token_value_t& value)
{
    const char* word = state.input.data() + state.cursor;
    size_t length = 1;
    while (isWordChar(at(length)))
        ++length;
    matchColumns(length);

    const keyword_t* keyword = lookupKeyword(word, length);
    if (keyword != nullptr && (keyword->syntax & state.syntax) != 0) {
        if (keyword->token == T_CONST && state.syntax == SYNTAX_OLD)
            return T_OLDCONST;
        return keyword->token;
    }
    // The builder sees the word without a prefix. A keyword of another syntax that names no type
    // becomes an identifier with a leading "_".
    copyText(value.text, "", word, length);
    if (types != nullptr && types->namesType(value.text))
        return T_TYPENAME;
    if (keyword != nullptr)
        copyText(value.text, "_", word, length);
    return T_ID;
}

// Saturates at INT32_MAX, e.g. "9999999999" reads as INT32_MAX; clamping after each digit keeps
// number * 10 within int64_t.
int readNumber(token_value_t& value)
{
    size_t length = 0;
    int64_t number = 0;
    while (isDigit(at(length))) {
        number = number * 10 + (at(length) - '0');
        if (number > INT32_MAX)
            number = INT32_MAX;
        ++length;
    }
    matchColumns(length);
    value.number = static_cast<int32_t>(number);
    return T_NAT;
}

// Skips one piece of a block comment.
void skipInComment()
{
    if (startsWith("*/")) {
        matchColumns(2);
        state.inComment = false;
    } else if (startsWith("//")) {
        size_t length = 2;
        while (state.cursor + length < state.input.size() && at(length) != '\n')
            ++length;
        matchColumns(length);
    } else if (at(0) == '\n') {
        matchLines(1, 1);
    } else {
        matchColumns(1);
    }
}

// "A<>", "A[]", "E<>" and "E[]" are longer than the word "A" or "E".
bool startsQuantifier()
{
    // Only "<>" or "[]" right after A or E counts, so "Ax" and "A<" are read from the word "A".
    char c = at(0);
    return (c == 'A' || c == 'E')
           && ((at(1) == '<' && at(2) == '>') || (at(1) == '[' && at(2) == ']'));
}

// The position is left as it was; callers put it back with resetPosition.
void install(std::string&& input)
{
    state.input = std::move(input);
    state.cursor = 0;
    state.inComment = false;
}

} // namespace

void scanText(const char* text) { install(std::string(text)); }

// The input is built in a local string and installed last, so a read failure (told apart from the
// end of the file by ferror) or a failed allocation leaves the earlier input.
void scanFile(FILE* file)
{
    std::string input;
    char chunk[fileChunk];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        input.append(chunk, count);
    if (std::ferror(file))
        throw TypeException("input in flex scanner failed");
    install(std::move(input));
}

void finish()
{
    // Swapping with an empty string releases the buffer's memory, which clear() need not do.
    std::string().swap(state.input);
    state.cursor = 0;
    state.inComment = false;
}

void setSyntax(int syntax) { state.syntax = syntax; }

void resetPosition() { state.position = position_t{1, 1, 1, 1}; }

const position_t& position() { return state.position; }

int readToken(ParserBuilder* types, token_value_t& value, const char** error)
{
    *error = nullptr;
    // Each pass matches at least one character or returns, so the loop ends at the end of the
    // input.
    for (;;) {
        if (atEnd()) {
            // The comment flag is cleared here so that the next input starts outside a comment.
            if (state.inComment) {
                state.inComment = false;
                *error = "Unclosed comment.";
            }
            return 0;
        }
        if (state.inComment) {
            skipInComment();
            continue;
        }

        char c = at(0);
        // A backslash right before '\n' joins the lines and is skipped like a blank.
        if (c == '\\' && at(1) == '\n') {
            matchLines(2, 1);
        } else if (startsWith("//")) {
            // The line comment stops before its '\n', which the next pass counts as a line break.
            size_t length = 2;
            while (state.cursor + length < state.input.size() && at(length) != '\n')
                ++length;
            matchColumns(length);
        } else if (c == ' ' || c == '\t') {
            size_t length = 1;
            while (at(length) == ' ' || at(length) == '\t')
                ++length;
            matchColumns(length);
        } else if (startsWith("/*")) {
            matchColumns(2);
            state.inComment = true;
        } else if (c == '\n' || (c == '\r' && at(1) == '\n')) {
            // A run of the same break is one match: "\n\n\n" is one match with 3 breaks,
            // "\r\n\r\n" one with 2. In the property syntax each run yields a single '\n' token,
            // so blank lines separate no extra queries. A lone '\r' reaches the symbol table.
            const char* lineBreak = c == '\n' ? "\n" : "\r\n";
            size_t width = std::strlen(lineBreak);
            size_t length = 0;
            size_t breaks = 0;
            while (state.input.compare(state.cursor + length, width, lineBreak) == 0) {
                length += width;
                ++breaks;
            }
            matchLines(length, breaks);
            if (state.syntax == SYNTAX_PROPERTY)
                return '\n';
        } else if ((isLetter(c) || c == '_') && !startsQuantifier()) {
            return readWord(types, value);
        } else if (isDigit(c)) {
            return readNumber(value);
        } else {
            for (const Symbol& symbol : symbols) {
                if (!startsWith(symbol.text))
                    continue;
                matchColumns(std::strlen(symbol.text));
                // Outside the old syntax both characters of "=<" or "=>" are consumed and
                // reported, rather than read as "=" followed by "<" or ">".
                if (symbol.text[0] == '=' && (symbol.text[1] == '<' || symbol.text[1] == '>')
                    && state.syntax != SYNTAX_OLD) {
                    *error = unknownSymbol;
                    return T_ERROR;
                }
                return symbol.token;
            }
            // An unmatched character, such as '@' or a lone '$', is consumed by itself, so
            // scanning can go on after the error.
            matchColumns(1);
            *error = unknownSymbol;
            return T_ERROR;
        }
    }
}

} // namespace VEKT::scanner
