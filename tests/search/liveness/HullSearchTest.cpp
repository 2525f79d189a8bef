// Searches over convex hulls end, and answer M where the exact search
// finds something; where it finds nothing they answer the exact letter or
// M. The models have properties whose clock terms split zones at a point
// (x == 1, x != 1) into pieces that a hull merges again, which the
// liveness search meets on its own path. Every check counts its successors
// and gives up after a budget, so a search that does not end fails.
#include "search/successor/ReductionMode.h"
#include "tests/search/checker/CountedCheck.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using counted::check;
using counted::Outcome;

constexpr int yes = SATISFIED, no = NOT_SATISFIED, maybe = MAYBE_SATISFIED;

struct Model {
    const char* name;
    const char* text;
};

// l0 may leave at y = 1 and resets x; l1 returns while x <= 2. From y = 1
// on, y - x = 1 for ever. A run that takes the edges at once loops in zero
// time at x = 0, y = 1 and is never deadlocked; l0 is deadlocked once y > 1
// and l1 once x > 2. The first edge is taken at x = y = 1, and waiting
// for ever passes x = 1 too.
const Model zeroTimeLoop{"zeroTimeLoop",
                         "clock x, y;\nprocess T() {\nstate l0, l1;\ninit l0;\n"
                         "trans l0 -> l1 { guard y == 1; assign x = 0; }, l1 -> l0 { guard x <= 2; };\n"
                         "}\nsystem T;\n"};
// A and B swap at x = 1, each resetting x: a run either keeps x within
// [0, 1] by swapping or waits for ever, and every run passes x = 1.
// Waiting in A past x = 1 disables its edge for good.
const Model pointSwap{"pointSwap",
                      "clock x;\nprocess T() {\nstate A, B;\ninit A;\n"
                      "trans A -> B { guard x == 1; assign x = 0; }, B -> A { guard x == 1; assign x = 0; };\n"
                      "}\nsystem T;\n"};
// l0 enters l1 whenever y <= 3; l1 returns at x = 0 (resetting x) or at
// y = 1. Zero-time loops run at x = y = 0 and at x = y = 1; l0 is
// deadlocked once y > 3.
const Model twoReturns{"twoReturns",
                       "clock x, y;\nprocess T() {\nstate l0, l1 { y <= 3 };\ninit l0;\n"
                       "trans l0 -> l1 { }, l1 -> l0 { guard x == 0; assign x = 0; },\n"
                       "      l1 -> l0 { guard y == 1; };\n"
                       "}\nsystem T;\n"};
// Without resets: l0 and l1 swap at x = 1 only, in zero time for ever.
const Model pointPingPong{"pointPingPong",
                          "clock x, y;\nprocess T() {\nstate l0, l1;\ninit l0;\n"
                          "trans l0 -> l1 { guard x == 1; }, l1 -> l0 { guard x == 1; };\n"
                          "}\nsystem T;\n"};
// l0 (y <= 3) leaves from y = 1 on, resetting x; l1 returns while
// y <= 1, resetting y. Time passes along the cycle, and no valuation on it
// is deadlocked.
const Model resetBothWays{"resetBothWays",
                          "clock x, y;\nprocess T() {\nstate l0 { y <= 3 }, l1;\ninit l0;\n"
                          "trans l0 -> l1 { guard y >= 1; assign x = 0; }, l1 -> l0 { guard y <= 1; assign y = 0; };\n"
                          "}\nsystem T;\n"};

struct Row {
    const Model* model;
    const char* property;
    int exact;
    // The answer over convex hulls: M where the exact search finds a
    // witness or counter-example, else the exact letter or M.
    int over;
};

const Row rows[] = {
    {&zeroTimeLoop, "E[] x == 1 || not deadlock", yes, maybe},
    {&zeroTimeLoop, "A<> (x != 1) && deadlock", no, maybe},
    {&zeroTimeLoop, "true --> x != 1 && deadlock", no, maybe},
    {&zeroTimeLoop, "E[] x <= 1 || not deadlock", yes, maybe},
    {&zeroTimeLoop, "E[] (x == 1 && y == 1) || (x != 1 && not deadlock)", yes, maybe},
    {&zeroTimeLoop, "E[] x != 1", no, no},
    {&zeroTimeLoop, "A<> x == 1", yes, yes},
    {&zeroTimeLoop, "T.l1 --> x == 1 || deadlock", no, maybe},
    {&zeroTimeLoop, "E<> T.l1 && x == 1", yes, maybe},
    {&zeroTimeLoop, "A[] x != 1 || y == 1 || T.l1", no, maybe},
    {&zeroTimeLoop, "E<> x == 1 && y == 3", no, no},
    {&pointSwap, "E[] x <= 1", yes, maybe},
    {&pointSwap, "E[] x == 1 || x < 1", yes, maybe},
    {&pointSwap, "E[] x < 1", no, no},
    {&pointSwap, "E[] x != 1", no, no},
    {&pointSwap, "E[] x == 0 || x > 1", no, no},
    {&pointSwap, "A<> x == 1", yes, yes},
    {&pointSwap, "T.A --> T.B", no, maybe},
    {&pointSwap, "T.A --> x == 1", no, maybe},
    {&pointSwap, "T.A && x <= 1 --> x == 1", yes, yes},
    {&pointSwap, "A[] x <= 1 || T.A", no, maybe},
    {&twoReturns, "E[] x == 1 || y == 2 || not deadlock", yes, maybe},
    {&twoReturns, "A<> (y == 1) && deadlock", no, maybe},
    {&twoReturns, "E[] y != 1", yes, maybe},
    {&twoReturns, "A<> x != 1", yes, yes},
    {&twoReturns, "T.l1 --> x != 1", no, maybe},
    {&pointPingPong, "E[] x == 1 || not deadlock", yes, maybe},
    {&pointPingPong, "A<> (x == 1 || y == 2) && deadlock", no, maybe},
    {&pointPingPong, "E[] x == 1 || y == 2", no, no},
    {&resetBothWays, "E[] x == 1 || y == 2 || not deadlock", yes, maybe},
    {&resetBothWays, "A<> (x == 1 || y == 2) && deadlock", no, maybe},
    {&resetBothWays, "A<> x == 0", yes, yes},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.model->name << ": " << row.property; }

class HullSearch : public testing::TestWithParam<Row> {};

// The row under every order, representation and reduction.
TEST_P(HullSearch, EndsWithMaybeOrTheExactLetter)
{
    // A few dozen successors answer each check; a search that does not
    // end meets the budget within a second.
    constexpr long budget = 2000;
    // The checker sets the process-wide mode; later tests expect it back.
    struct RestoreMode {
        int mode = getReductionMode();
        ~RestoreMode() { setReductionMode(mode); }
    } restore;
    const Row& row = GetParam();
    ParsedModel model(row.model->text);
    const std::string property(row.property);
    const bool finds = (property.rfind("E", 0) == 0) == (row.exact == yes);
    for (int order : {0, 1, 2})
        for (int representation : {0, 1, 2, 3})
            for (int reduction : {0, 1, 2}) {
                const counted::Search search{order, representation, reduction};
                SCOPED_TRACE(property + search.text() + "\n" + row.model->text);
                const int expected = representation == 3                 ? row.over
                                     : representation == 2 && !finds ? maybe
                                                                     : row.exact;
                const Outcome outcome = check(model, property, search, budget);
                EXPECT_EQ(outcome.answer, std::to_string(expected));
            }
}

INSTANTIATE_TEST_SUITE_P(SplitZones, HullSearch, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return info.param.model->name + std::to_string(info.index);
                         });

} // namespace
