/*
 * Drives the old-syntax text reader through parseKPLBuffer with a RecordingBuilder. It compares
 * three things with fixed tables: the return value, the builder's call record and the collected
 * error messages. parseOld is the single path into the reader. It builds a fresh builder and
 * ErrorCollector for each input, so cases share no state, and it flattens both into strings. Cases
 * checks whole call sequences for each grammar part, including inputs the reader recovers from.
 * RecoveryMessagesAndPositions checks that each recovery message carries a position and that a
 * given call still appears in the record.
 */
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Parser.h"
#include "parser/reading/TextParser.h"

#include "tests/parser/reading/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The outcome of one parse, spelled the way the tables spell it: the reader's return value, the
// builder calls joined by blanks, and the messages joined by " | ".
struct Parsed {
    int result;
    std::string calls;
    std::string errors;
};

// Messages alone, or each followed by " @" and its position.
Parsed parseOld(const std::string& text, int part, bool withPositions = false)
{
    // A new builder and collector on every call keep each case's record and messages free of
    // anything left by earlier cases.
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    // The boolean is false here, the opposite of the newSyntax flag the model tests pass, which
    // selects the old grammar. part chooses which piece of that grammar the whole text must match,
    // so the same words can be read as declarations, parameters or a guard.
    int result = VEKT::parseKPLBuffer(text.c_str(), &builder, &errors, false, part);
    std::string messages;
    for (const VEKT::error_t& error : errors.getErrors()) {
        // The separator goes in only before the second and later messages. One error therefore
        // shows without " | ", and no errors gives an empty string, which is what the tables
        // expect for clean input.
        messages += (messages.empty() ? "" : " | ") + error.message;
        if (withPositions) {
            // The format is first_line.first_column-last_line.last_column. For example, the '{' in
            // column 9 of "process { ..." gives " @1.9-1.10", where the end column is one past the
            // token.
            messages += " @" + std::to_string(error.first_line) + "." + std::to_string(error.first_column) + "-"
                        + std::to_string(error.last_line) + "." + std::to_string(error.last_column);
        }
    }
    return Parsed{result, builder.joined(), messages};
}

// One table row: the input text, the part to read it as, and the expected return value, call
// record and messages. An empty errors string means the text must read without any message.
struct Case {
    const char* text;
    int part;
    int result;
    const char* calls;
    const char* errors;
};

TEST(OldSyntax, Cases)
{
    // Each part that can be read alone has a row: guard, invariant, assignment, declarations,
    // parameters, model, system and synchronisation. Then come inputs with syntax errors, whose
    // expected calls show what recovery still builds, such as a template named "_" when the name
    // is missing. The invariant row ends with no setter, unlike the guard and assignment rows,
    // which end in setGuard() and setAssignment().
    const Case cases[] = {
        {"x > 1, y < 2", VEKT::PART_GUARD, 0,
         "pushIdentifier(x) pushNumber(1) pushBinary(25) pushIdentifier(y) pushNumber(2) pushBinary(20) "
         "pushBinary(10) setGuard()", ""},
        {"x < 5, y =< 3", VEKT::PART_INVARIANT, 0,
         "pushIdentifier(x) pushNumber(5) pushBinary(20) pushIdentifier(y) pushNumber(3) pushBinary(21) "
         "pushBinary(10)", ""},
        {"x := 0, y := y + 1", VEKT::PART_ASSIGNMENT, 0,
         "pushIdentifier(x) pushNumber(0) pushAssignment(40) pushIdentifier(y) pushIdentifier(y) pushNumber(1) "
         "pushBinary(0) pushAssignment(40) pushComma() setAssignment()", ""},
        {"const N 5;", VEKT::PART_DECLARATIONS, 0,
         "pushNamedType(1,int,0) pushNumber(5) addVariableDecl(N,0,1) endVariableDecl()", ""},
        {"const a[2] {1, 2}, b 3;", VEKT::PART_DECLARATIONS, 0,
         "pushNamedType(1,int,0) pushNumber(2) pushNumber(1) nameFieldInitialiser() pushNumber(2) "
         "nameFieldInitialiser() makeListInitialiser(2) addVariableDecl(a,1,1) pushNumber(3) "
         "addVariableDecl(b,0,1) endVariableDecl()", ""},
        {"int _struct; clock x;", VEKT::PART_DECLARATIONS, 0,
         "pushNamedType(0,int,0) addVariableDecl(_struct,0,0) endVariableDecl() pushNamedType(0,clock,0) "
         "addVariableDecl(x,0,0) endVariableDecl()", ""},
        {"process P(int a, b[2]; const c) { state s; init s; }", VEKT::PART_DECLARATIONS, 0,
         "pushNamedType(0,int,0) addParameterDecl(a,1,0) pushNumber(2) addParameterDecl(b,0,1) endParameterDecl() "
         "pushNamedType(1,int,0) addParameterDecl(c,0,0) endParameterDecl() beginTemplate(P,3) "
         "addLocationDecl(s,0) setInitialLocation(s) endTemplate()", ""},
        {"int a, b[2]; const c", VEKT::PART_PARAMETERS, 3,
         "pushNamedType(0,int,0) addParameterDecl(a,1,0) pushNumber(2) addParameterDecl(b,0,1) endParameterDecl() "
         "pushNamedType(1,int,0) addParameterDecl(c,0,0) endParameterDecl()", ""},
        {"process P { state s; init s; }", VEKT::PART_DECLARATIONS, 0,
         "beginTemplate(P,0) addLocationDecl(s,0) setInitialLocation(s) endTemplate()", ""},
        {"process P() { int v; state a { x < 5, y < 3 }, b, c; commit b; init a;\n"
         "  trans a -> b { guard x > 1; }, -> c { }, b -> a { sync h!; assign v := 1; }; }",
         VEKT::PART_DECLARATIONS, 0,
         "beginTemplate(P,0) pushNamedType(0,int,0) addVariableDecl(v,0,0) endVariableDecl() "
         "pushIdentifier(x) pushNumber(5) pushBinary(20) pushIdentifier(y) pushNumber(3) pushBinary(20) "
         "pushBinary(10) addLocationDecl(a,1) addLocationDecl(b,0) addLocationDecl(c,0) markCommitted(b) "
         "setInitialLocation(a) pushIdentifier(x) pushNumber(1) pushBinary(25) setGuard() "
         "addTransitionDecl(a,b) addTransitionDecl(a,c) pushIdentifier(h) setSync(1) pushIdentifier(v) "
         "pushNumber(1) pushAssignment(40) setAssignment() addTransitionDecl(b,a) endTemplate()", ""},
        {"process { state s; init s; }", VEKT::PART_DECLARATIONS, 0,
         "beginTemplate(_,0) addLocationDecl(s,0) setInitialLocation(s) endTemplate()",
         "syntax error, unexpected '{', expecting T_ID or T_TYPENAME | process identifiers expected"},
        {"process P(int a;) { state s; init s; }", VEKT::PART_DECLARATIONS, 0,
         "pushNamedType(0,int,0) addParameterDecl(a,1,0) endParameterDecl() "
         "beginTemplate(P,1) addLocationDecl(s,0) setInitialLocation(s) endTemplate()",
         "one more parameter declaration expected"},
        {"process P() { state s, t; init s; trans s -> t { guard x > 1, ; }; }", VEKT::PART_DECLARATIONS, 0,
         "beginTemplate(P,0) addLocationDecl(s,0) addLocationDecl(t,0) setInitialLocation(s) "
         "pushIdentifier(x) pushNumber(1) pushBinary(25) pushBinary(10) setGuard() addTransitionDecl(s,t) "
         "endTemplate()",
         "syntax error, unexpected ';' | one more guard expression expected"},
        // Recovery pops back to the template head and resumes at the next '{'.
        {"process P() { state s; init s; s -> s {}; }", VEKT::PART_DECLARATIONS, -1,
         "beginTemplate(P,0) addLocationDecl(s,0) setInitialLocation(s) beginTemplate(P,0)",
         "syntax error, unexpected T_ID, expecting T_TRANS or '}' | 'trans' expected | '{' expected"},
        {"clock x; process P() { state s; init s; } P1 = P(); system P1;", VEKT::PART_MODEL, 0,
         "pushNamedType(0,clock,0) addVariableDecl(x,0,0) endVariableDecl() beginTemplate(P,0) "
         "addLocationDecl(s,0) setInitialLocation(s) endTemplate() beginInstance(P1,P) endInstance(P1,P,0) "
         "addSystemProcess(P1) finishModel()", ""},
        {"system A;", VEKT::PART_SYSTEM, 0, "addSystemProcess(A)", ""},
        {"c?", VEKT::PART_SYNCHRONISATION, 0, "pushIdentifier(c) setSync(0)", ""},
    };
    // Each expectation streams the input text, so a failure names its row. Because EXPECT_EQ does
    // not stop the test, every row reports even after one fails.
    for (const Case& c : cases) {
        Parsed parsed = parseOld(c.text, c.part);
        EXPECT_EQ(parsed.result, c.result) << c.text;
        EXPECT_EQ(parsed.calls, c.calls) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
    }
}

TEST(OldSyntax, RecoveryMessagesAndPositions)
{
    // Only a fragment of the call record is checked here, because after recovery the rest of the
    // sequence is not fixed by these rows.
    struct Recovery {
        const char* text;
        const char* errors;
        const char* call;  // a call the recovery still makes
    };
    // Each row puts a single fault at a different spot in a process declaration. Both messages,
    // the parser's syntax error and the recovery message, carry the offending token's position.
    // For example, in "process P(int a) x {" the x sits in column 18, giving @1.18-1.19.
    const Recovery cases[] = {
        {"process { state s; init s; }",
         "syntax error, unexpected '{', expecting T_ID or T_TYPENAME @1.9-1.10 | process identifiers expected @1.9-1.10",
         "beginTemplate(_,0)"},
        {"process P(int a) x { state s; init s; }",
         "syntax error, unexpected T_ID, expecting '{' @1.18-1.19 | '{' expected @1.18-1.19", "beginTemplate(P,1)"},
        {"process P x { state s; init s; }",
         "syntax error, unexpected T_ID, expecting '(' or '{' @1.11-1.12 | '(' or '{' expected @1.11-1.12",
         "beginTemplate(P,0)"},
        {"process P(;) { state s; init s; }",
         "syntax error, unexpected ';' @1.11-1.12 | parameters expected @1.11-1.12", "beginTemplate(P,0)"},
        {"process P { state s, ; init s; }",
         "syntax error, unexpected ';', expecting T_ID @1.22-1.23 | location declaration expected @1.22-1.23",
         "addLocationDecl(s,0)"},
        {"process P { state s { }; init s; }",
         "syntax error, unexpected '}' @1.23-1.24 | invariant expression expected @1.23-1.24",
         "pushTrue() addLocationDecl(s,1)"},
        {"process P { state s; init s; trans ; }",
         "syntax error, unexpected ';', expecting T_ID @1.36-1.37 | edge declaration expected @1.36-1.37",
         "endTemplate()"},
        {"process P { state s; init s; trans s -> s {}, ; }",
         "syntax error, unexpected ';', expecting T_ARROW or T_ID @1.47-1.48 | alternative edge expected @1.47-1.48",
         "addTransitionDecl(s,s) endTemplate()"},
        {"process P { state s; init s; trans s -> s { guard x }; }",
         "syntax error, unexpected '}', expecting ';' or ',' @1.53-1.54 | ';' expected @1.53-1.54",
         "pushIdentifier(x) setGuard() addTransitionDecl(s,s)"},
        {"process P { state s; init s; trans s x -> s {}; }",
         "syntax error, unexpected T_ID, expecting T_ARROW @1.38-1.39 | '->' expected @1.38-1.39",
         "addTransitionDecl(s,s)"},
        {"process P { state s; init s; trans s -> s x {}; }",
         "syntax error, unexpected T_ID, expecting '{' @1.43-1.44 | '{' expected @1.43-1.44",
         "addTransitionDecl(s,s)"},
        {"process P { state s; init s; trans s -> s {}, -> ( {}; }",
         "syntax error, unexpected '(', expecting T_ID @1.50-1.51 | state identifier expected @1.50-1.51",
         "addTransitionDecl(s,_)"},
    };
    // All rows are read as declarations with positions shown. Every row expects a return of 0, so
    // these faults surface only through the collector.
    for (const Recovery& c : cases) {
        Parsed parsed = parseOld(c.text, VEKT::PART_DECLARATIONS, true);
        EXPECT_EQ(parsed.result, 0) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
        // Matching a substring means the listed calls must be adjacent in the joined record, not
        // merely both present. For example, "pushTrue() addLocationDecl(s,1)" requires the
        // pushTrue to come right before the location with the empty invariant. On failure, the
        // whole record is printed.
        EXPECT_NE(parsed.calls.find(c.call), std::string::npos) << c.text << ": " << parsed.calls;
    }
}

} // namespace
