/*
 * Runs parseKPLBuffer, parsePropertyBuffer and their file forms against a RecordingBuilder that
 * logs each builder call as text, then compares that log and the reported errors with expected
 * strings. The part argument picks which grammar fragment the parse starts from, such as a guard,
 * a declaration list or a whole model. Parsed holds the return value, the joined call log and the
 * errors, which describe renders as "message @line.col-line.col" joined by " | ". The cases cover
 * messages, precedence, source spans, declarations, statements, templates, recovery, builder
 * exceptions, stack depth, properties, files and token names.
 */
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Parser.h"
#include "parser/reading/TextParser.h"

#include "tests/parser/reading/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// result is the parse function's return value, calls the builder's joined log, errors the text
// made by describe.
struct Parsed {
    int result;
    std::string calls;
    std::string errors;
};

// Writes a span compactly, e.g. where(1, 3, 1, 4) gives "1.3-1.4"; the last column is one past the
// final character.
std::string where(int firstLine, int firstColumn, int lastLine, int lastColumn)
{
    return std::to_string(firstLine) + "." + std::to_string(firstColumn) + "-"
           + std::to_string(lastLine) + "." + std::to_string(lastColumn);
}

// Only errors are rendered; warnings never reach the expected strings.
std::string describe(const VEKT::ErrorCollector& errors)
{
    std::string text;
    for (const VEKT::error_t& error : errors.getErrors()) {
        text += (text.empty() ? "" : " | ") + error.message + " @"
                + where(error.first_line, error.first_column, error.last_line, error.last_column);
    }
    return text;
}

// A caller-supplied builder keeps its own settings such as failOn or typeNames; otherwise a fresh
// local one is used. newSyntax defaults to true, so every case below runs under the new syntax
// unless it passes false.
Parsed parse(const std::string& text, int part, bool newSyntax = true, RecordingBuilder* builder = nullptr)
{
    RecordingBuilder own;
    RecordingBuilder& used = builder != nullptr ? *builder : own;
    VEKT::ErrorCollector errors;
    int result = VEKT::parseKPLBuffer(text.c_str(), &used, &errors, newSyntax, part);
    return Parsed{result, used.joined(), describe(errors)};
}

// Same as parse but for property text, which has no part or syntax choice.
Parsed parseProperties(const std::string& text)
{
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    int result = VEKT::parsePropertyBuffer(text.c_str(), &builder, &errors);
    return Parsed{result, builder.joined(), describe(errors)};
}

// -1 means the parse stopped on the error; some parts recover and return 0 despite an error, as
// the empty system does. "x $" shows the lexer reporting the unknown character first and the
// parser then meeting T_ERROR. "a'" parses while "a ' b" does not, and an unclosed comment is
// reported but still returns 0.
TEST(Grammar, WorkedSyntaxErrorMessages)
{
    struct Case {
        const char* text;
        int part;
        int result;
        const char* errors;
    };
    const Case cases[] = {
        {"x y", VEKT::PART_GUARD, -1, "syntax error, unexpected T_ID, expecting $end @1.3-1.4"},
        {"", VEKT::PART_SYSTEM, 0,
         "syntax error, unexpected $end, expecting T_CHAN_PRIORITY or T_PROC_PRIORITY or T_SYSTEM @1.1-1.1"
         " | 'system' expected @1.1-1.1"},
        {"system A", VEKT::PART_SYSTEM, -1, "syntax error, unexpected $end, expecting ';' or ',' @1.8-1.9"},
        {"P = T()", VEKT::PART_INSTANTIATIONS, -1, "syntax error, unexpected $end, expecting ';' @1.7-1.8"},
        {"", VEKT::PART_INVARIANT, -1, "syntax error, unexpected $end @1.1-1.1"},
        {"", VEKT::PART_EXPRESSION, -1, "syntax error, unexpected $end @1.1-1.1"},
        {"", VEKT::PART_DECLARATIONS, 0, ""},
        {"x $", VEKT::PART_GUARD, -1, "Unknown symbol @1.3-1.4 | syntax error, unexpected T_ERROR, expecting $end @1.3-1.4"},
        {"a'", VEKT::PART_EXPRESSION, 0, ""},
        {"a ' b", VEKT::PART_EXPRESSION, -1, "syntax error, unexpected T_ID, expecting $end @1.5-1.6"},
        {"x /* open", VEKT::PART_EXPRESSION, 0, "Unclosed comment. @1.9-1.10"},
    };
    // Each case checks the return value and the whole error text.
    for (const Case& c : cases) {
        Parsed parsed = parse(c.text, c.part);
        EXPECT_EQ(parsed.result, c.result) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
    }
}

// Calls come in postfix order, operands before their operator, so the position of each pushBinary
// or pushAssignment shows how the text was grouped. "x = y = 3" nests right to left while "a < b <
// c" groups left to right. "not a = b" builds the assignment before the unary, and "a imply b"
// becomes a unary on a followed by the same binary code that "||" and "or" produce. The nested
// conditional closes the inner one first, and deadlock becomes the identifier _deadlock.
TEST(Grammar, ExpressionsFollowPrecedenceAndAssociativity)
{
    struct Case {
        const char* text;
        const char* calls;
    };
    const Case cases[] = {
        {"a imply b", "pushIdentifier(a) pushUnary(30) pushIdentifier(b) pushBinary(11)"},
        {"not a = b", "pushIdentifier(a) pushIdentifier(b) pushAssignment(40) pushUnary(30)"},
        {"a and b = c", "pushIdentifier(a) pushIdentifier(b) pushIdentifier(c) pushAssignment(40) pushBinary(10)"},
        {"a = b || c", "pushIdentifier(a) pushIdentifier(b) pushIdentifier(c) pushBinary(11) pushAssignment(40)"},
        {"-a[i]", "pushIdentifier(a) pushIdentifier(i) pushSubscript() pushUnary(1)"},
        {"a < b == c", "pushIdentifier(a) pushIdentifier(b) pushBinary(20) pushIdentifier(c) pushBinary(22)"},
        {"a imply b or c",
         "pushIdentifier(a) pushUnary(30) pushIdentifier(b) pushBinary(11) pushIdentifier(c) pushBinary(11)"},
        {"x = y = 3", "pushIdentifier(x) pushIdentifier(y) pushNumber(3) pushAssignment(40) pushAssignment(40)"},
        {"x = y += 3", "pushIdentifier(x) pushIdentifier(y) pushNumber(3) pushAssignment(41) pushAssignment(40)"},
        {"a < b < c", "pushIdentifier(a) pushIdentifier(b) pushBinary(20) pushIdentifier(c) pushBinary(20)"},
        {"a + b * c - d", "pushIdentifier(a) pushIdentifier(b) pushIdentifier(c) pushBinary(2) pushBinary(0) "
                          "pushIdentifier(d) pushBinary(1)"},
        {"a ? b : c ? d : e", "pushIdentifier(a) pushIdentifier(b) pushIdentifier(c) pushIdentifier(d) "
                              "pushIdentifier(e) pushConditional() pushConditional()"},
        {"a || b && c | d ^ e & f", "pushIdentifier(a) pushIdentifier(b) pushIdentifier(c) pushIdentifier(d) "
                                    "pushIdentifier(e) pushIdentifier(f) pushBinary(5) pushBinary(7) "
                                    "pushBinary(6) pushBinary(10) pushBinary(11)"},
        {"a << 1 <? b >> 2", "pushIdentifier(a) pushNumber(1) pushBinary(8) pushIdentifier(b) pushNumber(2) "
                             "pushBinary(9) pushBinary(12)"},
        {"-x++ + !--y", "pushIdentifier(x) pushPostIncrement() pushUnary(1) pushIdentifier(y) "
                        "pushPreDecrement() pushUnary(30) pushBinary(0)"},
        {"s.f[2]' >= +1", "pushIdentifier(s) pushFieldAccess(f) pushNumber(2) pushSubscript() pushUnary(14) "
                          "pushNumber(1) pushUnary(0) pushBinary(24)"},
        {"f() + g(1, x > 2) != true", "beginCall(f) endCall(0) beginCall(g) pushNumber(1) addArgument(0) "
                                      "pushIdentifier(x) pushNumber(2) pushBinary(25) addArgument(1) endCall(2) "
                                      "pushBinary(0) pushTrue() pushBinary(23)"},
        {"(a %= 2) <= false", "pushIdentifier(a) pushNumber(2) pushAssignment(44) pushFalse() pushBinary(21)"},
        {"deadlock", "pushIdentifier(_deadlock)"},
    };
    // Every expression must parse without any error.
    for (const Case& c : cases) {
        Parsed parsed = parse(c.text, VEKT::PART_EXPRESSION);
        EXPECT_EQ(parsed.calls, c.calls) << c.text;
        EXPECT_EQ(parsed.errors, "") << c.text;
    }
}

// builder.positions[i] is the span in force at the i-th call. In "const int[0,3] x = 1," the type
// call covers columns 1 to 14, end 15, prefix included. addVariableDecl(x) covers "x = 1" at
// columns 16 to 20, y covers "y[2]" at 2.3 to 2.6, and endVariableDecl covers the whole
// declaration up to the ';' at 2.7.
TEST(Grammar, BuilderCallsCarryTheSpanOfTheirRule)
{
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    VEKT::parseKPLBuffer("const int[0,3] x = 1,\n  y[2];", &builder, &errors, true, VEKT::PART_DECLARATIONS);
    ASSERT_EQ(builder.joined(), "pushNumber(0) pushNumber(3) pushNamedType(1,int,2) pushNumber(1) "
                                "addVariableDecl(x,0,1) pushNumber(2) addVariableDecl(y,1,0) endVariableDecl()");
    // Index 2 is pushNamedType, 4 and 6 are the two addVariableDecl calls, 7 is endVariableDecl.
    auto at = [&](size_t i) {
        const VEKT::position_t& p = builder.positions[i];
        return where(p.first_line, p.first_column, p.last_line, p.last_column);
    };
    EXPECT_EQ(at(2), "1.1-1.15");  // the prefix is part of the type
    EXPECT_EQ(at(4), "1.16-1.21");
    EXPECT_EQ(at(6), "2.3-2.7");
    EXPECT_EQ(at(7), "1.1-2.8");

    // Leading blanks are not part of the span: "int" in "  int x;" starts at column 3 and ends
    // before column 6.
    RecordingBuilder plain;
    VEKT::parseKPLBuffer("  int x;", &plain, &errors, true, VEKT::PART_DECLARATIONS);
    EXPECT_EQ(where(plain.positions[0].first_line, plain.positions[0].first_column,
                    plain.positions[0].last_line, plain.positions[0].last_column),
              "1.3-1.6");
    EXPECT_FALSE(errors.hasErrors());
}

// The second and third numbers of addVariableDecl are the array dimension count and whether an
// initialiser follows: y[2] gives 1,0 and x = 1 gives 0,1. In the record initialiser a named field
// calls nameFieldInitialiser(a) and unnamed ones call it empty, each list closing with
// makeListInitialiser and its element count. The channel prefixes combine: urgent alone gives 2,
// broadcast alone 4, both 6.
TEST(Grammar, DeclarationsTypesAndFunctions)
{
    Parsed parsed = parse(
        "typedef struct { int a, b[2]; bool c; } S, T[3];\n"
        "S s = { a: 1, b: {2, 3}, true };\n"
        "urgent broadcast chan c; meta int m; broadcast chan d; urgent chan e;\n"
        "void f(int &r, int v[2]) { int i; ; r = v[0]; return; }\n"
        "before_update { x = 1 } after_update { y = 2, z = 3 }",
        VEKT::PART_DECLARATIONS, true, [] {
            // The builder is static because the lambda returns its address; registering "S" in
            // typeNames is what lets "S s = ..." read S as a type.
            static RecordingBuilder b;
            b.typeNames.insert("S");
            return &b;
        }());
    EXPECT_EQ(parsed.errors, "");
    EXPECT_EQ(parsed.result, 0);
    // Function parameters are built before beginFunctionDecl(f,2), which carries their count; the
    // reference parameter r has 1 as its first flag. The update blocks end with setBeforeUpdate
    // and setAfterUpdate, and two assignments are joined by pushComma.
    EXPECT_EQ(parsed.calls,
              "pushNamedType(0,int,0) addRecordField(a,0) pushNumber(2) addRecordField(b,1) endRecordField() "
              "pushNamedType(0,bool,0) addRecordField(c,0) endRecordField() pushRecordType(0,3) "
              "defineTypeName(S,0) pushNumber(3) defineTypeName(T,1) endTypeDefinition() "
              "pushNamedType(0,S,0) pushNumber(1) nameFieldInitialiser(a) pushNumber(2) nameFieldInitialiser() "
              "pushNumber(3) nameFieldInitialiser() makeListInitialiser(2) nameFieldInitialiser(b) pushTrue() "
              "nameFieldInitialiser() makeListInitialiser(3) addVariableDecl(s,0,1) endVariableDecl() "
              "pushNamedType(6,chan,0) addVariableDecl(c,0,0) endVariableDecl() "
              "pushNamedType(8,int,0) addVariableDecl(m,0,0) endVariableDecl() "
              "pushNamedType(4,chan,0) addVariableDecl(d,0,0) endVariableDecl() "
              "pushNamedType(2,chan,0) addVariableDecl(e,0,0) endVariableDecl() "
              "pushNamedType(0,void,0) pushNamedType(0,int,0) addParameterDecl(r,1,0) endParameterDecl() "
              "pushNamedType(0,int,0) pushNumber(2) addParameterDecl(v,0,1) endParameterDecl() "
              "beginFunctionDecl(f,2) pushNamedType(0,int,0) addVariableDecl(i,0,0) endVariableDecl() "
              "addEmptyStatement() pushIdentifier(r) pushIdentifier(v) pushNumber(0) pushSubscript() "
              "pushAssignment(40) addExpressionStatement() addReturn(0) endFunctionDecl() "
              "pushIdentifier(x) pushNumber(1) pushAssignment(40) setBeforeUpdate() "
              "pushIdentifier(y) pushNumber(2) pushAssignment(40) pushIdentifier(z) pushNumber(3) "
              "pushAssignment(40) pushComma() setAfterUpdate()");
}

// The for header pushes its three expressions before the body. closeIf takes 1 when an else branch
// exists, and the dangling else binds to the inner if, so the inner if closes with 1 and the outer
// with 0. openWhile comes before its condition, the switch value is pushed before openSwitch, and
// addReturn takes 1 only when a value is returned.
TEST(Grammar, Statements)
{
    Parsed parsed = parse(
        "int f() {\n"
        "  for (i = 0, j = 0; i < 2; i++) { if (i) break; else continue; }\n"
        "  while (i) i--;\n"
        "  do i++; while (i < 3);\n"
        "  if (a) if (b) x; else y;\n"
        "  switch (i) { case 1: return; default: return i; }\n"
        "}",
        VEKT::PART_DECLARATIONS);
    EXPECT_EQ(parsed.errors, "");
    EXPECT_EQ(parsed.calls,
              "pushNamedType(0,int,0) beginFunctionDecl(f,0) "
              "openFor() pushIdentifier(i) pushNumber(0) pushAssignment(40) pushIdentifier(j) pushNumber(0) "
              "pushAssignment(40) pushComma() pushIdentifier(i) pushNumber(2) pushBinary(20) pushIdentifier(i) "
              "pushPostIncrement() openBlock() openIf() pushIdentifier(i) addBreak() elseBranch() addContinue() "
              "closeIf(1) closeBlock() closeFor() "
              "openWhile() pushIdentifier(i) pushIdentifier(i) pushPostDecrement() addExpressionStatement() "
              "closeWhile() "
              "openDoWhile() pushIdentifier(i) pushPostIncrement() addExpressionStatement() pushIdentifier(i) "
              "pushNumber(3) pushBinary(20) closeDoWhile() "
              "openIf() pushIdentifier(a) openIf() pushIdentifier(b) pushIdentifier(x) addExpressionStatement() "
              "elseBranch() pushIdentifier(y) addExpressionStatement() closeIf(1) closeIf(0) "
              "pushIdentifier(i) openSwitch() pushNumber(1) openCase() addReturn(0) closeCase() openDefault() "
              "pushIdentifier(i) addReturn(1) closeDefault() closeSwitch() endFunctionDecl()");
}

// Template parameters are built before beginTemplate(P,1), and an invariant is pushed before
// addLocationDecl(s,1). The edge "-> u" reuses the previous source, giving addTransitionDecl(s,u).
// "c!" gives setSync(1) and "d?" gives setSync(0), while in chan_priority "<" and "==" give
// addPriorityLower and addPrioritySame. Only PART_MODEL ends the log with finishModel().
TEST(Grammar, TemplatesInstantiationsAndSystem)
{
    Parsed parsed = parse(
        "clock x;\n"
        "process P(int a) {\n"
        "  state s { x < 2 }, t, u;\n"
        "  commit t; urgent u;\n"
        "  init s;\n"
        "  trans s -> t { guard x > 1; sync c!; assign x = 0; }, -> u {}, t -> s { sync d?; };\n"
        "}\n"
        "Q = P(1);\n"
        "chan_priority c < d == e;\n"
        "proc_priority Q;\n"
        "system Q, R;\n"
        "progress { a : b; c; }",
        VEKT::PART_MODEL);
    EXPECT_EQ(parsed.errors, "");
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.calls,
              "pushNamedType(0,clock,0) addVariableDecl(x,0,0) endVariableDecl() "
              "pushNamedType(0,int,0) addParameterDecl(a,0,0) endParameterDecl() beginTemplate(P,1) "
              "pushIdentifier(x) pushNumber(2) pushBinary(20) addLocationDecl(s,1) addLocationDecl(t,0) "
              "addLocationDecl(u,0) markCommitted(t) markUrgent(u) setInitialLocation(s) "
              "pushIdentifier(x) pushNumber(1) pushBinary(25) setGuard() pushIdentifier(c) setSync(1) "
              "pushIdentifier(x) pushNumber(0) pushAssignment(40) setAssignment() addTransitionDecl(s,t) "
              "addTransitionDecl(s,u) pushIdentifier(d) setSync(0) addTransitionDecl(t,s) endTemplate() "
              "beginInstance(Q,P) pushNumber(1) addArgument(0) endInstance(Q,P,1) "
              "beginPriorityOrder(c) addPriorityLower(d) addPrioritySame(e) beginPriorityOrder(Q) "
              "addSystemProcess(Q) addSystemProcess(R) "
              "pushIdentifier(a) pushIdentifier(b) addProgressDecl(1) pushIdentifier(c) addProgressDecl(0) "
              "finishModel()");
}

// Guards, syncs and assignments end with a set call, invariants with none. PART_PARAMETERS returns
// the parameter count, 2 here.
TEST(Grammar, FragmentsOfTheXmlDocument)
{
    EXPECT_EQ(parse("x > 1", VEKT::PART_GUARD).calls, "pushIdentifier(x) pushNumber(1) pushBinary(25) setGuard()");
    EXPECT_EQ(parse("c[i]!", VEKT::PART_SYNCHRONISATION).calls,
              "pushIdentifier(c) pushIdentifier(i) pushSubscript() setSync(1)");
    EXPECT_EQ(parse("x = 0, y++", VEKT::PART_ASSIGNMENT).calls,
              "pushIdentifier(x) pushNumber(0) pushAssignment(40) pushIdentifier(y) pushPostIncrement() "
              "pushComma() setAssignment()");
    EXPECT_EQ(parse("x <= 3", VEKT::PART_INVARIANT).calls, "pushIdentifier(x) pushNumber(3) pushBinary(21)");
    Parsed parameters = parse("int a, bool &b", VEKT::PART_PARAMETERS);
    EXPECT_EQ(parameters.result, 2);
    EXPECT_EQ(parameters.calls, "pushNamedType(0,int,0) addParameterDecl(a,0,0) endParameterDecl() "
                                "pushNamedType(0,bool,0) addParameterDecl(b,1,0) endParameterDecl()");
    EXPECT_EQ(parse("int y; void g() {}", VEKT::PART_LOCAL_DECLARATIONS).calls,
              "pushNamedType(0,int,0) addVariableDecl(y,0,0) endVariableDecl() pushNamedType(0,void,0) "
              "beginFunctionDecl(g,0) endFunctionDecl()");
    // A part outside the table leaves no start token: nothing is accepted.
    EXPECT_EQ(parse("x", 12).result, -1);
}

// A mistake yields the parser's own message and usually a second, specific one at the same span;
// parsing then goes on to later declarations. In "int x y" the first declaration never gets
// endVariableDecl, yet "int z" is built. A template without "()" gets only the specific message,
// and "A P();" builds nothing.
TEST(Grammar, RecoveryReportsOnceAndGoesOn)
{
    struct Case {
        const char* text;
        int part;
        const char* calls;
        const char* errors;
    };
    // In "f(1, )" the missing argument still gets addArgument(1) and endCall(2), keeping the count
    // at two.
    const Case cases[] = {
        {"int x y; int z;", VEKT::PART_DECLARATIONS,
         "pushNamedType(0,int,0) addVariableDecl(x,0,0) pushNamedType(0,int,0) addVariableDecl(z,0,0) "
         "endVariableDecl()",
         "syntax error, unexpected T_ID, expecting ';' or ',' @1.7-1.8"},
        {"process P { state s; init s; }", VEKT::PART_DECLARATIONS,
         "beginTemplate(P,0) addLocationDecl(s,0) setInitialLocation(s) endTemplate()",
         "'(' expected @1.11-1.12"},
        {"process P() { state s, t; init s; trans s -> t {}, -> s {}; }", VEKT::PART_DECLARATIONS,
         "beginTemplate(P,0) addLocationDecl(s,0) addLocationDecl(t,0) setInitialLocation(s) "
         "addTransitionDecl(s,t) addTransitionDecl(s,s) endTemplate()",
         ""},
        {"A = P(1 2); B = P();", VEKT::PART_INSTANTIATIONS,
         "beginInstance(A,P) pushNumber(1) addArgument(0) beginInstance(B,P) endInstance(B,P,0)",
         "syntax error, unexpected T_NAT, expecting ')' or ',' @1.9-1.10 | argument expression list expected @1.9-1.10"},
        {"A P();", VEKT::PART_INSTANTIATIONS, "",
         "syntax error, unexpected T_ID, expecting T_ASSIGNMENT @1.3-1.4 | '=' expected @1.3-1.4"},
        {"system A, ;", VEKT::PART_SYSTEM, "addSystemProcess(A)",
         "syntax error, unexpected ';', expecting T_ID @1.11-1.12 | one more process identifier expected @1.11-1.12"},
        {"f(1, ) + a[]", VEKT::PART_EXPRESSION,
         "beginCall(f) pushNumber(1) addArgument(0) addArgument(1) endCall(2) pushIdentifier(a) pushFalse() "
         "pushBinary(0)",
         "syntax error, unexpected ')' @1.6-1.7 | one more argument expression expected @1.6-1.7 | "
         "syntax error, unexpected ']' @1.12-1.13 | expression expected @1.12-1.13"},
        {"(+) * 2", VEKT::PART_EXPRESSION, "pushFalse() pushNumber(2) pushBinary(2)",
         "syntax error, unexpected ')' @1.3-1.4 | expression expected @1.3-1.4"},
        {"c", VEKT::PART_SYNCHRONISATION, "pushIdentifier(c) setSync(0)",
         "syntax error, unexpected $end @1.1-1.2 | '!' or '?' expected @1.1-1.2"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.text, c.part);
        EXPECT_EQ(parsed.calls, c.calls) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
    }
}

// The wrapper "process P() { " is 14 characters, so body column c is reported at 14 + c: t in
// "state s t;" is body column 9, giving 1.23-1.24. Every case must still return 0 and reach
// endTemplate(). For "guard x y" and the continuation edge, the specific report's span differs
// from the parser's, landing on a later token.
TEST(Grammar, RecoveryInsideTemplates)
{
    // Each body sits in "process P() { ... }"; column 15 is its first column.
    struct Case {
        const char* body;
        const char* errors;
    };
    const Case cases[] = {
        {"state s t; init s;", "syntax error, unexpected T_ID, expecting ';' or ',' @1.23-1.24 | "
                               "';' expected @1.23-1.24"},
        {"state s, ; init s;", "syntax error, unexpected ';', expecting T_ID @1.24-1.25 | "
                               "one more state declaration expected @1.24-1.25"},
        {"state s { }; init s;", "syntax error, unexpected '}' @1.25-1.26 | invariant expression expected @1.25-1.26"},
        {"state s, t; init s; trans s t {};", "syntax error, unexpected T_ID, expecting T_ARROW @1.43-1.44 | "
                                              "'->' expected @1.43-1.44"},
        {"state s, t; init s; trans s -> t { guard ; };", "syntax error, unexpected ';' @1.56-1.57 | "
                                                          "guard expression expected @1.56-1.57"},
        {"state s, t; init s; trans s -> t { guard x y; };", "syntax error, unexpected T_ID @1.58-1.59 | "
                                                             "';' expected @1.59-1.60"},
        {"state s, t; init s; trans s -> t { sync ; };", "syntax error, unexpected ';' @1.55-1.56 | "
                                                         "synchronization expression expected @1.55-1.56"},
        {"state s, t; init s; trans s -> t { assign ; };", "syntax error, unexpected ';' @1.57-1.58 | "
                                                           "assignment expression expected @1.57-1.58"},
        {"state s, t; init s; trans s -> t {}, -> {};", "syntax error, unexpected '{', expecting T_ID @1.55-1.56 | "
                                                        "state identifier expected @1.56-1.57"},
        {"state s; commit ; init s;", "syntax error, unexpected ';', expecting T_ID @1.31-1.32 | "
                                      "state identifier expected @1.31-1.32"},
        {"state s; urgent s, ; init s;", "syntax error, unexpected ';', expecting T_ID @1.34-1.35 | "
                                         "one more state identifier expected @1.34-1.35"},
        {"state s; init s; trans ;", "syntax error, unexpected ';', expecting T_ID @1.38-1.39 | "
                                     "';' expected @1.38-1.39"},
        {"state s; init s; trans s -> s x };", "syntax error, unexpected T_ID, expecting '{' @1.45-1.46 | "
                                               "'{' expected @1.45-1.46"},
        // A continuation edge reports at the token that ends its recovery.
        {"state s; init s; trans s -> s {}, -> s { x };", "syntax error, unexpected T_ID, expecting '}' @1.56-1.57 | "
                                                          "'}' expected @1.58-1.59"},
    };
    // Each case checks that recovery stays within the template and the template still closes.
    for (const Case& c : cases) {
        Parsed parsed = parse(std::string("process P() { ") + c.body + " }", VEKT::PART_DECLARATIONS);
        EXPECT_EQ(parsed.result, 0) << c.body;
        EXPECT_EQ(parsed.errors, c.errors) << c.body;
        EXPECT_NE(parsed.calls.find("endTemplate()"), std::string::npos) << c.body;
    }
}

// "int a[]" still declares one dimension with pushNumber(1), and "struct { }" still builds a
// record type with no fields. "void f(int )" drops the unnamed parameter yet beginFunctionDecl
// still counts 1.
TEST(Grammar, RecoveryInDeclarationsAndFunctions)
{
    struct Case {
        const char* text;
        const char* calls;
        const char* errors;
    };
    const Case cases[] = {
        {"int a[];", "pushNamedType(0,int,0) pushNumber(1) addVariableDecl(a,1,0) endVariableDecl()",
         "syntax error, unexpected ']' @1.7-1.8 | constant expression expected @1.7-1.8"},
        {"struct { } s;", "pushRecordType(0,0) addVariableDecl(s,0,0) endVariableDecl()",
         "syntax error, unexpected '}' @1.10-1.11 | member declarations expected @1.10-1.11"},
        {"typedef int T, ;", "pushNamedType(0,int,0) defineTypeName(T,0) endTypeDefinition()",
         "syntax error, unexpected ';', expecting T_ID or T_TYPENAME @1.16-1.17 | "
         "one more type identifier expected @1.16-1.17"},
        // A broken statement is dropped without a report of its own.
        {"void f() { i = ; x; }",
         "pushNamedType(0,void,0) beginFunctionDecl(f,0) pushIdentifier(i) pushIdentifier(x) "
         "addExpressionStatement() endFunctionDecl()",
         "syntax error, unexpected ';' @1.16-1.17"},
        {"void f() { if (x) ; else }",
         "pushNamedType(0,void,0) beginFunctionDecl(f,0) openIf() pushIdentifier(x) addEmptyStatement() "
         "elseBranch() closeIf(1) endFunctionDecl()",
         "syntax error, unexpected '}' @1.26-1.27 | ';' expected @1.26-1.27"},
        {"void f(int ) {}",
         "pushNamedType(0,void,0) pushNamedType(0,int,0) beginFunctionDecl(f,1) endFunctionDecl()",
         "syntax error, unexpected ')', expecting T_ID or '&' @1.12-1.13 | parameter identifier expected @1.12-1.13"},
    };
    // All of these recover fully, so each result is 0.
    for (const Case& c : cases) {
        Parsed parsed = parse(c.text, VEKT::PART_DECLARATIONS);
        EXPECT_EQ(parsed.result, 0) << c.text;
        EXPECT_EQ(parsed.calls, c.calls) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
    }
}

// When the builder throws for the call named in failOn, the parse reports "refused by the builder"
// at that call's span, here b at 1.5-1.6. It then keeps building, so the remaining calls still
// appear and the result is 0. The refused addProperty is logged before it throws, and the next
// property line is still parsed.
TEST(Grammar, BuilderTypeExceptionsBecomeErrorsAtTheCallsPosition)
{
    RecordingBuilder builder;
    builder.failOn = "pushIdentifier(b)";
    Parsed parsed = parse("a + b + c", VEKT::PART_EXPRESSION, true, &builder);
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.errors, "refused by the builder @1.5-1.6");
    EXPECT_EQ(parsed.calls, "pushIdentifier(a) pushIdentifier(b) pushBinary(0) pushIdentifier(c) pushBinary(0)");

    RecordingBuilder refusing;
    refusing.failOn = "addProperty(60,1)";
    VEKT::ErrorCollector errors;
    EXPECT_EQ(VEKT::parsePropertyBuffer("E<> a\nA[] b", &refusing, &errors), 0);
    EXPECT_EQ(refusing.joined(), "pushIdentifier(a) addProperty(60,1) pushIdentifier(b) addProperty(63,2)");
    ASSERT_EQ(errors.getErrors().size(), 1u);
    EXPECT_EQ(errors.getErrors()[0].message, "refused by the builder");
}

// Three hundred nested parentheses exceed the parser stack, so the parse stops with -1 and one
// overflow message; ninety still fit.
TEST(Grammar, DeepNestingOverflowsTheStack)
{
    Parsed parsed = parse(std::string(300, '(') + "x" + std::string(300, ')'), VEKT::PART_EXPRESSION);
    EXPECT_EQ(parsed.result, -1);
    EXPECT_EQ(parsed.errors, "parser stack overflow @1.198-1.199");
    // Nesting within the stack is fine.
    Parsed shallow = parse(std::string(90, '(') + "x" + std::string(90, ')'), VEKT::PART_EXPRESSION);
    EXPECT_EQ(shallow.result, 0);
    EXPECT_EQ(shallow.errors, "");
}

// addProperty's second number is the line of the property, so a blank line moves "A[] b" to 3.
// "\r\n" ends a line like "\n" and quit gives addQuit(). A syntax error stops at that line with
// -1, so "E<> d" is never built.
TEST(Grammar, PropertiesOnePerLine)
{
    struct Case {
        const char* text;
        int result;
        const char* calls;
        const char* errors;
    };
    const Case cases[] = {
        {"E<> a\n\nA[] b", 0, "pushIdentifier(a) addProperty(60,1) pushIdentifier(b) addProperty(63,3)", ""},
        {"E[] deadlock\r\nA<> x > 1\nquit", 0,
         "pushDeadlock() addProperty(61,1) pushIdentifier(x) pushNumber(1) pushBinary(25) addProperty(62,2) "
         "addQuit()", ""},
        {"a --> b and c\n", 0,
         "pushIdentifier(a) pushIdentifier(b) pushIdentifier(c) pushBinary(10) addProperty(64,1)", ""},
        {"", 0, "", ""},
        {"E<> a\nA[] b c\nE<> d", -1, "pushIdentifier(a) addProperty(60,1) pushIdentifier(b) addProperty(63,2)",
         "syntax error, unexpected T_ID, expecting $end @2.7-2.8"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parseProperties(c.text);
        EXPECT_EQ(parsed.result, c.result) << c.text;
        EXPECT_EQ(parsed.calls, c.calls) << c.text;
        EXPECT_EQ(parsed.errors, c.errors) << c.text;
    }
}

// An exception that is not reported as a builder refusal leaves both parse functions and is
// recorded nowhere. The next parse must begin from its own start token and set the builder's
// collector to its own collector.
TEST(Grammar, AnEscapingExceptionLeavesTheParserIdle)
{
    struct Throwing : RecordingBuilder {
        void pushIdentifier(const char*) override { throw std::runtime_error("builder failed"); }
    };
    Throwing failing;
    VEKT::ErrorCollector first;
    EXPECT_THROW(VEKT::parseKPLBuffer("a + /* c */ b", &failing, &first, true, VEKT::PART_EXPRESSION),
                 std::runtime_error);
    EXPECT_THROW(VEKT::parsePropertyBuffer("E<> a", &failing, &first), std::runtime_error);

    // The next parse starts from its own start token and reports only to its
    // own collector.
    RecordingBuilder builder;
    VEKT::ErrorCollector second;
    EXPECT_EQ(VEKT::parseKPLBuffer("x", &builder, &second, true, VEKT::PART_GUARD), 0);
    EXPECT_EQ(builder.joined(), "pushIdentifier(x) setGuard()");
    EXPECT_FALSE(first.hasErrors());
    EXPECT_FALSE(second.hasErrors());
    EXPECT_EQ(builder.collector, &second);
}

// The thrown message is formatted once into "a %n %s"; recording it as data keeps "%n" and "%s"
// from being formatted a second time.
TEST(Grammar, ModelTextAsErrorArgumentNeverAsFormat)
{
    RecordingBuilder builder;
    builder.failOn = "pushIdentifier(a)";
    struct Formatting : RecordingBuilder {
        void pushIdentifier(const char* name) override { throw VEKT::TypeException("%s %%n %%s", name); }
    } formatting;
    VEKT::ErrorCollector errors;
    VEKT::parseKPLBuffer("a", &formatting, &errors, true, VEKT::PART_EXPRESSION);
    ASSERT_EQ(errors.getErrors().size(), 1u);
    EXPECT_EQ(errors.getErrors()[0].message, "a %n %s");
}

// parseKPLFile reads from where the stream stands: seeking to 8 skips "garbage " and leaves a
// whole model ending in finishModel(). The query file must be rewound because fputs leaves the
// position at its end.
TEST(Grammar, FilesAreReadFromTheirCurrentPosition)
{
    FILE* model = std::tmpfile();
    ASSERT_NE(model, nullptr);
    std::fputs("garbage int x; system P;", model);
    std::fseek(model, 8, SEEK_SET);
    RecordingBuilder builder;
    VEKT::ErrorCollector errors;
    EXPECT_EQ(VEKT::parseKPLFile(model, &builder, &errors, true), 0);
    EXPECT_EQ(builder.joined(), "pushNamedType(0,int,0) addVariableDecl(x,0,0) endVariableDecl() "
                                "addSystemProcess(P) finishModel()");
    std::fclose(model);

    FILE* queries = std::tmpfile();
    ASSERT_NE(queries, nullptr);
    std::fputs("E<> x\nA[] y", queries);
    std::rewind(queries);
    RecordingBuilder properties;
    EXPECT_EQ(VEKT::parsePropertyFile(queries, &properties, &errors), 0);
    EXPECT_EQ(properties.joined(), "pushIdentifier(x) addProperty(60,1) pushIdentifier(y) addProperty(63,2)");
    std::fclose(queries);
    EXPECT_FALSE(errors.hasErrors());
}

// Character tokens are printed in single quotes with only control characters escaped, so '\''
// prints as three quotes; a number beyond the table gives "$undefined".
TEST(Grammar, TokenNames)
{
    EXPECT_STREQ(VEKT::tokenName(0), "$end");
    EXPECT_STREQ(VEKT::tokenName('\n'), "'\\n'");
    EXPECT_STREQ(VEKT::tokenName('\''), "'''");
    EXPECT_STREQ(VEKT::tokenName(1000000), "$undefined");
}

} // namespace
