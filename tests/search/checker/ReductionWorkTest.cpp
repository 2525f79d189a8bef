// The reductions store fewer states, and a state they leave unstored is
// explored again when it arrives again after it was explored; from then on
// it is stored. Each state (locations, values and zone) is thus explored
// unstored at most once depth first and twice breadth first, and the work
// is bounded by the zone graph without inclusion: the successors stay
// within a small factor of the distinct transitions the search walks.
// That is not a bound relative to storing every state: an arrival smaller
// than an earlier unstored one is a new state, so where later arrivals
// keep coming smaller the work grows with the square of the chain.
// Models whose paths multiply: a chain whose zones the property splits
// into pieces that meet again at the next reset, independent lines whose
// interleavings a depth-first search walks one by one, and a ladder whose
// later arrivals are smaller. Each check counts its successors and gives
// up after a budget.
#include "tests/Sanitized.h"
#include "tests/search/checker/CountedCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using counted::check;
using counted::Outcome;
using counted::Search;

std::string location(int l) { return "l" + std::to_string(l); }

// clock x; int[0,1] n; one process P through l0 .. lk, one edge from each
// location to the next. invariant: x <= 1 at every location; committed:
// l0 .. l(k-1) committed, and lk too with lastCommitted; resetEvery: the
// edges from li with i a multiple of it reset x.
std::string chain(int k, bool invariant, bool committed, bool lastCommitted, int resetEvery)
{
    std::string text = "clock x; int[0,1] n;\nprocess P() {\n  state ";
    for (int l = 0; l <= k; ++l)
        text += (l ? ", " : "") + location(l) + (invariant ? " { x <= 1 }" : "");
    text += ";\n";
    if (committed) {
        const int last = lastCommitted ? k : k - 1;
        text += "  commit ";
        for (int l = 0; l <= last; ++l)
            text += (l ? ", " : "") + location(l);
        text += ";\n";
    }
    text += "  init l0;\n  trans ";
    for (int l = 0; l < k; ++l) {
        text += (l ? ",\n    " : "") + location(l) + " -> " + location(l + 1) + " { ";
        if (l % resetEvery == 0)
            text += "assign x := 0; ";
        text += "}";
    }
    return text + ";\n}\nsystem P;\n";
}

// `processes` processes P0, P1, ..., each a line a0 -> a1 -> ... of
// `edges` internal edges; no clock is used.
std::string lines(int processes, int edges)
{
    std::string text;
    for (int p = 0; p < processes; ++p) {
        text += "process P" + std::to_string(p) + "() {\n  state ";
        for (int l = 0; l <= edges; ++l)
            text += (l ? ", a" : "a") + std::to_string(l);
        text += ";\n  init a0;\n  trans ";
        for (int l = 0; l < edges; ++l)
            text += (l ? ", a" : "a") + std::to_string(l) + " -> a" + std::to_string(l + 1) + " { }";
        text += ";\n}\n";
    }
    text += "system P0";
    for (int p = 1; p < processes; ++p)
        text += ", P" + std::to_string(p);
    return text + ";\n";
}

// clock x; one process P climbing rungs l0 .. lk: li -> mi guarded
// x >= i + 1, li -> l(i+1), mi -> l(i+1); x <= 10k everywhere, never
// reset. With committed, every location but l0 and lk is committed.
std::string ladder(int k, bool committed)
{
    const std::string invariant = " { x <= " + std::to_string(10 * k) + " }";
    std::string text = "clock x;\nprocess P() {\n  state ";
    for (int i = 0; i <= k; ++i)
        text += (i ? ", " : "") + location(i) + invariant;
    for (int i = 0; i < k; ++i)
        text += ", m" + std::to_string(i) + invariant;
    text += ";\n";
    if (committed) {
        text += "  commit ";
        for (int i = 1; i < k; ++i)
            text += location(i) + ", ";
        for (int i = 0; i < k; ++i)
            text += (i ? ", m" : "m") + std::to_string(i);
        text += ";\n";
    }
    text += "  init l0;\n  trans ";
    for (int i = 0; i < k; ++i) {
        const std::string m = "m" + std::to_string(i);
        text += (i ? ",\n    " : "") + location(i) + " -> " + m + " { guard x >= " + std::to_string(i + 1) + "; }, " +
                location(i) + " -> " + location(i + 1) + " { }, " + m + " -> " + location(i + 1) + " { }";
    }
    return text + ";\n}\nsystem P;\n";
}

struct Row {
    std::string model;
    std::string property;
    int verdict;
};

// Every row under every order, both exact representations (the default
// one only under the sanitizers, where a check costs about a hundred
// times more) and all three reductions: the verdict, argued by hand, and
// at most `factor` times the distinct transitions the search walked (plus
// a few for tiny searches): depth first a state is explored at most once
// unstored and once stored, breadth first at most twice unstored and once
// stored (a stored state that a larger unstored one displaced may be
// explored once more; these models do not do that). Without reduction
// every state is explored once, so each transition is computed once. A
// leads-to property runs two searches over the same states. An
// exponential blow-up of paths shows as many times the distinct
// transitions.
void expectBoundedWork(const std::vector<Row>& rows)
{
    constexpr long budget = 200000;
    constexpr long factor = 3;
    const std::vector<int> representations =
        testing_build::sanitized ? std::vector<int>{1} : std::vector<int>{0, 1};
    for (const Row& row : rows) {
        ParsedModel model(row.model);
        const long searches = row.property.find("-->") != std::string::npos ? 2 : 1;
        for (int order : {0, 1, 2})
            for (int representation : representations)
                for (int reduction : {0, 1, 2}) {
                    const Search search{order, representation, reduction};
                    const Outcome outcome = check(model, row.property, search, budget);
                    SCOPED_TRACE(row.property + search.text() + "\n" + row.model);
                    EXPECT_EQ(outcome.answer, std::to_string(row.verdict));
                    const long bound = searches * (reduction == 0 ? outcome.distinct : factor * outcome.distinct + 8);
                    EXPECT_LE(outcome.successors, bound)
                        << outcome.successors << " successors, " << outcome.distinct << " distinct";
                }
    }
}

// The chain of 33 locations. The three A<> properties hold because every
// run ends in a deadlock: it must go on to l32 (the invariants, or the
// committed locations, allow no rest before) and stops there, at x = 1
// or at once; the property's clock disjunct splits the zones all the same.
// P.l3 and x > 0 alone is not inevitable: a run may leave l3 at once.
TEST(ReductionWork, ChainsSplitByTheProperty)
{
    const std::string plain = chain(32, true, false, false, 1);
    const std::string committed = chain(32, false, true, true, 2);
    const std::string committedButLast = chain(32, true, true, false, 1);
    std::vector<Row> rows;
    for (const std::string& model : {plain, committed, committedButLast}) {
        rows.push_back({model, "A<> (P.l3 and x > 0) or deadlock", SATISFIED});
        rows.push_back({model, "A<> (false and x > 3) or deadlock", SATISFIED});
        rows.push_back({model, "A<> (n == 1 and x > 0) or deadlock", SATISFIED});
        rows.push_back({model, "E<> P.l32 and (x > 0 or n == 0)", SATISFIED});
        rows.push_back({model, "A[] not deadlock", NOT_SATISFIED});
    }
    rows.push_back({plain, "A<> P.l3 and x > 0", NOT_SATISFIED});
    rows.push_back({plain, "E[] not P.l32 or x < 1", NOT_SATISFIED});
    rows.push_back({committedButLast, "P.l0 --> P.l32 and x == 1", SATISFIED});
    expectBoundedWork(rows);
}

// Three lines of six edges (343 states) and four of five (1296 states).
// Without invariants every state may wait for ever, so no end is
// inevitable; only the last state, where every line has ended, is
// deadlocked.
TEST(ReductionWork, InterleavedLines)
{
    const std::string three = lines(3, 6);
    const std::string four = lines(4, 5);
    std::vector<Row> rows = {
        {three, "E<> P0.a5 and deadlock", NOT_SATISFIED},
        {three, "E<> P0.a6 and P1.a6 and P2.a6", SATISFIED},
        {four, "E<> P0.a5 and deadlock", SATISFIED},
    };
    for (const std::string& model : {three, four}) {
        rows.push_back({model, "A[] true", SATISFIED});
        rows.push_back({model, "A[] not deadlock", NOT_SATISFIED});
        rows.push_back({model, "E[] not P2.a5", SATISFIED});
        rows.push_back({model, "A<> P0.a5", NOT_SATISFIED});
        rows.push_back({model, "P0.a1 --> P1.a2", NOT_SATISFIED});
    }
    expectBoundedWork(rows);
}

// A ladder of k = 30 rungs: every rung but the first is reached first
// straight on with x >= 0 and then by each detour with x >= 1, ..., a
// smaller zone each time. Stored, every later arrival is included in the
// first: 3k successors breadth first and depth first (a random order may
// take detours first and then explore every larger zone, a quadratic
// number of them). Unstored (every rung under reduction 2, the committed
// rungs under reduction 1), each arrival is a new state and is explored
// with every rung above it: 2k^2 + 1 successors depth first, quadratic
// and no more. Every run climbs to the top within x <= 300.
TEST(ReductionWork, LaddersWhoseLaterArrivalsAreSmaller)
{
    constexpr int k = 30;
    constexpr long budget = 200000;
    std::vector<Row> rows;
    for (bool committed : {false, true}) {
        const std::string model = ladder(k, committed);
        rows.push_back({model, "A[] x <= 300", SATISFIED});
        rows.push_back({model, "A<> P.l30", SATISFIED});
        rows.push_back({model, "E[] not P.l30", NOT_SATISFIED});
        rows.push_back({model, "E<> P.l30 and x < 1", SATISFIED});
    }
    expectBoundedWork(rows);
    for (const Row& row : rows) {
        ParsedModel model(row.model);
        for (int order : {0, 1, 2})
            for (int reduction : {0, 1, 2}) {
                const Search search{order, 1, reduction};
                SCOPED_TRACE(row.property + search.text() + "\n" + row.model);
                const Outcome outcome = check(model, row.property, search, budget);
                EXPECT_LE(outcome.successors, reduction == 0 && order < 2 ? 3 * k : 2 * k * k + 1)
                    << outcome.successors;
            }
    }
}

} // namespace
