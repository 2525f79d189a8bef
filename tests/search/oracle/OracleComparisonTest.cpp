#include "tests/Sanitized.h"
#include "tests/search/checker/CheckerFixture.h"
#include "tests/search/checker/CountedCheck.h"
#include "tests/search/oracle/FaultingRows.h"
#include "tests/search/oracle/RandomModels.h"
#include "tests/search/oracle/RegionOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using oracle::Bound;
using oracle::drawFaultingModel;
using oracle::drawFaultingProperty;
using oracle::drawModel;
using oracle::drawPermutation;
using oracle::drawProperty;
using oracle::Edge;
using oracle::Formula;
using oracle::IntCondition;
using oracle::IntUpdate;
using oracle::Kind;
using oracle::Location;
using oracle::Model;
using oracle::Op;
using oracle::parseProperty;
using oracle::Property;
using oracle::Random;
using oracle::text;
using oracle::verdict;

Bound X(Op op, int c) { return {0, op, c}; }
Bound Y(Op op, int c) { return {1, op, c}; }

Location location(const std::string& name, std::vector<Bound> invariant = {}, Kind kind = Kind::Normal)
{
    return {name, std::move(invariant), kind};
}

Edge edge(int source, int target, std::vector<Bound> guard = {}, bool resetX = false, bool resetY = false)
{
    Edge e;
    e.source = source;
    e.target = target;
    e.guard = std::move(guard);
    e.reset[0] = resetX;
    e.reset[1] = resetY;
    return e;
}

Model model(int clocks, std::vector<Location> locations, std::vector<Edge> edges, bool hasInt = false)
{
    Model m;
    m.clocks = clocks;
    m.hasInt = hasInt;
    m.locations = std::move(locations);
    m.edges = std::move(edges);
    return m;
}

// A missed deadlock: A (y <= 1) -> B (y <= 1) resetting x, B -> C on x >= 1
// resetting y (or x), C loops. Leaving A at t > 0 puts B at y - x = t:
// x reaches 1 only at y = 1 + t, past the invariant, so B is deadlocked
// there and such runs never reach C.
Model resetBeforeInvariant(bool resetXOnSecond)
{
    return model(2, {location("A", {Y(Op::Le, 1)}), location("B", {Y(Op::Le, 1)}), location("C")},
                 {edge(0, 1, {}, true), edge(1, 2, {X(Op::Ge, 1)}, resetXOnSecond, !resetXOnSecond), edge(2, 2)});
}

// The same in a liveness search: A (y <= 1) loops once (n == 0, y = 0, n++) and leaves for B on
// x >= 2 resetting both. Looping at t < 1 leaves x < 2 when y reaches 1:
// the run stays in A, deadlocked.
Model loopOnceThenLeave()
{
    Model m = model(2, {location("A", {Y(Op::Le, 1)}), location("B")},
                    {edge(0, 0, {}, false, true), edge(0, 1, {X(Op::Ge, 2)}, true, true)}, true);
    m.edges[0].condition = {IntCondition::Eq, 0};
    m.edges[0].update = {IntUpdate::Increment, 0};
    return m;
}

// Two ways in: A, B (x <= 3); B -> A on x > 2, A -> B, A -> B on x <= 0. The
// zeno run A -> B, wait to (2, 3], B -> A -> B -> A ... keeps x <= 3.
Model bounceBelowThree()
{
    return model(1, {location("A"), location("B", {X(Op::Le, 3)})},
                 {edge(1, 0, {X(Op::Gt, 2)}), edge(0, 1), edge(0, 1, {X(Op::Le, 0)})});
}

// A zeno loop that ends: L0 loops while x <= 3 (no reset): deadlocked exactly at x > 3.
Model loopWhileThree()
{
    return model(1, {location("L0")}, {edge(0, 0, {X(Op::Le, 3)})});
}

// A -> B guarded by the bound; B has no edge and no invariant, so it is
// deadlocked everywhere and A is deadlocked past the guard.
Model leaveWhile(Op op, int c) { return model(1, {location("A"), location("B")}, {edge(0, 1, {X(op, c)})}); }

struct HandRow {
    const char* why;
    Model model;
    const char* property;
    bool verdict;
};

// Verdicts worked out by hand, each argued in its `why`.
std::vector<HandRow> handRows()
{
    Model l0l1 = leaveWhile(Op::Lt, 1);
    l0l1.locations[0].name = "L0";
    l0l1.locations[1].name = "L1";
    Model urgent = model(1, {location("A", {}, Kind::Urgent), location("B")}, {edge(0, 1, {X(Op::Ge, 1)})});
    Model committed = urgent;
    committed.locations[0].kind = Kind::Committed;
    Model countsToTwo = model(1, {location("A"), location("B")}, {edge(0, 0), edge(0, 1)}, true);
    countsToTwo.edges[0].condition = {IntCondition::Lt, 2};
    countsToTwo.edges[0].update = {IntUpdate::Increment, 0};
    countsToTwo.edges[1].condition = {IntCondition::Eq, 2};
    Model waitsForGuard =
        model(1, {location("A", {X(Op::Le, 3)}), location("B")}, {edge(0, 1, {X(Op::Ge, 2)}), edge(1, 1)});
    Model strictSink = model(1, {location("A", {X(Op::Lt, 2)}), location("B")}, {edge(0, 1, {X(Op::Gt, 2)})});
    Model zeno = model(1, {location("A", {X(Op::Le, 0)})}, {edge(0, 0)});
    Model outOfRange = model(1, {location("A"), location("B")}, {edge(0, 1)}, true);
    outOfRange.edges[0].update = {IntUpdate::Set, 3};
    outOfRange.edges.push_back(edge(1, 1));
    outOfRange.edges[1].update = {IntUpdate::Increment, 0};
    // Two clocks: x reset at y in (0, 1) keeps their fractions apart.
    Model apart = model(2, {location("A", {Y(Op::Le, 1)}), location("B"), location("C")},
                        {edge(0, 1, {Y(Op::Gt, 0), Y(Op::Lt, 1)}, true), edge(1, 2, {X(Op::Eq, 1), Y(Op::Eq, 1)})});
    // Two processes: P's A -> B and Q's Q0 -> Q1, Q0 committed; then A -> B
    // sending on a channel that Q receives on from Q1 alone.
    Model interleaved = model(1, {location("A"), location("B")}, {edge(0, 1)});
    interleaved.partner = {{location("Q0", {}, Kind::Committed), location("Q1")}, {edge(0, 1)}};
    Model unheard = interleaved;
    unheard.partner.locations[0].kind = Kind::Normal;
    unheard.partner.edges[0] = edge(1, 0);
    unheard.partner.edges[0].sync = {0, false};
    unheard.edges[0].sync = {0, true};
    unheard.broadcast = {false};
    Model broadcastUnheard = unheard;
    broadcastUnheard.broadcast = {true};
    // Q must leave Q0 (x <= 1) by receiving from P, whose A -> B needs x >= 2.
    Model tooLate = model(1, {location("A"), location("B")}, {edge(0, 1, {X(Op::Ge, 2)})});
    tooLate.edges[0].sync = {0, true};
    tooLate.broadcast = {false};
    tooLate.partner = {{location("Q0", {X(Op::Le, 1)}), location("Q1")}, {edge(0, 1)}};
    tooLate.partner.edges[0].sync = {0, false};
    return {
        {"committed Q0 moves first", interleaved, "E<> P.B and Q.Q0", false},
        {"then P may move", interleaved, "E<> P.B and Q.Q1", true},
        {"the same: nothing is deadlocked before both moved", interleaved, "A[] deadlock imply P.B and Q.Q1", true},
        {"a binary send needs a receiver", unheard, "E<> P.B", false},
        {"a broadcast goes out without one", broadcastUnheard, "E<> P.B", true},
        {"Q0 ends time at x = 1, before A -> B may send", tooLate, "E<> deadlock and x == 1", true},
        {"the same", tooLate, "E<> P.B", false},
        {"1: B is deadlocked after leaving A at t > 0", resetBeforeInvariant(false), "E<> deadlock", true},
        {"1: the same", resetBeforeInvariant(false), "A[] not deadlock", false},
        {"1: runs stuck in B never reach C", resetBeforeInvariant(false), "A<> P.C", false},
        {"1: resetting x on B -> C, B is still stuck at y - x > 0", resetBeforeInvariant(true), "E<> deadlock", true},
        {"1: loop at t < 1, then A is deadlocked with x < 2", loopOnceThenLeave(), "E[] P.A", true},
        {"1: the same", loopOnceThenLeave(), "A<> P.B", false},
        {"1: B is reached by leaving at x = 2 after looping at y = 1", loopOnceThenLeave(), "E<> P.B", true},
        {"2: the bouncing zeno run", bounceBelowThree(), "E[] x <= 3", true},
        {"2: the same", bounceBelowThree(), "A<> x > 3", false},
        {"2: staying in A for ever passes x > 3", bounceBelowThree(), "E<> P.A && x > 3", true},
        {"3: every such state has x > 2", loopWhileThree(), "(x > 2 && deadlock) --> x > 2", true},
        {"3: the deadlocked states have x > 3", loopWhileThree(), "(deadlock && P.L0) --> x > 3", true},
        {"3: a p-state satisfying q", loopWhileThree(), "deadlock --> deadlock", true},
        {"3: starts at x > 2", loopWhileThree(), "(x > 2 && not deadlock) --> x > 2", true},
        {"3: the zeno loop at x = 0 never deadlocks", loopWhileThree(), "P.L0 --> deadlock", false},
        {"3: staying passes x = 1 deadlocked; L1 is deadlocked below 1", l0l1, "E[] ((not deadlock) || x > 1)", false},
        {"3: the same", l0l1, "A<> (deadlock && x <= 1)", true},
        {"3: A at x = 3 or B at x = 3 is deadlocked", leaveWhile(Op::Lt, 3), "E[] x != 3 or not deadlock", false},
        {"3: staying in A for ever", leaveWhile(Op::Le, 1), "E[] P.A and (deadlock or not deadlock)", true},
        {"3: the same", leaveWhile(Op::Le, 1), "E[] P.A", true},
        {"3: A at x = 0 can move", leaveWhile(Op::Le, 1), "E<> not deadlock", true},
        {"3: the same", leaveWhile(Op::Le, 1), "A[] deadlock", false},
        {"3: the same", leaveWhile(Op::Le, 1), "E<> not deadlock and true", true},
        {"3: every run ends deadlocked, in A past 1 or in B", leaveWhile(Op::Le, 1), "E[] not deadlock", false},
        {"3: the same", leaveWhile(Op::Le, 1), "E[] not deadlock and P.A", false},
        {"urgent A cannot wait for x >= 1", urgent, "E<> P.B", false},
        {"the same: the initial state is deadlocked", urgent, "E<> deadlock", true},
        {"the run stops in A at once", urgent, "E[] P.A && x == 0", true},
        {"committed A, with one process, is urgent A", committed, "A<> P.B", false},
        {"the same: committed A cannot wait for x >= 1", committed, "E<> P.B", false},
        {"A waits for x >= 2 within x <= 3: no deadlock", waitsForGuard, "E<> deadlock", false},
        {"the same", waitsForGuard, "E[] not deadlock", true},
        {"the same: leaving is forced", waitsForGuard, "P.A --> P.B", true},
        {"A (x < 2) cannot reach x > 2: the run stops short of 2", strictSink, "E[] P.A && x < 2", true},
        {"the same, deadlocked from the start", strictSink, "A[] deadlock", true},
        {"the zeno loop at x = 0", zeno, "E[] x == 0 && not deadlock", true},
        {"n++ from 3 cannot be taken: B is deadlocked", outOfRange, "E<> P.B && deadlock", true},
        {"A is never deadlocked and may wait for ever", outOfRange, "P.A --> deadlock", false},
        {"the same from n == 3: B only", outOfRange, "n == 3 --> deadlock", true},
        {"the loop counts while n < 2", countsToTwo, "E<> n == 3", false},
        {"A has no invariant: the run may stay there", countsToTwo, "A<> P.B and n == 2", false},
        {"the same: but B is reached with n == 2", countsToTwo, "E<> P.B and n == 2", true},
        {"B with x = 1 and y = 1 needs the reset at y = 0", apart, "E<> P.C", false},
        {"B keeps y - x in (0, 1)", apart, "A[] not P.B or not (x == 1 && y == 1)", true},
        {"the same: x = 1 comes with y in (1, 2)", apart, "E<> P.B && x == 1 && y > 1 && y < 2", true},
    };
}

// The smallest models of the disagreements the drawn test found, one or
// two per class, each verdict argued in its `why`.
std::vector<HandRow> foundRows()
{
    Model alone = model(1, {location("A")}, {});
    Model pingPong = model(1, {location("A"), location("B", {X(Op::Le, 3)})}, {edge(1, 0), edge(0, 1)});
    Model chain = model(2, {location("A"), location("B"), location("C")}, {edge(0, 1), edge(1, 2), edge(2, 2)});
    Model toBelowTwo = model(1, {location("A"), location("B", {X(Op::Lt, 2)})}, {edge(0, 1)});
    Model toBelowThree = model(1, {location("A"), location("B", {X(Op::Lt, 3)})}, {edge(0, 1)});
    Model toBelowOne = model(1, {location("A"), location("C", {X(Op::Lt, 1)})}, {edge(0, 1)});
    Model toUpToOne = model(1, {location("A"), location("C", {X(Op::Le, 1)})}, {edge(0, 1)});
    Model toUpToOneEarly = model(1, {location("A"), location("C", {X(Op::Le, 1)})}, {edge(0, 1, {X(Op::Lt, 1)})});
    Model strictStay = model(1, {location("A", {X(Op::Lt, 2)}), location("B")}, {edge(0, 1, {X(Op::Le, 0)})});
    Model weakStay = strictStay;
    weakStay.locations[0].invariant = {X(Op::Le, 2)};
    Model zenoAtZero = model(1, {location("A"), location("B")}, {edge(1, 0), edge(0, 1, {X(Op::Eq, 0)})});
    // Two clocks: an edge that resets the clock of its source's invariant.
    Model resetLoop = model(2, {location("A"), location("B", {Y(Op::Le, 3)})},
                            {edge(0, 0, {}, true), edge(1, 0, {X(Op::Ge, 2)}, false, true), edge(0, 1)});
    Model resetBoth = model(2, {location("A", {X(Op::Lt, 3)}), location("B", {X(Op::Lt, 3)})},
                            {edge(1, 0, {Y(Op::Gt, 1)}, true), edge(0, 1, {}, false, true)});
    Model twoWays = model(2, {location("A", {Y(Op::Le, 3)}), location("B", {Y(Op::Lt, 2)})},
                          {edge(1, 0), edge(0, 1, {}, true), edge(0, 1, {X(Op::Ge, 3)}, false, true)});
    Model stuckInB = model(2, {location("A", {X(Op::Lt, 2)}), location("B", {X(Op::Le, 0)}), location("C", {Y(Op::Le, 0)})},
                           {edge(1, 2), edge(0, 1, {}, true), edge(1, 1, {Y(Op::Ge, 1)}, true, true)});
    Model resetLoopAndSelf = resetLoop;
    resetLoopAndSelf.edges.insert(resetLoopAndSelf.edges.begin() + 1, edge(1, 1, {X(Op::Gt, 2)}, true));
    Model leaveLate = resetBoth;
    leaveLate.edges.push_back(edge(0, 1, {X(Op::Eq, 2)}, false, true));
    Model bounceAtThree = model(2, {location("A"), location("B", {X(Op::Le, 3)})},
                                {edge(1, 0, {Y(Op::Eq, 2)}, false, true), edge(1, 0, {X(Op::Ge, 3)}, false, true),
                                 edge(0, 1, {}, false, true)});
    Model twinAtThree = model(1, {location("A"), location("B")},
                              {edge(0, 1), edge(0, 1, {X(Op::Lt, 3)}), edge(1, 0, {X(Op::Ge, 3)})});
    Model twinReset = model(1, {location("A"), location("B")},
                            {edge(0, 1), edge(1, 0, {X(Op::Gt, 1)}), edge(0, 1, {X(Op::Eq, 1)}, true)});
    Model twinAtTwo = model(1, {location("A", {X(Op::Lt, 3)}), location("D")},
                            {edge(1, 0, {X(Op::Eq, 2)}), edge(0, 1), edge(0, 1, {X(Op::Le, 0)})});
    Model twinAtTwoY = model(2, {location("A"), location("B", {Y(Op::Le, 2)})},
                             {edge(0, 1, {Y(Op::Lt, 2)}), edge(0, 1), edge(1, 0, {Y(Op::Eq, 2)})});
    Model noWait = model(2, {location("A"), location("C", {Y(Op::Le, 0)})},
                         {edge(0, 1, {}, false, true), edge(1, 1, {X(Op::Gt, 1)}, false, true)});
    Model stopsInB = model(2, {location("A"), location("B", {Y(Op::Lt, 1)})},
                           {edge(1, 0, {X(Op::Gt, 2)}, false, true), edge(0, 1, {}, false, true)});
    Model resetOrNot = model(2, {location("A"), location("B", {X(Op::Le, 1)})},
                             {edge(0, 1, {}, false, true), edge(1, 0, {Y(Op::Ge, 1)}), edge(0, 1)});
    Model zenoCounter = model(1, {location("A"), location("B")},
                              {edge(1, 1), edge(1, 0, {X(Op::Eq, 0)}), edge(0, 1), edge(1, 1, {X(Op::Ge, 1)})}, true);
    zenoCounter.edges[0].update = {IntUpdate::Increment, 0};
    zenoCounter.edges[1].update = {IntUpdate::Increment, 0};
    zenoCounter.edges[3].condition = {IntCondition::Eq, 2};
    zenoCounter.edges[3].update = {IntUpdate::Set, 0};
    Model enterAtOnce = model(2, {location("A"), location("B", {X(Op::Lt, 1)})},
                              {edge(1, 1, {Y(Op::Gt, 1)}, true), edge(0, 1, {}, true)});
    Model backAtThree = model(1, {location("A"), location("B")}, {edge(0, 1, {X(Op::Lt, 2)}), edge(1, 0, {X(Op::Eq, 3)})});
    return {
        // Leads-to with deadlock on its left must start at the p-states.
        {"A is deadlocked everywhere; the p-state x = 0 has x < 2", alone, "(x <= 0 and deadlock) --> x < 2", true},
        {"from x < 1, delaying for ever passes x = 2", alone, "(x < 1 and deadlock) --> x == 2", true},
        {"a p-state satisfying q (A deadlocked past 3)", pingPong, "deadlock --> deadlock", true},
        {"nothing deadlocks and x = y: the p-states have x > 0", chain, "((not deadlock) && y != 0) --> x > 0", true},
        // A bare `not deadlock` holds at each valuation that can move.
        {"A at x = 0 is not deadlocked and may stay in A for ever", toBelowTwo, "!(deadlock) --> P.B", false},
        {"A at x = 0 moves to B", toBelowThree, "A[] deadlock", false},
        {"the same, doubly negated", toBelowThree, "A[] !(!(deadlock))", false},
        // Deadlock terms in E[] and A<>: pieces meet, single points count.
        {"staying in A passes x = 1, deadlocked; C is deadlocked below 1", toBelowOne, "A<> (deadlock and !(x > 1))",
         true},
        {"the same", toBelowOne, "E[] (not ((x <= 1 && deadlock)))", false},
        {"staying in A: x = 0, then deadlocked", leaveWhile(Op::Le, 0), "E[] ((deadlock or x <= 0) and (not (P.B)))",
         true},
        {"A below 2 is either free or deadlocked; the run stops short of 2", strictStay,
         "E[] (!(deadlock) || (deadlock and x < 2))", true},
        {"with x <= 2 the run must reach x = 2, deadlocked", weakStay, "E[] (!(deadlock) || (deadlock and x < 2))",
         false},
        {"staying in A: x = 0, then deadlocked, never in B", zenoAtZero, "A<> (!(deadlock) && (P.B || x != 0))", false},
        {"A at x <= 1 is free, past 1 deadlocked", toUpToOne, "E[] ((x > 1 && deadlock) || (not (deadlock)))", true},
        {"A at x = 1 is deadlocked with x = 1; C is deadlocked", toUpToOneEarly,
         "E[] ((x > 1 && deadlock) || (not (deadlock)))", false},
        // Missed deadlocks behind an edge that resets its source's
        // invariant clock.
        {"B entered at y - x = 1.5 meets x = 2 only at y = 3.5", resetLoop, "E<> deadlock", true},
        {"the same", resetLoop, "A[] not deadlock", false},
        {"B entered at x >= 2 never reaches y > 1 before x = 3", resetBoth, "E<> deadlock", true},
        {"A re-entered at y - x = t > 0 from B: x < 3 when y reaches 3, y >= 2", twoWays, "E<> P.A && deadlock", true},
        {"B entered at y in (0, 1) cannot wait and cannot move", stuckInB, "A<> P.C", false},
        {"the same", stuckInB, "E<> P.B && deadlock", true},
        // The same, with verdicts that also depend on the order.
        {"B entered at y - x = 1.5: x = 2 would need y = 3.5", resetLoopAndSelf, "E<> deadlock", true},
        {"A left at x in (2, 3) enters B at y = 0: y > 1 needs x > 3", leaveLate, "E<> deadlock", true},
        // E[] and A<> over several overlapping conjunctions. The zeno loop
        // A (3, 0) -> B (3, 0) -> A ..., reached by A -> B at once, B -> A at
        // y = 2 (x = 2), A -> B, B -> A at x = 3, keeps x <= 3 and never
        // deadlocks.
        {"the zeno loop at x = 3", bounceAtThree, "E[] (x <= 3 && y > 1) || x <= 3", true},
        {"the same", bounceAtThree, "E[] x <= 3 && (y > 1 || true)", true},
        {"the same", bounceAtThree, "A<> x > 3 || (y < 1 && x > 3)", false},
        {"the same", bounceAtThree, "E[] (not deadlock) && (y > 1 || not deadlock)", true},
        {"the same: q is never met on that loop", bounceAtThree, "true --> (deadlock || (y <= 1 && deadlock))",
         false},
        // One conjunction, no deadlock: A -> B, n++ twice at x = 0, delay to
        // x = 1, then the zeno loop n = 0, n++, n++ at x = 1.
        {"the zeno loop of B at x = 1", zenoCounter, "E[] x < 2", true},
        {"the same", zenoCounter, "A<> x >= 2", false},
        // Two ways in: a second, guarded copy of an edge.
        {"wait to x = 3, then the zeno loop A -> B -> A at x = 3", twinAtThree, "A<> x > 3", false},
        {"from A at 0: wait to 1.5, then the zeno loop at 1.5", twinReset, "(not (deadlock)) --> x >= 3", false},
        {"the same from A", twinReset, "P.A --> x >= 3", false},
        {"A -> D at once, wait to 2, then the zeno loop at x = 2", twinAtTwo, "A<> deadlock", false},
        {"A -> B at once, wait to y = 2, then the zeno loop at y = 2", twinAtTwoY, "E[] !(deadlock)", true},
        // C can never wait (y <= 0); C -> C needs x > 1: C entered at x <= 1
        // is deadlocked at once.
        {"C entered at x = 0.5", noWait, "E<> P.C && deadlock", true},
        {"the same: the run stops there", noWait, "P.C --> not deadlock", false},
        {"the same", noWait, "true --> !(deadlock)", false},
        {"the same, never back in A", noWait, "deadlock --> P.A", false},
        {"B entered at x <= 1 waits towards y = 1, deadlocked with x < 2, and stops", stopsInB, "E[] x <= 2",
         true},
        {"A at x = 0 moves", resetOrNot, "A[] deadlock", false},
        // B entered at once has x = y < 1 for ever: y > 1 never comes.
        {"B entered at x = y = 0", enterAtOnce, "E<> deadlock", true},
        {"staying in A: x = 2 is deadlocked, and so is x > 2", backAtThree, "A<> ((not (deadlock)) && x == 2)", false},
    };
}

TEST(OracleComparison, HandWorkedVerdicts)
{
    std::vector<HandRow> rows = handRows();
    for (HandRow& row : foundRows())
        rows.push_back(std::move(row));
    for (const HandRow& row : rows) {
        SCOPED_TRACE(std::string(row.why) + "\n" + row.property + "\n" + text(row.model));
        EXPECT_EQ(verdict(row.model, parseProperty(row.model, row.property)), row.verdict ? 'T' : 'F');
    }
}

// ---------------------------------------------------------------- engine

struct Setting {
    int order;
    int representation;
    int reduction = 1;
    bool reuse = false;
};

// Every order under both exact representations, the default reduction.
const std::vector<Setting> exactSettings = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

// o<order>r<representation>, then d<reduction> unless it is the default
// and u with reuse.
std::string settingName(const Setting& setting)
{
    std::string name = "o" + std::to_string(setting.order) + "r" + std::to_string(setting.representation);
    if (setting.reduction != 1)
        name += "d" + std::to_string(setting.reduction);
    return setting.reuse ? name + "u" : name;
}

std::string settingNames(const std::vector<Setting>& settings)
{
    std::string names;
    for (const Setting& setting : settings)
        names += (names.empty() ? "" : " ") + settingName(setting);
    return names;
}

// The engine's letter under the setting agrees with the exact verdict:
// the same letter, or under convex hulls, which over-approximate, M.
bool agrees(const Setting& setting, char letter, char expected)
{
    return letter == expected || (setting.representation == 3 && letter == 'M');
}

bool allAgree(const std::vector<Setting>& settings, const std::string& letters, char expected)
{
    for (size_t k = 0; k < letters.size(); ++k)
        if (!agrees(settings[k % settings.size()], letters[k], expected))
            return false;
    return true;
}

// The last error the engine answered.
std::string lastError;

// Successors one check may compute: the drawn models take at most a few
// hundred, so a search that takes more does not end.
constexpr long successorBudget = 5000;

// T, F, M, or ? for any other status, E for an error, H for a search
// given up after the budget (the checker is then not to be used again).
char engineVerdict(ModelChecker& checker, const std::string& property)
{
    JobHandle job = makeJob(checker, property);
    if (!job)
        return 'E';
    counted::successorsComputed = 0;
    counted::successorBudget = successorBudget;
    try {
        checker.modelCheck(job.get());
    } catch (const counted::BudgetExhausted& e) {
        lastError = e.what();
        return 'H';
    } catch (const std::exception& e) {
        lastError = e.what();
        return 'E';
    }
    if (!job->errors.empty()) {
        lastError = job->errors.front();
        return 'E';
    }
    switch (job->status()) {
    case SATISFIED: return 'T';
    case NOT_SATISFIED: return 'F';
    case MAYBE_SATISFIED: return 'M';
    default: return '?';
    }
}

// The engine's verdicts on each property under each setting, one string
// per property of one letter per setting (in their order). Under one
// setting the properties are checked one after the other by one checker,
// so that with reuse each reachability check may go on from the one
// before.
std::vector<std::string> engineVerdicts(const std::string& modelText, const std::vector<std::string>& properties,
                                        const std::vector<Setting>& settings = exactSettings)
{
    std::vector<std::string> verdicts(properties.size());
    ParsedModel parsed(modelText);
    for (const Setting& setting : settings) {
        Options options = makeOptions(setting.representation, 0, setting.order);
        options.reduction = setting.reduction;
        options.reuse = setting.reuse;
        base::Handle<ModelChecker> checker;
        for (size_t p = 0; p < properties.size(); ++p) {
            if (!checker) {
                checker = new ModelChecker(&parsed.parsed, &options);
                checker->getConfiguration().set(role::NEW_SUCCESSOR_FILTER, counted::createBudgetedSuccessorFilter);
            }
            const char letter = engineVerdict(*checker, properties[p]);
            if (letter == 'H')
                checker = nullptr;
            verdicts[p] += letter;
        }
    }
    return verdicts;
}

struct Permutation {
    const char* name;
    std::vector<int> order;
};

std::vector<Permutation> permutations(const Model& m, Random& r)
{
    std::vector<int> identity(m.edges.size()), reversed;
    std::iota(identity.begin(), identity.end(), 0);
    reversed.assign(identity.rbegin(), identity.rend());
    return {{"id", identity}, {"rev", reversed}, {"shuf", drawPermutation(r, int(m.edges.size()))}};
}

// Whether the exact settings (not convex hulls) give more than one
// letter among the strings of letters, each one letter per setting.
bool mixed(const std::vector<Setting>& settings, const std::vector<std::string>& letters)
{
    char seen = 0;
    for (const std::string& row : letters)
        for (size_t k = 0; k < row.size(); ++k) {
            if (settings[k % settings.size()].representation == 3)
                continue;
            if (seen && row[k] != seen)
                return true;
            seen = row[k];
        }
    return false;
}

// True when some setting under some permutation disagrees with the oracle
// or, when keepOrderDependence, when the settings and permutations do not
// all give one verdict.
bool disagrees(const Model& m, const Property& p, const std::vector<Permutation>& perms,
               const std::vector<Setting>& settings, bool keepOrderDependence)
{
    const char expected = verdict(m, p);
    const std::string property = text(m, p);
    std::string all;
    for (const Permutation& perm : perms)
        all += engineVerdicts(text(m, perm.order), {property}, settings)[0];
    if (keepOrderDependence)
        return mixed(settings, {all});
    return !allAgree(settings, all, expected);
}

// Where the letters differ from the oracle's, by permutation and setting:
// "id o0r1d0=F o2r0d0=F, rev all M"; empty when they agree.
std::string wrongLetters(const std::vector<Setting>& settings, const std::vector<Permutation>& perms,
                         const std::vector<std::string>& letters, char expected)
{
    std::string out;
    for (size_t q = 0; q < perms.size(); ++q) {
        const std::string& row = letters[q];
        std::string wrong;
        size_t count = 0;
        for (size_t k = 0; k < row.size(); ++k)
            if (!agrees(settings[k], row[k], expected)) {
                wrong += " " + settingName(settings[k]) + "=" + row[k];
                ++count;
            }
        if (count == 0)
            continue;
        if (count == row.size() && row.find_first_not_of(row[0]) == std::string::npos)
            wrong = std::string(" all ") + row[0];
        out += (out.empty() ? "" : ",") + std::string(" ") + perms[q].name + wrong;
    }
    return out;
}

// Shrinks a disagreement greedily: drops edges, guards, resets, updates,
// invariants, kinds, locations, the int (or its initial value), the second
// clock, and parts of the property while the disagreement stays (or, for
// a verdict that depends on the order, while it still does).
std::pair<Model, Property> shrink(Model m, Property p, const std::vector<Setting>& settings, bool keepOrderDependence)
{
    auto perms = [](const Model& model) {
        std::vector<int> identity(model.edges.size()), reversed;
        std::iota(identity.begin(), identity.end(), 0);
        reversed.assign(identity.rbegin(), identity.rend());
        return std::vector<Permutation>{{"id", identity}, {"rev", reversed}};
    };
    auto uses = [](const Formula& f, auto&& test) {
        std::vector<const Formula*> work{&f};
        while (!work.empty()) {
            const Formula* g = work.back();
            work.pop_back();
            if (test(*g))
                return true;
            for (const Formula& part : g->parts)
                work.push_back(&part);
        }
        return false;
    };
    for (bool progress = true; progress;) {
        progress = false;
        std::vector<std::pair<Model, Property>> candidates;
        for (size_t e = 0; e < m.edges.size(); ++e) {
            Model c = m;
            c.edges.erase(c.edges.begin() + long(e));
            candidates.push_back({c, p});
            for (size_t b = 0; b < m.edges[e].guard.size(); ++b) {
                c = m;
                c.edges[e].guard.erase(c.edges[e].guard.begin() + long(b));
                candidates.push_back({c, p});
            }
            for (int k = 0; k < 2; ++k)
                if (m.edges[e].reset[k]) {
                    c = m;
                    c.edges[e].reset[k] = false;
                    candidates.push_back({c, p});
                }
            if (m.edges[e].condition.kind != IntCondition::None) {
                c = m;
                c.edges[e].condition = {};
                candidates.push_back({c, p});
            }
            if (m.edges[e].update.kind != IntUpdate::None) {
                c = m;
                c.edges[e].update = {};
                candidates.push_back({c, p});
            }
            if (m.edges[e].cellUpdate.cell >= 0) {
                c = m;
                c.edges[e].cellUpdate = {};
                candidates.push_back({c, p});
            }
        }
        if (m.initialN != 0) {
            Model c = m;
            c.initialN = 0;
            candidates.push_back({c, p});
        }
        for (size_t l = 0; l < m.locations.size(); ++l) {
            for (size_t b = 0; b < m.locations[l].invariant.size(); ++b) {
                Model c = m;
                c.locations[l].invariant.erase(c.locations[l].invariant.begin() + long(b));
                candidates.push_back({c, p});
            }
            if (m.locations[l].kind != Kind::Normal) {
                Model c = m;
                c.locations[l].kind = Kind::Normal;
                candidates.push_back({c, p});
            }
            const int li = int(l);
            const bool touched = std::any_of(m.edges.begin(), m.edges.end(), [&](const Edge& e) {
                return e.source == li || e.target == li;
            });
            auto at = [&](const Formula& f) { return f.kind == Formula::At && f.process == 0 && f.location == li; };
            if (li != m.initial && !touched && !uses(p.formula, at) && !uses(p.left, at)) {
                Model c = m;
                c.locations.erase(c.locations.begin() + long(l));
                for (Edge& e : c.edges) {
                    e.source -= e.source > li;
                    e.target -= e.target > li;
                }
                Property q = p;
                std::function<void(Formula&)> renumber = [&](Formula& f) {
                    if (f.kind == Formula::At && f.process == 0 && f.location > li)
                        --f.location;
                    for (Formula& part : f.parts)
                        renumber(part);
                };
                renumber(q.formula);
                renumber(q.left);
                c.initial -= c.initial > li;
                candidates.push_back({c, q});
            }
        }
        if (m.hasInt) {
            const bool used = std::any_of(m.edges.begin(), m.edges.end(), [](const Edge& e) {
                return e.condition.kind != IntCondition::None || e.update.kind != IntUpdate::None;
            });
            auto isInt = [](const Formula& f) {
                return f.kind == Formula::IntEq || f.kind == Formula::Compare || f.kind == Formula::ClockTerm;
            };
            if (!used && !uses(p.formula, isInt) && !uses(p.left, isInt)) {
                Model c = m;
                c.hasInt = false;
                candidates.push_back({c, p});
            }
        }
        if (m.clocks == 2) {
            bool used = false;
            for (const std::vector<Edge>* edges : {&m.edges, &m.partner.edges})
                for (const Edge& e : *edges)
                    used = used || e.reset[1] ||
                           std::any_of(e.guard.begin(), e.guard.end(), [](const Bound& b) { return b.clock == 1; });
            for (const std::vector<Location>* locations : {&m.locations, &m.partner.locations})
                for (const Location& l : *locations)
                    used = used || std::any_of(l.invariant.begin(), l.invariant.end(),
                                               [](const Bound& b) { return b.clock == 1; });
            auto isY = [](const Formula& f) {
                return (f.kind == Formula::Clock || f.kind == Formula::ClockTerm) && f.bound.clock == 1;
            };
            if (!used && !uses(p.formula, isY) && !uses(p.left, isY)) {
                Model c = m;
                c.clocks = 1;
                candidates.push_back({c, p});
            }
        }
        // Each compound of the property replaced by one of its parts.
        Property q = p;
        std::function<void(Formula&)> simplify = [&](Formula& f) {
            for (size_t k = 0; k < f.parts.size(); ++k) {
                const Formula saved = f;
                f = Formula(saved.parts[k]);
                candidates.push_back({m, q});
                f = saved;
                simplify(f.parts[k]);
            }
        };
        simplify(q.formula);
        simplify(q.left);
        for (auto& [cm, cp] : candidates)
            if (disagrees(cm, cp, perms(cm), settings, keepOrderDependence)) {
                m = cm;
                p = cp;
                progress = true;
                break;
            }
    }
    return {m, p};
}

// The hand-worked rows through the engine, under every setting and both
// orders of the edges.
TEST(OracleComparison, HandWorkedModelsThroughTheEngine)
{
    std::vector<HandRow> rows = handRows();
    for (HandRow& row : foundRows())
        rows.push_back(std::move(row));
    for (const HandRow& row : rows) {
        const std::string expected(6, row.verdict ? 'T' : 'F');
        std::vector<int> identity(row.model.edges.size());
        std::iota(identity.begin(), identity.end(), 0);
        const std::vector<int> reversed(identity.rbegin(), identity.rend());
        const std::string forward = engineVerdicts(text(row.model, identity), {row.property})[0];
        const std::string backward = engineVerdicts(text(row.model, reversed), {row.property})[0];
        EXPECT_TRUE(forward == expected && backward == expected)
            << row.property << ": " << (row.verdict ? 'T' : 'F') << ", engine (o0r0 o0r1 o1r0 o1r1 o2r0 o2r1) id "
            << forward << " rev " << backward << "; " << row.why << "\n"
            << text(row.model);
    }
}

// Every order under both exact representations, under reductions 0, 1
// and 2.
std::vector<Setting> everyReduction()
{
    std::vector<Setting> settings;
    for (int reduction : {0, 1, 2})
        for (Setting setting : exactSettings) {
            setting.reduction = reduction;
            settings.push_back(setting);
        }
    return settings;
}

// The hand-worked rows of properties that fault, through the engine under
// every order, both exact representations and reductions 0 to 2, with the
// edges in both orders: the rows of one model are checked one after the
// other by one checker.
TEST(OracleComparison, FaultingHandWorkedModelsThroughTheEngine)
{
    const std::vector<Setting> settings = everyReduction();
    const std::vector<oracle::LetterRow> rows = oracle::faultingRows();
    std::map<std::string, std::vector<size_t>> byModel;
    for (size_t k = 0; k < rows.size(); ++k)
        byModel[text(rows[k].model)].push_back(k);
    int wrong = 0;
    std::ostringstream report;
    for (const auto& [modelText, members] : byModel) {
        const Model& m = rows[members.front()].model;
        std::vector<int> identity(m.edges.size());
        std::iota(identity.begin(), identity.end(), 0);
        std::vector<Permutation> perms = {{"id", identity}};
        if (m.edges.size() > 1)
            perms.push_back({"rev", {identity.rbegin(), identity.rend()}});
        std::vector<std::string> properties;
        for (size_t k : members)
            properties.push_back(rows[k].property);
        std::vector<std::vector<std::string>> letters;
        for (const Permutation& perm : perms)
            letters.push_back(engineVerdicts(text(m, perm.order), properties, settings));
        for (size_t j = 0; j < members.size(); ++j) {
            const oracle::LetterRow& row = rows[members[j]];
            std::vector<std::string> mine;
            for (const auto& byPerm : letters)
                mine.push_back(byPerm[j]);
            const std::string where = wrongLetters(settings, perms, mine, row.letter);
            if (where.empty())
                continue;
            ++wrong;
            report << "\n" << row.property << "\n  expected " << row.letter << " (" << row.why << "), engine:" << where
                   << "\n" << modelText;
        }
    }
    EXPECT_EQ(wrong, 0) << wrong << " of " << rows.size()
                        << " rows disagree (engine letters by edge order and setting o<order>r<representation>d<reduction>):"
                        << report.str();
}

int environmentCount(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

using testing_build::sanitized;

// The settings drawn model i is checked under: every order under both
// exact representations; for one model in four under the aggressive
// reduction with reuse (the properties of one setting are checked one
// after the other by one checker, so reuse replays the search before),
// and for another one in four also under convex hulls, whose letter must
// be the exact one or M.
std::vector<Setting> drawnSettings(int i)
{
    std::vector<Setting> settings = exactSettings;
    if (i % 4 == 1)
        for (Setting& setting : settings) {
            setting.reduction = 2;
            setting.reuse = true;
        }
    if (i % 4 == 3)
        for (int order : {0, 1, 2})
            settings.push_back({order, 3});
    return settings;
}

// The settings drawn faulting model i is checked under: every order under
// both exact representations, under reduction i % 3, with reuse for half
// of the models.
std::vector<Setting> faultingSettings(int i)
{
    std::vector<Setting> settings = exactSettings;
    for (Setting& setting : settings) {
        setting.reduction = i % 3;
        setting.reuse = (i / 3) % 2 == 1;
    }
    return settings;
}

// A run of drawn models: the seed of model i is seed + i; the environment
// variable prefix + "MODELS" draws another number of models and prefix +
// "FIRST" starts at another model.
struct DrawnRun {
    uint64_t seed;
    const char* prefix;
    int models;
    Model (*drawModel)(Random&);
    Property (*drawProperty)(Random&, const Model&);
    std::vector<Setting> (*settings)(int);
};

// Drawn models with ten properties each, the oracle's letter against the
// engine's under the run's settings and three orders of the edges; each
// disagreement is shown with the model, the property, the letters of
// every setting and where they differ.
void compareDrawnModels(const DrawnRun& run)
{
    const std::string prefix = run.prefix;
    const int models = environmentCount((prefix + "MODELS").c_str(), run.models);
    const int first = environmentCount((prefix + "FIRST").c_str(), 0);
    const int propertiesPerModel = 10;
    const bool shrinking = std::getenv("VAKORU_ORACLE_SHRINK") != nullptr;
    const int shown = environmentCount("VAKORU_ORACLE_SHOWN", 20);
    int compared = 0, mismatches = 0;
    std::ostringstream report;
    for (int i = first; i < first + models; ++i) {
        Random r(run.seed + uint64_t(i));
        const Model m = run.drawModel(r);
        std::vector<Property> properties;
        std::vector<std::string> texts;
        for (int k = 0; k < propertiesPerModel; ++k) {
            properties.push_back(run.drawProperty(r, m));
            texts.push_back(text(m, properties.back()));
        }
        const std::vector<Permutation> perms = permutations(m, r);
        const std::vector<Setting> settings = run.settings(i);
        std::vector<std::vector<std::string>> engine;
        for (const Permutation& perm : perms)
            engine.push_back(engineVerdicts(text(m, perm.order), texts, settings));
        for (size_t k = 0; k < properties.size(); ++k) {
            ++compared;
            const char expected = verdict(m, properties[k]);
            std::vector<std::string> letters;
            for (const auto& verdicts : engine)
                letters.push_back(verdicts[k]);
            const std::string where = wrongLetters(settings, perms, letters, expected);
            if (where.empty())
                continue;
            if (++mismatches > shown)
                continue;
            report << "\n#" << mismatches << " model " << i << ": " << texts[k] << "\n  oracle " << expected
                   << ", engine (" << settingNames(settings) << "):";
            for (size_t q = 0; q < perms.size(); ++q)
                report << " " << perms[q].name << " " << letters[q];
            report << "\n  wrong:" << where << "\n  shuf edge order:";
            for (int e : perms[2].order)
                report << " " << e;
            if (std::any_of(letters.begin(), letters.end(),
                            [&](const std::string& row) { return row.find_first_of("EH?") != std::string::npos; }))
                report << "\n  error: " << lastError;
            report << "\n" << text(m);
            if (shrinking) {
                auto [sm, sp] = shrink(m, properties[k], settings, mixed(settings, letters));
                std::vector<int> identity(sm.edges.size());
                std::iota(identity.begin(), identity.end(), 0);
                const std::vector<int> reversed(identity.rbegin(), identity.rend());
                report << "  shrunk: " << text(sm, sp) << "  oracle " << verdict(sm, sp) << ", engine id "
                       << engineVerdicts(text(sm, identity), {text(sm, sp)}, settings)[0] << " rev "
                       << engineVerdicts(text(sm, reversed), {text(sm, sp)}, settings)[0] << "\n"
                       << text(sm);
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << mismatches << " of " << compared << " verdicts disagree with the oracle"
                             << (mismatches > shown ? " (the first " + std::to_string(shown) + " shown)" : "")
                             << ":" << report.str();
}

// Drawn models and properties of every form, the oracle's verdict against
// the engine's under every order and representation (drawnSettings) and
// three orders of the edges; fewer models under the sanitizers. For a
// deep run: VAKORU_ORACLE_MODELS draws more, VAKORU_ORACLE_FIRST starts
// at another model, VAKORU_ORACLE_SHOWN shows more disagreements, and
// VAKORU_ORACLE_SHRINK=1 prints each one shrunk as well.
TEST(OracleComparison, DrawnModelsAgreeWithTheEngine)
{
    compareDrawnModels({0x0a11ce00u, "VAKORU_ORACLE_", sanitized ? 90 : 1000, drawModel, drawProperty, drawnSettings});
}

// Drawn models with n and an array, and properties whose evaluation can
// fault (indices out of bounds, divisions and remainders by 0, clock
// bounds over cells) beside range tests, clocks and deadlock, in every
// form: the oracle's letter (T, F or M) against the engine's under every
// order, both exact representations, reductions 0 to 2 and reuse
// (faultingSettings), and three orders of the edges. For a deep run:
// VAKORU_ORACLE_FAULTING_MODELS and VAKORU_ORACLE_FAULTING_FIRST, with
// VAKORU_ORACLE_SHOWN and VAKORU_ORACLE_SHRINK as above.
TEST(OracleComparison, DrawnFaultingPropertiesAgreeWithTheEngine)
{
    compareDrawnModels({0xfa017000u, "VAKORU_ORACLE_FAULTING_", sanitized ? 20 : 300, drawFaultingModel,
                        drawFaultingProperty, faultingSettings});
}

// Drawn faulting models whose guards reach past their targets' invariants
// (in P, and, for half of the models, at the receivers of a second
// process Q on binary and broadcast channels), and faulting properties
// with clock bounds that are 0 or out of range and Q's locations: the
// oracle's letter against the engine's as above. A fault on valuations
// an invariant excludes must leave T and F alone. For a deep run:
// VAKORU_ORACLE_CUTTING_MODELS and VAKORU_ORACLE_CUTTING_FIRST.
TEST(OracleComparison, DrawnCutsAndBoundsAgreeWithTheEngine)
{
    compareDrawnModels({0xc0770000u, "VAKORU_ORACLE_CUTTING_", sanitized ? 12 : 200, oracle::drawCuttingModel,
                        oracle::drawCuttingProperty, faultingSettings});
}

// Drawn small shapes of the same cut (A -> B setting n = 3 on a guard that
// B's invariant, or that of a receiver's target in Q, cuts in part or
// wholly) and shallow properties whose faults lie behind clock tests near
// the invariant's bound, where a fault noted before the invariant turns T
// or F into M. VAKORU_ORACLE_SHAPES_MODELS and VAKORU_ORACLE_SHAPES_FIRST.
TEST(OracleComparison, DrawnCutShapesAgreeWithTheEngine)
{
    compareDrawnModels({0x5ba9e000u, "VAKORU_ORACLE_SHAPES_", sanitized ? 20 : 300, oracle::drawCutShape,
                        oracle::drawCutShapeProperty, faultingSettings});
}

// ---------------------------------------------------------------- translations

// A formula that never faults, of the valuations where a faulting formula
// is T, F or X: at one value of n and the cells every integer term either
// faults or not, and the three values follow from the parts' by the rules
// of evaluation.
struct Split {
    Formula t, f, x;
};

Formula both(Formula a, Formula b)
{
    if (a.kind == Formula::False || b.kind == Formula::True)
        return a;
    if (b.kind == Formula::False || a.kind == Formula::True)
        return b;
    return Formula::conjunction(std::move(a), std::move(b));
}

Formula either(Formula a, Formula b)
{
    if (a.kind == Formula::True || b.kind == Formula::False)
        return a;
    if (b.kind == Formula::True || a.kind == Formula::False)
        return b;
    return Formula::disjunction(std::move(a), std::move(b));
}

Formula negated(Formula a)
{
    if (a.kind == Formula::True || a.kind == Formula::False)
        return Formula::constant(a.kind == Formula::False);
    return Formula::negation(std::move(a));
}

Split constantSplit(std::optional<bool> value)
{
    return {Formula::constant(value == true), Formula::constant(value == false), Formula::constant(!value)};
}

// The term with n replaced by its value: the engine evaluates the rest.
oracle::Term substituted(const oracle::Term& t, int n)
{
    if (t.kind == oracle::Term::N)
        return oracle::Term::constant(n);
    oracle::Term out = t;
    for (oracle::Term& part : out.parts)
        part = substituted(part, n);
    return out;
}

Split split(const Formula& p, int n, const std::vector<int>& cells)
{
    switch (p.kind) {
    case Formula::True:
    case Formula::False: return constantSplit(p.kind == Formula::True);
    case Formula::IntEq: return constantSplit(n == p.c);
    case Formula::Compare:
    case Formula::ClockTerm: {
        // Where the oracle finds no fault, the engine evaluates the terms
        // (and faults, should the oracle be wrong).
        for (const oracle::Term& t : p.terms) {
            const auto v = oracle::evaluate(t, n, cells);
            if (!v || (p.kind == Formula::ClockTerm && std::abs(*v) > oracle::clockBoundMax))
                return constantSplit(std::nullopt);
        }
        Formula f = p;
        for (oracle::Term& t : f.terms)
            t = substituted(t, n);
        return {f, negated(f), Formula::constant(false)};
    }
    case Formula::At:
    case Formula::Clock:
    case Formula::Deadlock: return {p, negated(p), Formula::constant(false)};
    case Formula::Not: {
        Split a = split(p.parts[0], n, cells);
        return {a.f, a.t, a.x};
    }
    case Formula::And: {
        Split a = split(p.parts[0], n, cells), b = split(p.parts[1], n, cells);
        return {both(a.t, b.t), either(a.f, both(a.t, b.f)), either(a.x, both(a.t, b.x))};
    }
    case Formula::Or: {
        Split a = split(p.parts[0], n, cells), b = split(p.parts[1], n, cells);
        return {either(a.t, both(a.f, b.t)), both(a.f, b.f), either(a.x, both(a.f, b.x))};
    }
    case Formula::Imply: {
        Split a = split(p.parts[0], n, cells), b = split(p.parts[1], n, cells);
        return {either(a.f, both(a.t, b.t)), both(a.t, b.f), either(a.x, both(a.t, b.x))};
    }
    }
    return constantSplit(std::nullopt);
}

// The discrete part of a state: n and the cells (named in a formula when
// edges write them).
struct Discrete {
    int n;
    std::vector<int> cells;
    bool operator<(const Discrete& o) const { return std::tie(n, cells) < std::tie(o.n, o.cells); }
};

bool writesCells(const Model& m)
{
    return std::any_of(m.edges.begin(), m.edges.end(), [](const Edge& e) { return e.cellUpdate.cell >= 0; });
}

Formula at(const Model& m, const Discrete& d)
{
    Formula f = Formula::intEq(d.n);
    if (writesCells(m))
        for (size_t k = 0; k < d.cells.size(); ++k)
            f = both(std::move(f), Formula::comparison(oracle::Term::cell(oracle::Term::constant(int(k))), Op::Eq,
                                                       oracle::Term::constant(d.cells[k])));
    return f;
}

// The formulas where p is T, F and X over the discrete parts.
Split translate(const Model& m, const Formula& p, const std::set<Discrete>& discretes)
{
    Split out{Formula::constant(false), Formula::constant(false), Formula::constant(false)};
    for (const Discrete& d : discretes) {
        Split here = split(p, d.n, d.cells);
        out.t = either(std::move(out.t), both(at(m, d), std::move(here.t)));
        out.f = either(std::move(out.f), both(at(m, d), std::move(here.f)));
        out.x = either(std::move(out.x), both(at(m, d), std::move(here.x)));
    }
    return out;
}

// The oracle's letters on faulting properties against what the engine
// answers on their translations into properties that never fault (which
// the comparison above checks it on): E<> p is T exactly when E<> T(p) is,
// and M exactly when then E<> X(p) is; A[] p is F exactly when E<> F(p)
// is T; E[] p is T exactly when E[] T(p) is; A<> p is F exactly when E[]
// F(p) is T; p --> q is F exactly when T(p) --> not F(q) is; with X
// unreachable no letter is M, and leads-to is M when X(p) is reachable and
// nothing is F. The engine also confirms that the oracle finds every
// reachable value of n and the cells. VAKORU_ORACLE_TRANSLATED_MODELS and
// VAKORU_ORACLE_TRANSLATED_FIRST draw other models.
void compareWithTranslations(const DrawnRun& run)
{
    const std::string prefix = run.prefix;
    const int models = environmentCount((prefix + "MODELS").c_str(), run.models);
    const int first = environmentCount((prefix + "FIRST").c_str(), 0);
    const int shown = environmentCount("VAKORU_ORACLE_SHOWN", 20);
    int compared = 0, mismatches = 0;
    std::ostringstream report;
    for (int i = first; i < first + models; ++i) {
        Random r(run.seed + uint64_t(i));
        const Model m = run.drawModel(r);
        const Setting setting{i % 3, (i / 3) % 2};
        const std::string modelText = text(m);
        auto engine = [&](const std::string& property) {
            return engineVerdicts(modelText, {property}, {setting})[0][0];
        };
        std::set<Discrete> discretes;
        {
            const oracle::Oracle graph(m, oracle::maxConstant(m, Property{}));
            for (size_t s = 0; s < graph.size(); ++s)
                discretes.insert({graph.node(int(s)).n, graph.node(int(s)).cells});
        }
        Formula anywhere = Formula::constant(false);
        for (const Discrete& d : discretes)
            anywhere = either(std::move(anywhere), at(m, d));
        const std::string elsewhere = "E<> " + text(m, negated(anywhere));
        if (!discretes.empty() && engine(elsewhere) != 'F') {
            ++mismatches;
            report << "\nmodel " << i << ": the oracle misses a value of n or the cells: " << elsewhere << "\n"
                   << modelText;
            continue;
        }
        for (int k = 0; k < 10; ++k) {
            const Property p = run.drawProperty(r, m);
            const char letter = verdict(m, p);
            const Split q = translate(m, p.formula, discretes);
            auto reachable = [&](const Formula& f) { return engine("E<> " + text(m, f)); };
            std::string asked, allowed;
            switch (p.quantifier) {
            case oracle::Quantifier::EF: {
                asked = "E<> " + text(m, q.t);
                const char t = engine(asked);
                allowed = t == 'T' ? "T" : t == 'F' ? (reachable(q.x) == 'T' ? "M" : "F") : "";
                break;
            }
            case oracle::Quantifier::AG: {
                asked = "E<> " + text(m, q.f);
                const char f = engine(asked);
                allowed = f == 'T' ? "F" : f == 'F' ? (reachable(q.x) == 'T' ? "M" : "T") : "";
                break;
            }
            case oracle::Quantifier::EG:
            case oracle::Quantifier::AF: {
                const bool exists = p.quantifier == oracle::Quantifier::EG;
                asked = "E[] " + text(m, exists ? q.t : q.f);
                const char g = engine(asked);
                const std::string found = exists ? "T" : "F", none = exists ? "F" : "T";
                allowed = g == 'T' ? found : g == 'F' ? (reachable(q.x) == 'T' ? "M" + none : none) : "";
                break;
            }
            case oracle::Quantifier::LeadsTo: {
                const Split left = translate(m, p.left, discretes);
                asked = text(m, left.t) + " --> " + text(m, negated(q.f));
                const char g = engine(asked);
                allowed = g == 'F'                   ? "F"
                          : g != 'T'                 ? ""
                          : reachable(left.x) == 'T' ? "M"
                          : reachable(q.x) == 'T'    ? "MT"
                                                     : "T";
                break;
            }
            }
            ++compared;
            if (allowed.find(letter) != std::string::npos)
                continue;
            if (++mismatches > shown)
                continue;
            report << "\n#" << mismatches << " model " << i << " " << settingName(setting) << ": " << text(m, p)
                   << "\n  oracle " << letter << ", the engine's answers allow "
                   << (allowed.empty() ? "nothing (" + lastError + ")" : allowed) << "; asked " << asked << "\n"
                   << modelText;
        }
    }
    EXPECT_EQ(mismatches, 0) << mismatches << " of " << compared << " letters disagree with the translations"
                             << (mismatches > shown ? " (the first " + std::to_string(shown) + " shown)" : "")
                             << ":" << report.str();
}


TEST(OracleComparison, FaultingLettersFollowFromTranslations)
{
    compareWithTranslations({0xfa017000u, "VAKORU_ORACLE_TRANSLATED_", sanitized ? 10 : 300, drawFaultingModel,
                             drawFaultingProperty, nullptr});
}

// The same for the small shapes of cuts, whose properties hold clock
// bounds out of range and Q's locations: the translations never fault,
// so the engine's answers on them do not depend on where it notes faults.
// VAKORU_ORACLE_TRANSLATED_SHAPES_MODELS and _FIRST.
TEST(OracleComparison, CutShapeLettersFollowFromTranslations)
{
    compareWithTranslations({0x5ba9e000u, "VAKORU_ORACLE_TRANSLATED_SHAPES_", sanitized ? 10 : 150,
                             oracle::drawCutShape, oracle::drawCutShapeProperty, nullptr});
}

} // namespace
