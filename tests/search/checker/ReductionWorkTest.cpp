// The reductions store fewer states, and a state they leave unstored is
// explored again when reached again; the work must still stay within a
// small factor of the search that stores every state. Models whose state
// space is a short line but whose paths multiply: a chain whose zones the
// property splits into pieces that meet again at the next reset, and
// independent lines whose interleavings a depth-first search walks one by
// one. Each check counts its successors and gives up after a budget.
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

struct Row {
    std::string model;
    std::string property;
    int verdict;
};

// Every row under every order, both exact representations (the default
// one only under the sanitizers, where a check costs about a hundred
// times more) and both reductions: the verdict, argued by hand, and at
// most `factor` times the successors of the search that stores every
// state (plus a few for tiny searches).
void expectBoundedWork(const std::vector<Row>& rows)
{
    constexpr long budget = 200000;
    constexpr long factor = 3;
    const std::vector<int> representations =
        testing_build::sanitized ? std::vector<int>{1} : std::vector<int>{0, 1};
    for (const Row& row : rows) {
        ParsedModel model(row.model);
        for (int order : {0, 1, 2})
            for (int representation : representations) {
                const Outcome unreduced = check(model, row.property, {order, representation, 0}, budget);
                SCOPED_TRACE(row.property + " order " + std::to_string(order) + " representation " +
                             std::to_string(representation) + "\n" + row.model);
                EXPECT_EQ(unreduced.answer, std::to_string(row.verdict));
                for (int reduction : {1, 2}) {
                    const Outcome reduced = check(model, row.property, {order, representation, reduction}, budget);
                    EXPECT_EQ(reduced.answer, unreduced.answer) << "reduction " << reduction;
                    EXPECT_LE(reduced.successors, factor * unreduced.successors + 8)
                        << "reduction " << reduction << ": " << reduced.successors << " successors against "
                        << unreduced.successors;
                }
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

} // namespace
