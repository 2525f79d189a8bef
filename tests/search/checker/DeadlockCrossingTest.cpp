#include "tests/search/checker/CheckerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int yes = SATISFIED, no = NOT_SATISFIED;

// One process P of its own template.
std::string network(const std::string& clocks, const std::string& body)
{
    return clocks + "\nprocess P() {\n" + body + "}\nsystem P;\n";
}

// L0 may leave for the dead end L1 while x < 1: L0 is deadlocked from
// x = 1 on, L1 everywhere.
const char* const leavesBeforeOne = "state L0, L1;\ninit L0;\ntrans L0 -> L1 { guard x < 1; };\n";
// A may leave for the dead end B while x < 3 (A deadlocked from x = 3).
const char* const leavesBeforeThree = "state A, B;\ninit A;\ntrans A -> B { guard x < 3; };\n";
// A may leave for the dead end B while x <= 1 (A deadlocked for x > 1).
const char* const leavesByOne = "state A, B;\ninit A;\ntrans A -> B { guard x <= 1; };\n";
// A may leave while x <= 3 (deadlocked for x > 3).
const char* const leavesByThree = "state A, B;\ninit A;\ntrans A -> B { guard x <= 3; };\n";
// A may leave for B only while 2 <= x <= 3; B loops, so it is never
// deadlocked. A is deadlocked for x > 3 and nowhere else.
const char* const leavesBetween = "state A, B;\ninit A;\ntrans A -> B { guard x >= 2 && x <= 3; }, B -> B { };\n";
// One location without edge: deadlocked everywhere, and time diverges.
const char* const stays = "state A;\ninit A;\n";
// Two clocks: S must be left by x = 1, resetting y, so A is entered with
// x - y = d for some d in [0, 1]; A may leave for the dead end B while
// x <= 3, so A is deadlocked where x > 3, that is y > 3 - d.
const char* const resetsY = "state S { x <= 1 }, A, B;\ninit S;\ntrans S -> A { assign y = 0; }, A -> B { guard x <= 3; };\n";

struct Row {
    const char* clocks;
    const char* model;
    const char* property;
    int verdict;
};

// Each row argues its verdict. E[] p needs a run along which p holds at
// every instant, delays included; A<> p is the negation of E[] !p.
const Row rows[] = {
    // L0 is not deadlocked while x < 1 and x > 1 is false up to x = 1:
    // staying in L0 fails at x = 1, and L1 is deadlocked with x < 1.
    {"clock x;", leavesBeforeOne, "E[] ((not deadlock) || x > 1)", no},
    {"clock x;", leavesBeforeOne, "A<> (deadlock && x <= 1)", yes},
    // Leads-to searches the same runs from its left side: from x = 0 every
    // run reaches x = 1 in L0 or the deadlocked L1 before x > 1; L0 at
    // x > 1, deadlocked for ever, never does.
    {"clock x;", leavesBeforeOne, "P.L0 && x == 0 --> (deadlock && x <= 1)", yes},
    {"clock x;", leavesBeforeOne, "P.L0 --> (deadlock && x <= 1)", no},
    // With x >= 1 the two parts of L0 meet at x = 1.
    {"clock x;", leavesBeforeOne, "E[] P.L0 && ((not deadlock) || x >= 1)", yes},
    {"clock x;", leavesBeforeOne, "A<> P.L1 || (deadlock && x < 1)", no},
    // The part x <= 1 of the left conjunction stops at x < 1 by its
    // deadlock term; x = 1 satisfies neither conjunction.
    {"clock x;", leavesBeforeOne, "E[] P.L0 && ((x <= 1 && not deadlock) || x > 1)", no},
    {"clock x;", leavesBeforeOne, "A<> P.L1 || ((x > 1 || deadlock) && x <= 1)", yes},

    // At x = 3 A is deadlocked and x != 3 fails: a single point where p
    // fails; B, deadlocked, delays through x = 3 too.
    {"clock x;", leavesBeforeThree, "E[] x != 3 or not deadlock", no},
    {"clock x;", leavesBeforeThree, "A<> x == 3 && deadlock", yes},
    {"clock x;", leavesBeforeThree, "P.A && x <= 3 --> x == 3 && deadlock", yes},
    // The live part x < 3 meets the deadlocked part x >= 3 of A, which
    // holds for ever.
    {"clock x;", leavesBeforeThree, "E[] P.A && ((not deadlock) || deadlock)", yes},
    {"clock x;", leavesBeforeThree, "E[] P.A && ((not deadlock) || x >= 3)", yes},
    {"clock x;", leavesBeforeThree, "E[] P.A && ((not deadlock) || x > 3)", no},
    {"clock x;", leavesBeforeThree, "A<> P.B || (deadlock && x <= 3)", yes},
    {"clock x;", leavesBeforeThree, "E[] P.A && (deadlock || x < 3)", yes},

    // A's live part x <= 1 meets its deadlocked part x > 1: staying in A is
    // a run, exactly as for E[] P.A.
    {"clock x;", leavesByOne, "E[] P.A", yes},
    {"clock x;", leavesByOne, "E[] P.A and (deadlock or not deadlock)", yes},
    {"clock x;", leavesByOne, "A<> P.B || (deadlock && not deadlock)", no},
    {"clock x;", leavesByOne, "P.A --> P.B || (deadlock && not deadlock)", no},
    // x < 1 and the deadlocked x > 1 leave x = 1 out; x <= 1 does not.
    {"clock x;", leavesByOne, "E[] P.A && (x < 1 || deadlock)", no},
    {"clock x;", leavesByOne, "E[] P.A && (x <= 1 || deadlock)", yes},
    {"clock x;", leavesByOne, "A<> P.B || (x >= 1 && not deadlock)", yes},
    {"clock x;", leavesByThree, "E[] P.A && ((not deadlock) || x > 3)", yes},
    {"clock x;", leavesByThree, "E[] P.A && (deadlock || x < 3)", no},
    // Three conjunctions in a row: x < 2, the deadlocked part below 5,
    // then x >= 5 (x > 5 leaves x = 5 out).
    {"clock x;", leavesByOne, "E[] P.A && (x < 2 || (deadlock && x < 5) || x >= 5)", yes},
    {"clock x;", leavesByOne, "E[] P.A && (x < 2 || (deadlock && x < 5) || x > 5)", no},

    // A's deadlocked part starts at x > 3, not at the border x = 1 of the
    // clock part: the gap [1, 3] is not jumped. B is live, so x < 1 is
    // false wherever B is entered.
    {"clock x;", leavesBetween, "E[] x < 1 || deadlock", no},
    {"clock x;", leavesBetween, "A<> x >= 1 && not deadlock", yes},
    {"clock x;", leavesBetween, "E[] P.A && (x <= 3 || deadlock)", yes},
    {"clock x;", leavesBetween, "E[] P.A && (x < 3 || deadlock)", no},

    // Clock pieces on a location where time diverges: they must cover
    // every instant, meeting at closed and open borders alike.
    {"clock x;", stays, "E[] x <= 2 || x > 2", yes},
    {"clock x;", stays, "E[] x < 2 || x >= 2", yes},
    {"clock x;", stays, "E[] x < 2 || x > 2", no},
    {"clock x;", stays, "A<> x == 2", yes},
    {"clock x;", stays, "E[] x < 2 || x == 2 || x > 2", yes},
    {"clock x;", stays, "E[] x > 2 || x == 2 || x < 2", yes},
    {"clock x;", stays, "E[] x <= 1 || (x >= 1 && x <= 2) || x > 2", yes},
    {"clock x;", stays, "E[] x < 1 || (x > 1 && x <= 2) || x > 2", no},
    {"clock x, y;", stays, "E[] x < 1 || y >= 1", yes},
    {"clock x, y;", stays, "E[] x < 1 || y > 1", no},
    {"clock x, y;", stays, "A<> x >= 1 && y <= 1", yes},
    // The properties whose normal forms have many conjunctions: P.A
    // holds for ever; without it x < 8 ends; x > 8 leaves x = 8 out.
    {"clock x;", stays, "E[] x < 1 || x < 2 || x < 3 || x < 4 || x < 5 || x < 6 || x < 7 || x < 8 || P.A", yes},
    {"clock x;", stays, "E[] x < 1 || x < 2 || x < 3 || x < 4 || x < 5 || x < 6 || x < 7 || x < 8", no},
    {"clock x;", stays, "E[] x < 1 || x < 2 || x < 3 || x < 4 || x < 5 || x < 6 || x < 7 || x < 8 || x > 8", no},
    {"clock x;", stays, "E[] x < 1 || x < 2 || x < 3 || x < 4 || x < 5 || x < 6 || x < 7 || x < 8 || x >= 8", yes},
    {"clock x;", stays, "A<> x >= 1 && x >= 2 && x >= 3 && x >= 4 && x >= 5 && x >= 6 && x >= 7 && x >= 8 && !P.A", no},
    {"clock x;", stays, "E[] (x < 1 or true) and (x < 2 or true) and (x < 3 or true) and (x < 4 or true)", yes},
    {"clock x;", stays, "A<> (x >= 1 && false) || (x >= 2 && false) || (x >= 3 && false) || (x >= 4 && false)", no},
    {"clock x;", stays, "E[] (x < 1 || x >= 1) && (x < 2 || x >= 2) && (x <= 3 || x > 3)", yes},
    {"clock x;", stays, "E[] (x < 1 || x >= 1) && (x < 2 || x > 2) && (x <= 3 || x > 3)", no},

    // Two clocks: with d = x - y on entering A, y <= 2 and the deadlocked
    // part y > 3 - d of A meet only for d = 1 (S left at x = 1); y < 2
    // never meets it. The clock terms x > 3 for deadlock agree.
    {"clock x, y;", resetsY, "E[] P.S || (P.A && (y <= 2 || deadlock))", yes},
    {"clock x, y;", resetsY, "E[] P.S || (P.A && (y < 2 || deadlock))", no},
    {"clock x, y;", resetsY, "E[] P.S || (P.A && (y <= 2 || x > 3))", yes},
    {"clock x, y;", resetsY, "E[] P.S || (P.A && (y < 2 || x > 3))", no},
    {"clock x, y;", resetsY, "A<> P.B || (P.A && y > 2 && not deadlock)", no},
    {"clock x, y;", resetsY, "A<> P.B || (P.A && y >= 2 && not deadlock)", yes},
    // Leaving S before x = 1 gives d < 1: the gap (2, 3 - d] has no
    // deadlock and y > 2.
    {"clock x, y;", resetsY, "E[] P.S || (P.A && x - y < 1 && (y <= 2 || deadlock))", no},
};

TEST(DeadlockCrossing, VerdictsUnderEveryOrderAndRepresentation)
{
    for (const Row& row : rows) {
        ParsedModel model(network(row.clocks, row.model));
        expectVerdictInEverySearch(model, row.property, row.verdict, row.model);
    }
}

} // namespace
