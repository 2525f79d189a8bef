// Verdicts worked out by hand from the semantics, per class of fault: a
// valuation is deadlocked when no edge can be taken from it now or after
// any delay its invariants allow; E[] asks for a maximal run (infinitely
// many edges, a delay for ever, or an end in a deadlocked valuation after
// all the delay the invariants allow) along which the formula holds at
// every point. Each row holds under every search order, both exact
// representations and every order of the edges.
#include "tests/search/checker/CheckerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int yes = SATISFIED, no = NOT_SATISFIED;

// One process T; its edges are written in the order given.
struct Network {
    const char* clocks;
    const char* states;
    std::vector<std::string> edges;

    std::string text(const std::vector<size_t>& order) const
    {
        std::string text = std::string(clocks) + "\nprocess T() {\n" + states + "\n";
        if (!order.empty()) {
            text += "trans ";
            for (size_t k = 0; k < order.size(); ++k)
                text += (k ? ",\n      " : "") + edges[order[k]];
            text += ";\n";
        }
        return text + "}\nsystem T;\n";
    }
};

struct Row {
    const Network* network;
    const char* property;
    int verdict;
};

// Every order of the edges.
std::vector<std::vector<size_t>> edgeOrders(size_t count)
{
    std::vector<size_t> order(count);
    for (size_t k = 0; k < count; ++k)
        order[k] = k;
    std::vector<std::vector<size_t>> all;
    do
        all.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    return all;
}

void expectVerdicts(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        for (const std::vector<size_t>& order : edgeOrders(row.network->edges.size())) {
            const std::string text = row.network->text(order);
            ParsedModel model(text);
            expectVerdictInEverySearch(model, row.property, row.verdict, text);
        }
}

// A -> B resets x; B needs x >= 1 while y <= 1 holds since the start. Left
// at time t > 0, A leaves B with y - x = t: x cannot reach 1 before y
// does, so B deadlocks there.
const Network resetBehind{"clock x, y;", "state A { y <= 1 }, B { y <= 1 }, C;\ninit A;",
                          {"A -> B { assign x := 0; }", "B -> C { guard x >= 1; assign y := 0; }", "C -> C { }"}};
// Without the reset x and y stay equal: B always leaves at x = y = 1.
const Network noResetBehind{"clock x, y;", "state A { y <= 1 }, B { y <= 1 }, C;\ninit A;",
                            {"A -> B { }", "B -> C { guard x >= 1; assign x := 0; }", "C -> C { }"}};
// A may loop once (n == 0), resetting y; A -> B needs x >= 2 while y <= 1.
// Looping at x < 1 leaves x < 2 when y reaches 1: A then deadlocks.
const Network loopOnce{"clock x, y;\nint[0, 3] n;", "state A { y <= 1 }, B;\ninit A;",
                       {"A -> A { guard n == 0; assign y := 0, n := n + 1; }",
                        "A -> B { guard x >= 2; assign x := 0, y := 0; }"}};

TEST(VerdictClassesTest, PreImagesOfResetsIntoAnInvariantsClock)
{
    expectVerdicts({
        {&resetBehind, "E<> deadlock", yes},
        {&resetBehind, "A[] not deadlock", no},
        {&resetBehind, "E<> T.B && deadlock && y > x", yes},
        {&resetBehind, "E<> T.B && deadlock && y <= x", no},
        {&resetBehind, "A<> T.C", no},
        // The run that deadlocks in B never reaches C.
        {&resetBehind, "E[] not T.C", yes},
        {&resetBehind, "T.A --> T.C", no},
        {&noResetBehind, "E<> deadlock", no},
        {&noResetBehind, "A[] not deadlock", yes},
        {&noResetBehind, "A<> T.C", yes},
        {&noResetBehind, "E[] not T.C", no},
        {&loopOnce, "E[] T.A", yes},
        {&loopOnce, "A<> T.B", no},
        {&loopOnce, "E<> T.A && n == 1 && deadlock", yes},
        // Looping exactly at x = y = 1 leads on to B.
        {&loopOnce, "E<> T.B", yes},
        {&loopOnce, "T.A --> T.B", no},
    });
}

// A -> B and A -> B guarded x <= 0 lead to the same first zone of B; the
// loop A -> B -> A at x in (2, 3] needs the unguarded edge, and x is never
// reset (the run is zeno).
const Network twoWaysIn{"clock x;", "state A, B { x <= 3 };\ninit A;",
                        {"B -> A { guard x > 2; }", "A -> B { }", "A -> B { guard x <= 0; }"}};
// Only the guarded way: back in A at x > 2, time runs past 3.
const Network oneWayIn{"clock x;", "state A, B { x <= 3 };\ninit A;",
                       {"B -> A { guard x > 2; }", "A -> B { guard x <= 0; }"}};
// The same with the loop through a third location.
const Network twoWaysRound{"clock x;", "state A, B { x <= 4 }, C;\ninit A;",
                           {"A -> B { guard x <= 1; }", "A -> B { }", "B -> C { guard x >= 3; }", "C -> A { }"}};

TEST(VerdictClassesTest, LivenessDoesNotDependOnTheOrderOfEdges)
{
    expectVerdicts({
        {&twoWaysIn, "E[] x <= 3", yes},
        {&twoWaysIn, "A<> x > 3", no},
        {&twoWaysIn, "T.A --> x > 3", no},
        {&oneWayIn, "E[] x <= 3", no},
        {&oneWayIn, "A<> x > 3", yes},
        {&twoWaysRound, "E[] x <= 4", yes},
        {&twoWaysRound, "A<> x > 4", no},
        {&twoWaysRound, "E[] x <= 4 && not deadlock", yes},
    });
}

// L0 loops while x <= 3 without a reset: it deadlocks once x > 3.
const Network loopsWhileSmall{"clock x;", "state L0;\ninit L0;", {"L0 -> L0 { guard x <= 3; }"}};
// A may leave for the dead end B while x <= 1; A deadlocks once x > 1.
const Network leavesEarly{"clock x;", "state A, B;\ninit A;", {"A -> B { guard x <= 1; }"}};

TEST(VerdictClassesTest, DeadlockInEveryPosition)
{
    expectVerdicts({
        // The left side of leads-to holds exactly where it says.
        {&loopsWhileSmall, "(x > 2 && deadlock) --> x > 2", yes},
        {&loopsWhileSmall, "(deadlock && T.L0) --> x > 3", yes},
        {&loopsWhileSmall, "deadlock --> deadlock", yes},
        {&loopsWhileSmall, "deadlock --> x > 3", yes},
        {&loopsWhileSmall, "(x > 2 && not deadlock) --> x > 2", yes},
        // From x in (2, 3] the zeno loop never deadlocks.
        {&loopsWhileSmall, "(x > 2 && not deadlock) --> deadlock", no},
        {&loopsWhileSmall, "not deadlock --> x > 1", no},
        {&loopsWhileSmall, "E<> deadlock && x < 3", no},
        {&loopsWhileSmall, "E<> (not deadlock) && x > 3", no},
        {&loopsWhileSmall, "E<> !deadlock && x >= 3", yes},
        {&loopsWhileSmall, "A[] x > 3 || not deadlock", yes},
        // A bare not deadlock is judged per valuation.
        {&leavesEarly, "E<> not deadlock", yes},
        {&leavesEarly, "A[] deadlock", no},
        {&leavesEarly, "E<> not deadlock and true", yes},
        {&leavesEarly, "E[] not deadlock", no},
        {&leavesEarly, "E[] not deadlock and T.A", no},
        {&leavesEarly, "E<> T.A && deadlock", yes},
        {&leavesEarly, "E<> T.A && deadlock && x <= 1", no},
        {&leavesEarly, "A[] not deadlock || T.A", no},
        {&leavesEarly, "(T.A && not deadlock) --> T.B", no},
        {&leavesEarly, "(T.A && deadlock) --> T.B", no},
        {&leavesEarly, "T.B --> deadlock", yes},
    });
}

} // namespace
