/*
 * Tests the scanner's free functions directly. The sequence is: scanText or scanFile picks the
 * input, setSyntax and resetPosition prepare it, readToken runs until it returns 0, and finish
 * ends the scan. Because there is no scanner object, this setup is redone for every input. scan
 * names each token with tokenName, attaches identifier, type-name and number values, and collects
 * any error string readToken hands back. positions instead renders scanner::position() after each
 * token. The tests cover the token set of each syntax, comments and line breaks, word cutting,
 * positions, reading from a file offset, and keyword lookup.
 */
#include "parser/reading/Keywords.h"
#include "parser/reading/Parser.h"
#include "parser/reading/Scanner.h"
#include "parser/checking/TypeException.h"

#include "tests/parser/reading/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using VEKT::SYNTAX_NEW;
using VEKT::SYNTAX_OLD;
using VEKT::SYNTAX_PROPERTY;

struct Scanned {
    std::string tokens;
    std::string errors;
};

// Every token of `text` as its message name, with the word or number of
// identifiers, type names and numbers in parentheses, separated by blanks.
Scanned scan(const std::string& text, int syntax, VEKT::ParserBuilder* types = nullptr)
{
    // Used when the caller passes no builder, so the default type names such as int and chan
    // apply.
    RecordingBuilder defaultTypes;
    VEKT::scanner::scanText(text.c_str());
    VEKT::scanner::setSyntax(syntax);
    // Resetting after choosing the input keeps an earlier scan's line and column from carrying
    // into this one.
    VEKT::scanner::resetPosition();
    Scanned scanned;
    for (;;) {
        // Cleared before each read so that no text or number is left over from an earlier token.
        VEKT::token_value_t value{};
        const char* error = nullptr;
        int token = VEKT::scanner::readToken(types != nullptr ? types : &defaultTypes, value, &error);
        // An error does not end the scan. For "a\f\v\x80", each bad character comes back as
        // T_ERROR with "Unknown symbol", and reading goes on.
        if (error != nullptr)
            scanned.errors += std::string(scanned.errors.empty() ? "" : " | ") + error;
        if (token == 0)
            break;
        std::string name = VEKT::tokenName(token);
        // Only these three kinds carry a value worth showing. Every other token prints its name
        // alone, such as "T_LEQ" or "';'".
        if (name == "T_ID" || name == "T_TYPENAME")
            name += "(" + std::string(value.text) + ")";
        else if (name == "T_NAT")
            name += "(" + std::to_string(value.number) + ")";
        scanned.tokens += (scanned.tokens.empty() ? "" : " ") + name;
    }
    VEKT::scanner::finish();
    return scanned;
}

std::string where(const VEKT::position_t& p)
{
    return std::to_string(p.first_line) + "." + std::to_string(p.first_column) + "-"
           + std::to_string(p.last_line) + "." + std::to_string(p.last_column);
}

// The positions of all tokens of `text` in the new syntax.
std::string positions(const std::string& text, int syntax = SYNTAX_NEW)
{
    VEKT::scanner::scanText(text.c_str());
    VEKT::scanner::setSyntax(syntax);
    VEKT::scanner::resetPosition();
    std::string result;
    for (;;) {
        VEKT::token_value_t value{};
        const char* error = nullptr;
        // No builder is passed, since only positions are compared here.
        if (VEKT::scanner::readToken(nullptr, value, &error) == 0)
            break;
        // Read after each token, so it reports the span of the token just returned.
        result += (result.empty() ? "" : " ") + where(VEKT::scanner::position());
    }
    VEKT::scanner::finish();
    return result;
}

struct Case {
    const char* text;
    int syntax;
    const char* tokens;
    const char* errors;
};

TEST(Scanner, TokensOfEachSyntax)
{
    // The same text appears under several syntaxes where they differ. For example, "=<" is T_LEQ
    // only in the old syntax, and blank lines give a '\n' token only in the property syntax.
    const Case cases[] = {
        // Longest match: "=<" is one symbol, unknown outside the old syntax.
        {"a=<b", SYNTAX_NEW, "T_ID(a) T_ERROR T_ID(b)", "Unknown symbol"},
        {"a=<b", SYNTAX_OLD, "T_ID(a) T_LEQ T_ID(b)", ""},
        {"a=>b", SYNTAX_OLD, "T_ID(a) T_GEQ T_ID(b)", ""},
        {"a=>b", SYNTAX_PROPERTY, "T_ID(a) T_ERROR T_ID(b)", "Unknown symbol"},
        {"x := 1", SYNTAX_NEW, "T_ID(x) T_ASSIGNMENT T_NAT(1)", ""},
        {"x = 1", SYNTAX_NEW, "T_ID(x) T_ASSIGNMENT T_NAT(1)", ""},
        {"a#1$b", SYNTAX_NEW, "T_ID(a#1$b)", ""},
        {"$a", SYNTAX_NEW, "T_ERROR T_ID(a)", "Unknown symbol"},
        {"_x9", SYNTAX_NEW, "T_ID(_x9)", ""},
        {"4294967296 2147483647 007", SYNTAX_NEW, "T_NAT(2147483647) T_NAT(2147483647) T_NAT(7)", ""},
        {"0x10", SYNTAX_NEW, "T_NAT(0) T_ID(x10)", ""},
        {"+= -= *= /= %= |= &= ^= <<= >>=", SYNTAX_NEW,
         "T_ASSPLUS T_ASSMINUS T_ASSMULT T_ASSDIV T_ASSMOD T_ASSOR T_ASSAND T_ASSXOR T_ASSLSHIFT T_ASSRSHIFT", ""},
        {"<? >? + - * / % | & ^ << >> || &&", SYNTAX_NEW,
         "T_MIN T_MAX T_PLUS T_MINUS T_MULT T_DIV T_MOD T_OR '&' T_XOR T_LSHIFT T_RSHIFT T_BOOL_OR T_BOOL_AND", ""},
        {"<= >= < > == != ++ -- ! ->", SYNTAX_NEW,
         "T_LEQ T_GEQ T_LT T_GT T_EQ T_NEQ T_INCREMENT T_DECREMENT T_EXCLAM T_ARROW", ""},
        {". , ; : { } [ ] ( ) ? '", SYNTAX_NEW, "'.' ',' ';' ':' '{' '}' '[' ']' '(' ')' '?' '''", ""},
        {"A<> A[] E<> E[] a-->b", SYNTAX_PROPERTY, "T_AF T_AG T_EF T_EG T_ID(a) T_LEADSTO T_ID(b)", ""},
        {"A B Ax A[i] E[]", SYNTAX_NEW, "T_ID(A) T_ID(B) T_ID(Ax) T_ID(A) '[' T_ID(i) ']' T_EG", ""},
        // Keywords of another syntax read as identifiers with a leading "_".
        {"deadlock quit struct const", SYNTAX_NEW, "T_ID(_deadlock) T_ID(_quit) T_STRUCT T_CONST", ""},
        {"struct while const process", SYNTAX_OLD, "T_ID(_struct) T_ID(_while) T_OLDCONST T_PROCESS", ""},
        {"deadlock quit process and", SYNTAX_PROPERTY, "T_DEADLOCK T_QUIT T_ID(_process) T_KW_AND", ""},
        {"And TRUE", SYNTAX_NEW, "T_ID(And) T_ID(TRUE)", ""},
        {"int x; chan c", SYNTAX_NEW, "T_TYPENAME(int) T_ID(x) ';' T_TYPENAME(chan) T_ID(c)", ""},
        // Comments, line breaks, continuation lines.
        {"a // b */ c\nd", SYNTAX_NEW, "T_ID(a) T_ID(d)", ""},
        {"a /* b\n // */ c\n */ d", SYNTAX_NEW, "T_ID(a) T_ID(d)", ""},
        {"a /* b /* c */ d */", SYNTAX_NEW, "T_ID(a) T_ID(d) T_MULT T_DIV", ""},
        {"a /* b", SYNTAX_NEW, "T_ID(a)", "Unclosed comment."},
        {"a\\\nb", SYNTAX_NEW, "T_ID(a) T_ID(b)", ""},
        {"E<> x\n\nA[] y", SYNTAX_PROPERTY, "T_EF T_ID(x) '\\n' T_AG T_ID(y)", ""},
        {"E<> x\n\nA[] y", SYNTAX_NEW, "T_EF T_ID(x) T_AG T_ID(y)", ""},
        {"a\r\n\r\nb", SYNTAX_PROPERTY, "T_ID(a) '\\n' T_ID(b)", ""},
        {"a\rb", SYNTAX_NEW, "T_ID(a) T_ERROR T_ID(b)", "Unknown symbol"},
        {"a\f\v\x80", SYNTAX_NEW, "T_ID(a) T_ERROR T_ERROR T_ERROR",
         "Unknown symbol | Unknown symbol | Unknown symbol"},
        {"\\ a", SYNTAX_NEW, "T_ERROR T_ID(a)", "Unknown symbol"},
        {"", SYNTAX_NEW, "", ""},
    };
    // Numbers saturate rather than wrap: 4294967296 reads as 2147483647 and 007 as 7. "0x10"
    // splits into 0 and the identifier x10, so only decimal digits form numbers.
    for (const Case& c : cases) {
        Scanned scanned = scan(c.text, c.syntax);
        EXPECT_EQ(scanned.tokens, c.tokens) << "text: " << c.text << " syntax " << c.syntax;
        EXPECT_EQ(scanned.errors, c.errors) << "text: " << c.text << " syntax " << c.syntax;
    }
}

TEST(Scanner, TypeNamesComeFromTheBuilder)
{
    RecordingBuilder none;
    // With the set empty, even int is an identifier, which shows that T_TYPENAME depends on
    // namesType alone.
    none.typeNames.clear();
    EXPECT_EQ(scan("int x", SYNTAX_NEW, &none).tokens, "T_ID(int) T_ID(x)");
    RecordingBuilder custom;
    custom.typeNames = {"T"};
    EXPECT_EQ(scan("T int", SYNTAX_NEW, &custom).tokens, "T_TYPENAME(T) T_ID(int)");
    // An active keyword is never offered to the builder.
    custom.typeNames = {"system"};
    EXPECT_EQ(scan("system", SYNTAX_NEW, &custom).tokens, "T_SYSTEM");
}

TEST(Scanner, WordsAreCutTo63Characters)
{
    // Up to 63 characters a word is kept whole; beyond, its first 63 are
    // its value, while its position spans the whole word.
    struct Case {
        size_t length;
        size_t kept;
    };
    const Case cases[] = {{62, 62}, {63, 63}, {64, 63}, {70, 63}};
    for (const Case& c : cases) {
        // The word is 'x', then length-2 'a's, then 'z', so its length is exactly c.length and the
        // final 'z' shows where the cut falls. At 64 characters the 'z' is lost.
        std::string word = "x" + std::string(c.length - 2, 'a') + "z";
        EXPECT_EQ(scan(word, SYNTAX_NEW).tokens, "T_ID(" + word.substr(0, c.kept) + ")") << c.length;
        // Columns count from 1 with an exclusive end. A 64-character word therefore spans
        // 1.1-1.65, and the b after the blank spans 1.66-1.67.
        std::string end = std::to_string(c.length + 1);
        EXPECT_EQ(positions(word + " b"),
                  "1.1-1." + end + " 1." + std::to_string(c.length + 2) + "-1." + std::to_string(c.length + 3))
            << c.length;
    }
    // A keyword of another syntax gets a "_" in front (all keywords are short).
    EXPECT_EQ(scan("before_update", SYNTAX_OLD).tokens, "T_ID(_before_update)");
}

TEST(Scanner, PositionsCountLinesAndColumnsFromOne)
{
    // A tab counts as one column. In "ab  c\td", a and b fill columns 1-2, two blanks fill 3-4, c
    // is 5, the tab is 6 and d is 7.
    EXPECT_EQ(positions("ab  c\td"), "1.1-1.3 1.5-1.6 1.7-1.8");
    // A block comment ending in columns 3 and 4 of line 2.
    EXPECT_EQ(positions("/* a\n  */ x"), "2.6-2.7");
    // "\r\n" counts as one line break, so b, after two of them and two blanks, is at 3.3.
    EXPECT_EQ(positions("a\r\n\r\n  b"), "1.1-1.2 3.3-3.4");
    // A backslash-newline joins the words for the grammar, but the line count still advances: b is
    // at 2.1.
    EXPECT_EQ(positions("a\\\nb"), "1.1-1.2 2.1-2.2");
    EXPECT_EQ(positions("a\n\nb", SYNTAX_PROPERTY), "1.1-1.2 1.2-3.1 3.1-3.2");
    EXPECT_EQ(positions("x <<= 10"), "1.1-1.2 1.3-1.6 1.7-1.9");
}

TEST(Scanner, ReadsAFileFromItsCurrentPosition)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string text = "skipped ";
    // Gives 20000 characters of repeated words after the 8-character prefix, then "end".
    for (int i = 0; i < 5000; ++i)
        text += "abc ";
    text += "end";
    std::fputs(text.c_str(), file);
    // Seeks past "skipped " (8 characters). The count of 5001 identifiers below holds only if
    // scanning starts at this offset rather than at the file's beginning.
    std::fseek(file, 8, SEEK_SET);
    VEKT::scanner::scanFile(file);
    VEKT::scanner::setSyntax(SYNTAX_NEW);
    // Resetting here makes columns count from the seek position. "end" follows the 20000
    // characters of "abc " words, so it is at 1.20001-1.20004.
    VEKT::scanner::resetPosition();
    VEKT::token_value_t value{};
    const char* error = nullptr;
    int count = 0;
    int token;
    while ((token = VEKT::scanner::readToken(nullptr, value, &error)) != 0) {
        ++count;
        EXPECT_STREQ(VEKT::tokenName(token), "T_ID");
    }
    EXPECT_EQ(count, 5001);
    // After the terminating 0, value still holds the last token's text.
    EXPECT_STREQ(value.text, "end");
    EXPECT_EQ(where(VEKT::scanner::position()), "1.20001-1.20004");
    // The test closes the file itself, after finish.
    VEKT::scanner::finish();
    std::fclose(file);
}

TEST(Keywords, LookupAndMasks)
{
    // lookupKeyword compares only the given length: "whilex" with 5 still finds while, and "whil"
    // with 4 finds nothing. Type names such as int are not keywords. isKeyword takes a mask of
    // syntaxes and is case-sensitive, as "Deadlock" shows.
    ASSERT_NE(VEKT::lookupKeyword("while", 5), nullptr);
    EXPECT_EQ(VEKT::lookupKeyword("while", 5)->syntax, SYNTAX_NEW);
    EXPECT_EQ(VEKT::lookupKeyword("whilex", 5)->syntax, SYNTAX_NEW);
    EXPECT_EQ(VEKT::lookupKeyword("whil", 4), nullptr);
    EXPECT_EQ(VEKT::lookupKeyword("int", 3), nullptr);
    EXPECT_TRUE(VEKT::isKeyword("while", SYNTAX_NEW | SYNTAX_PROPERTY));
    EXPECT_FALSE(VEKT::isKeyword("while", SYNTAX_OLD | SYNTAX_PROPERTY));
    EXPECT_TRUE(VEKT::isKeyword("deadlock", SYNTAX_OLD | SYNTAX_PROPERTY));
    EXPECT_FALSE(VEKT::isKeyword("Deadlock", 7));
}

} // namespace
