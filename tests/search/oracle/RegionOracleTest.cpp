/*
 * Checks the region oracle against concrete clock points and against hand-worked verdicts. A
 * point's region is computed from its coordinates, scaled to twelfths. The test then asserts that
 * the oracle's delay successor, bound checks and resets agree with what the points do as time
 * passes or a clock is zeroed. Property parsing is checked by comparing each text with a fully
 * parenthesised twin. A table of small models and properties, each with the letter the oracle's
 * verdict must produce, is built in faultingRows and run by the last test.
 */
#include "tests/search/oracle/FaultingRows.h"
#include "tests/search/oracle/RegionOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using oracle::ArrayKind;
using oracle::Bound;
using oracle::Edge;
using oracle::IntCondition;
using oracle::IntUpdate;
using oracle::Kind;
using oracle::LetterRow;
using oracle::Location;
using oracle::Model;
using oracle::Op;
using oracle::Region;
using oracle::Regions;

// Points are scaled by 12: every region of two clocks holds a point whose
// coordinates are sixths, and from such a point every region time passes
// through holds one of the points reached by steps of a twelfth.
constexpr int scale = 12;

// The region of a point, found from its coordinates alone.
Region classify(const Regions& regions, const std::vector<int>& point)
{
    // m is the largest constant. A coordinate above m * scale lies in the unbounded part for that
    // clock, whatever its fraction.
    const int m = regions.maxConstant();
    Region r = regions.zero();
    // Holds the distinct nonzero fractional parts, in twelfths, of the clocks at or below the
    // constant. Their sorted order gives the ranks.
    std::vector<int> fractions;
    for (int c = 0; c < regions.clocks(); ++c)
        if (point[size_t(c)] <= m * scale && point[size_t(c)] % scale != 0)
            fractions.push_back(point[size_t(c)] % scale);
    // Sorting and removing duplicates lets clocks with equal fractions share a rank, and makes a
    // smaller fraction get a smaller rank. For example, with m = 1 the point {3, 8} gives
    // fractions {3, 8} and region (0.1, 0.2), while {3, 15} gives (0.1, 2.0).
    std::sort(fractions.begin(), fractions.end());
    fractions.erase(std::unique(fractions.begin(), fractions.end()), fractions.end());
    for (int c = 0; c < regions.clocks(); ++c) {
        const int v = point[size_t(c)];
        // Past the constant all values are equivalent, so integer m + 1 with rank 0 stands for the
        // whole unbounded part.
        if (v > m * scale) {
            r.integer[size_t(c)] = int8_t(m + 1);
            r.rank[size_t(c)] = 0;
            continue;
        }
        // Within range, the integer part is v / scale. Rank 0 means the value is an integer;
        // otherwise the rank is one more than the fraction's position among the sorted distinct
        // fractions. A value of exactly m * scale stays at integer m, rank 0.
        r.integer[size_t(c)] = int8_t(v / scale);
        r.rank[size_t(c)] =
            v % scale == 0
                ? int8_t(0)
                : int8_t(1 + (std::find(fractions.begin(), fractions.end(), v % scale) - fractions.begin()));
    }
    return r;
}

// Renders integer.rank for clock 0 and clock 1, so regions compare as strings and mismatches print
// readably.
std::string show(const Region& r)
{
    std::ostringstream s;
    s << '(' << int(r.integer[0]) << '.' << int(r.rank[0]) << ", " << int(r.integer[1]) << '.' << int(r.rank[1]) << ')';
    return s.str();
}

// From every point of a grid of sixths, time passes through the regions
// the delay successor lists, in its order; the bounds and the resets agree
// with the point's coordinates.
TEST(RegionOracle, RegionsFollowThePoints)
{
    for (int clocks : {1, 2})
        for (int m : {0, 1, 3}) {
            // Each combination of one or two clocks with constant 0, 1 or 3 gets its own Regions.
            const Regions regions(clocks, m);
            // Start points go up to two units past the constant, so starts inside, on and beyond
            // it are covered. With m = 1, top is 36 twelfths, that is 3.
            const int top = (m + 2) * scale;
            // Steps of scale / 6 = 2 twelfths put each coordinate on a sixth. With one clock the
            // inner loop runs once, with b = 0.
            for (int a = 0; a <= top; a += scale / 6)
                for (int b = 0; b <= (clocks == 2 ? top : 0); b += scale / 6) {
                    const std::vector<int> point = clocks == 2 ? std::vector<int>{a, b} : std::vector<int>{a};
                    const Region start = classify(regions, point);
                    std::ostringstream where;
                    where << "clocks " << clocks << " M " << m << " point " << a << "/12, " << b << "/12 "
                          << show(start);
                    // Attaches the clock count, constant, point and start region to every failure
                    // below.
                    SCOPED_TRACE(where.str());
                    // Delays.
                    Region expected = start;
                    // Time advances one twelfth at a time. The last delay, top + scale, lifts
                    // every coordinate above m * scale from any start, so the walk ends where all
                    // clocks are past the constant. Each change of region must be exactly the next
                    // delay successor, so no region may be skipped.
                    for (int d = 1; d <= top + scale; ++d) {
                        std::vector<int> later = point;
                        for (int& v : later)
                            v += d;
                        const Region now = classify(regions, later);
                        // Staying in the same region between steps does not advance the expected
                        // region.
                        if (now == expected)
                            continue;
                        expected = regions.delaySuccessor(expected);
                        // ASSERT ends this test at the first divergence, since every later step
                        // would build on the wrong region.
                        ASSERT_EQ(show(now), show(expected)) << "after " << d << "/12";
                    }
                    // The final region, with all clocks beyond the constant, must be its own delay
                    // successor. After it, each clock bound with constant 0 to m must hold in the
                    // start region exactly when it holds for the point compared at k * scale.
                    EXPECT_EQ(show(regions.delaySuccessor(expected)), show(expected)) << "the last region";
                    // Bounds.
                    for (int c = 0; c < clocks; ++c)
                        for (Op op : {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt, Op::Ne})
                            for (int k = 0; k <= m; ++k)
                                EXPECT_EQ(regions.holds(start, Bound{c, op, k}),
                                          oracle::compare(point[size_t(c)], op, k * scale))
                                    << oracle::text(Bound{c, op, k});
                    // Resets.
                    for (int c = 0; c < clocks; ++c) {
                        // The expected region comes from zeroing one coordinate and reclassifying,
                        // so reset must also re-rank the remaining fractions. With m = 1,
                        // resetting clock 0 of {3, 8}, region (0.1, 0.2), gives {0, 8}, region
                        // (0.0, 0.1).
                        std::vector<int> reset = point;
                        reset[size_t(c)] = 0;
                        EXPECT_EQ(show(regions.reset(start, c)), show(classify(regions, reset)));
                    }
                }
        }
}

// Property texts that parse alike, the second parenthesised as the
// grammar's precedences have it.
TEST(RegionOracle, PropertiesParseWithTheGrammarsPrecedences)
{
    // The model supplies the clocks, n, the two-entry array and location A that the property texts
    // refer to.
    Model m;
    m.clocks = 2;
    m.hasInt = true;
    m.arrayKind = ArrayKind::Ranged;
    m.array = {0, 1};
    m.locations = {Location{"A", {}, Kind::Normal}};
    // The cases pin these precedences. Word not binds looser than && and || but tighter than and.
    // Imply shares a level with or and groups left to right. And binds tighter than both, and -->
    // lies below all of them. Arithmetic groups as usual, with / and % above - and subtraction
    // associating left.
    const std::pair<const char*, const char*> cases[] = {
        {"E<> a[n] == 0 and not deadlock", "E<> (a[n] == 0) and (not deadlock)"},
        {"E<> not deadlock and a[n] == 0", "E<> (not deadlock) and (a[n] == 0)"},
        {"E<> not deadlock && x > 3", "E<> not (deadlock && x > 3)"},
        {"E<> not deadlock || x > 3 and n == 1", "E<> (not (deadlock || x > 3)) and n == 1"},
        {"E<> n == 1 imply n == 2 or n == 3", "E<> ((n == 1 imply n == 2) or n == 3)"},
        {"E<> n == 1 or n == 2 imply n == 3", "E<> ((n == 1 or n == 2) imply n == 3)"},
        {"E<> n == 1 and n == 2 imply n == 3", "E<> ((n == 1 and n == 2) imply n == 3)"},
        {"E<> n == 1 imply n == 2 and n == 3", "E<> (n == 1 imply (n == 2 and n == 3))"},
        {"E<> n == 1 imply n == 2 imply n == 3", "E<> ((n == 1 imply n == 2) imply n == 3)"},
        {"E<> not n == 1 imply n == 2", "E<> ((not n == 1) imply n == 2)"},
        {"E<> n == 1 || n == 2 && n == 3", "E<> (n == 1 || (n == 2 && n == 3))"},
        {"E<> x <= a[n] || n >= 2", "E<> (x <= a[n]) || (n >= 2)"},
        {"E<> y > a[n] - 1 && x < 3 / n", "E<> (y > (a[n] - 1)) && (x < (3 / n))"},
        {"E<> a[n + 1] - 1 / n == 0", "E<> (a[n + 1] - (1 / n)) == 0"},
        {"E<> 6 / n % 4 == 1", "E<> ((6 / n) % 4) == 1"},
        {"E<> n - 1 - 1 == 1", "E<> ((n - 1) - 1) == 1"},
        {"E<> a[a[n]] != n % (n - 1)", "E<> (a[(a[n])] != (n % (n - 1)))"},
        {"P.A and n < 2 --> x <= a[n] imply deadlock", "(P.A and (n < 2)) --> ((x <= a[n]) imply deadlock)"},
    };
    // Both texts are parsed and printed with oracle::text, so a pair passes when the two parses
    // render alike. The written text labels a mismatch.
    for (const auto& [written, parenthesised] : cases)
        EXPECT_EQ(oracle::text(m, oracle::parseProperty(m, written)),
                  oracle::text(m, oracle::parseProperty(m, parenthesised)))
            << written;
}

} // namespace

namespace oracle {

namespace {

// Builds a model with the integer n and its initial value, the array a and its kind, and the given
// locations and edges. Every other field keeps Model's defaults.
Model faultModel(std::vector<Location> locations, std::vector<Edge> edges, int initialN, ArrayKind kind,
                 std::vector<int> array)
{
    Model m;
    m.hasInt = true;
    m.initialN = initialN;
    m.arrayKind = kind;
    m.array = std::move(array);
    m.locations = std::move(locations);
    m.edges = std::move(edges);
    return m;
}

// Builds an edge with an optional update of n and an optional reset of clock 0, the x of the
// properties. Its guard, condition and sync stay at their defaults.
Edge move(int source, int target, IntUpdate update = {}, bool resetX = false)
{
    Edge e;
    e.source = source;
    e.target = target;
    e.update = update;
    e.reset[0] = resetX;
    return e;
}

Location place(const char* name, std::vector<Bound> invariant = {})
{
    return {name, std::move(invariant), Kind::Normal};
}

} // namespace

// Each row holds an explanation, a model, a property text and the letter the verdict must give,
// one of 'T', 'F' and 'M'. Several models are copies of earlier ones with one field changed, so
// each copy must be taken before the original is altered further.
std::vector<LetterRow> faultingRows()
{
    // Sets n to 2, one past the last index of the two-entry arrays used below.
    const IntUpdate toTwo{IntUpdate::Set, 2};
    // n = 2, a[2] does not exist; A cannot move.
    const Model stuck = faultModel({place("A")}, {}, 2, ArrayKind::Plain, {0, 0});
    // A -> B sets n = 2 (and x = 0): a[n] faults in B alone.
    const Model leave = faultModel({place("A"), place("B")}, {move(0, 1, toTwo, true)}, 0, ArrayKind::Plain, {0, 0});
    // n = 2 in A (x <= 1), which cannot move: the run stops at x = 1.
    const Model upToOne = faultModel({place("A", {{0, Op::Le, 1}})}, {}, 2, ArrayKind::Plain, {0, 0});
    // Like upToOne but with the strict invariant x < 1 and a ranged array, so the run never
    // reaches x = 1.
    const Model belowOne = faultModel({place("A", {{0, Op::Lt, 1}})}, {}, 2, ArrayKind::Ranged, {0, 0});
    // With no invariant, time may pass for ever in A with n = 2.
    const Model forever = faultModel({place("A")}, {}, 2, ArrayKind::Ranged, {0, 0});
    // a[n - 1] is a[1] = 1 in A (x <= 1).
    const Model bounded = faultModel({place("A", {{0, Op::Le, 1}})}, {}, 2, ArrayKind::Ranged, {2, 1});
    // A (x <= 1) must leave for B, which sets n = 2; a = {1, 1}.
    const Model forced =
        faultModel({place("A", {{0, Op::Le, 1}}), place("B")}, {move(0, 1, toTwo)}, 0, ArrayKind::Constant, {1, 1});
    // A (x <= 1) -> B -> C, which sets n = 2; a = {0, 0}.
    const Model beyond = faultModel({place("A", {{0, Op::Le, 1}}), place("B"), place("C")},
                                    {move(0, 1), move(1, 2, toTwo)}, 0, ArrayKind::Ranged, {0, 0});
    // No constant but a's reaches 2.
    const Model open = faultModel({place("A")}, {}, 0, ArrayKind::Ranged, {2, 0});
    // n = 0; A cannot move, and x stays at most 1 (or 0, A being urgent);
    // or A loops, x at most 1.
    const Model stuckBelowOne = faultModel({place("A", {{0, Op::Le, 1}})}, {}, 0, ArrayKind::Plain, {0, 0});
    // Written out because place only makes normal locations.
    const Model stuckUrgent = faultModel({{"A", {}, Kind::Urgent}}, {}, 0, ArrayKind::Plain, {0, 0});
    // The self-loop has no update or reset, so it leaves n and x unchanged.
    const Model loopBelowOne = faultModel({place("A", {{0, Op::Le, 1}})}, {move(0, 0)}, 0, ArrayKind::Plain, {0, 0});
    // A counts n up to 3, at any time.
    Model counts = faultModel({place("A")}, {move(0, 0, {IntUpdate::Increment, 0})}, 0, ArrayKind::None, {});
    // The condition n < 3 stops the increments at 3, so n takes 0, 1, 2 and 3. At n = 0 and n = 1,
    // the divisors n and n - 1 become zero.
    counts.edges[0].condition = {IntCondition::Lt, 3};
    // A -> B on x > 2 (or x > 1) sets n = 2, B has x <= 2: a[n] faults in B
    // on valuations the invariant excludes alone, or past x <= 2.
    Model cutWholly = faultModel({place("A"), place("B", {{0, Op::Le, 2}})}, {move(0, 1, toTwo)}, 0,
                                 ArrayKind::Ranged, {0, 0});
    cutWholly.edges[0].guard = {{0, Op::Gt, 2}};
    // A copy, so cutWholly keeps its guard x > 2. Only the guard differs.
    Model cutInPart = cutWholly;
    cutInPart.edges[0].guard = {{0, Op::Gt, 1}};
    // The same cut by the receiver's target: P's A -> B sends on c0, Q's
    // Q0 -> Q1 (x <= 2) receives; as a broadcast too.
    Model cutAtReceiver = cutInPart;
    // Clearing B's invariant leaves the receiver's target Q1 as the only thing that cuts the move.
    cutAtReceiver.locations[1].invariant.clear();
    // P's edge sends on channel 0. The broadcast list holds one flag, for that channel, and here
    // it is off.
    cutAtReceiver.edges[0].sync = {0, true};
    cutAtReceiver.broadcast = {false};
    // Q's edge from Q0 to Q1 receives on the same channel. partner holds Q's locations and edges.
    Edge receive = move(0, 1);
    receive.sync = {0, false};
    cutAtReceiver.partner = {{place("Q0"), place("Q1", {{0, Op::Le, 2}})}, {receive}};
    // The same model with channel 0 made a broadcast.
    Model cutAtBroadcast = cutAtReceiver;
    cutAtBroadcast.broadcast = {true};
    // n = 2 throughout: (n - 1) * 1073741823 is out of range, and a[n] - 1
    // times it is 0.
    const Model beyondRange = faultModel({place("A", {{0, Op::Le, 3}})}, {}, 2, ArrayKind::Ranged, {0, 0, 1});
    // Rows sharing a model ask different properties of the same states. Paired rows that swap
    // operands show that the letter depends on whether a deciding operand comes before the
    // faulting one.
    return {
        {"the edge is never taken; staying in A passes x > 3", cutWholly, "E[] x <= 3 and a[n] == 0", 'F'},
        {"the same", cutWholly, "A<> x > 3 or a[n] == 1", 'T'},
        {"from x = 3 the run goes on", cutWholly, "P.A --> x != 3 or a[n] == 1", 'T'},
        {"B is entered at x in (1, 2]", cutInPart, "P.A --> x > 3 or x <= 2 or a[n] == 1", 'T'},
        {"the same", cutInPart, "A<> x > 3 or x <= 2 and P.B or a[n] == 1", 'T'},
        {"B has P.A or x > 2 false", cutInPart, "E[] (P.A or x > 2) and x <= 3 and (x <= 2 or a[n] == 0)", 'F'},
        {"B faults at x = 2, a state", cutInPart, "A[] not P.B or x < 2 or a[n] == 0", 'M'},
        {"Q1 cuts the synchronisation", cutAtReceiver, "P.A --> x > 3 or x <= 2 or a[n] == 1", 'T'},
        {"the same", cutAtReceiver, "A<> x > 3 or x <= 2 and Q.Q1 or a[n] == 1", 'T'},
        {"the same", cutAtReceiver, "E[] (P.A or x > 2) and x <= 3 and (x <= 2 or a[n] == 0)", 'F'},
        {"Q1 cuts the broadcast", cutAtBroadcast, "P.A --> x > 3 or x <= 2 or a[n] == 1", 'T'},
        {"the same", cutAtBroadcast, "E<> P.B and x > 2", 'F'},
        {"the bound is out of range everywhere", beyondRange, "E<> x < (n - 1) * 1073741823", 'M'},
        {"n == 2 decides first", beyondRange, "E<> n == 2 or x < (n - 1) * 1073741823", 'T'},
        {"the bound is reached first", beyondRange, "E<> x < (n - 1) * 1073741823 or n == 2", 'M'},
        {"the bound a[2] - 1 times 1073741823 is 0", beyondRange, "A[] x >= (a[n] - 1) * 1073741823", 'T'},
        {"x > 0 decides before the bound where it holds; x = 0 faults", beyondRange,
         "A[] x > 0 or x < (n - 1) * 1073741823", 'M'},
        {"staying in A stops at x = 3", beyondRange, "A<> x > 3 and x > (n - 1) * 1073741823", 'F'},
        {"a[n] faults everywhere, so the conjunction does", stuck, "E<> a[n] == 0 and not deadlock", 'M'},
        {"the implication faults at its left", stuck, "A[] a[n] == 0 imply deadlock", 'M'},
        {"not deadlock is false everywhere and ends the conjunction", stuck, "E<> not deadlock and a[n] == 0", 'F'},
        {"in B the disjunction faults at its left", leave, "E<> P.B and (a[n] == 0 or x >= 0)", 'M'},
        {"A satisfies it; B faults and nothing is false", leave, "A[] (P.B imply (a[n] == 0 and x > 5))", 'M'},
        {"x >= 0 ends the disjunction; n is never 3", leave, "E<> (x >= 0 or a[n] == 0) and n == 3", 'F'},
        {"x < 0 ends the conjunction; n is never 3", leave, "A[] (x < 0 and a[n] == 0) or n != 3", 'T'},
        {"the docs' session: B faults, nothing is false", leave, "A[] (P.B imply a[n] != 0)", 'M'},
        {"B starts the runs with q faulting", leave, "P.B --> a[n] == 0", 'M'},
        {"n == 2 ends the disjunction in B", leave, "E<> P.B and (n == 2 or a[n] == 0)", 'T'},
        {"in B the range test is false: a counter-example", leave, "A[] (P.B imply n < 2 && a[n] == 0)", 'F'},
        {"the range test keeps a[n] from B", leave, "A[] (n < 2 imply a[n] == 0)", 'T'},
        {"p faults in B, though q never fails", leave, "a[n] == 0 --> true", 'M'},
        {"staying in A for ever never reaches B, whatever B's fault", leave, "(P.A or a[n] == 0) --> P.B", 'F'},
        {"staying in A keeps a[0] == 0", leave, "E[] a[n] == 0", 'T'},
        {"staying in A keeps p false; B faults", leave, "A<> P.B and a[n] == 0", 'F'},
        {"x <= 3 ends the disjunction; the run stops at x = 1", upToOne, "E[] (x <= 3 or a[n] == 0) imply n == 2",
         'T'},
        {"p is false everywhere", upToOne, "A<> (x <= 3 or a[n] == 0) and n != 2", 'F'},
        {"the clock bound faults at the initial state", upToOne, "A<> x <= a[n] || n >= 2", 'M'},
        {"x < 1 fails at x = 1, where a[n] faults: the delay meets it", upToOne, "E[] x < 1 || a[n] == 0", 'M'},
        {"the run stops short of x = 1", belowOne, "E[] x < 1 || a[n] == 0", 'T'},
        {"delaying for ever passes x = 1", forever, "E[] x < 1 || a[n] == 0", 'M'},
        {"not p holds below 1 and faults from 1 on", upToOne, "A<> x >= 1 and a[n] == 0", 'M'},
        {"the same, the run stopping short of 1", belowOne, "A<> x >= 1 and a[n] == 0", 'F'},
        {"the clock bound faults everywhere", forever, "E<> x > a[n]", 'M'},
        {"x never passes a[1] = 1", bounded, "E<> x > a[n - 1]", 'F'},
        {"x reaches a[1] = 1", bounded, "E<> x >= a[n - 1]", 'T'},
        {"the same", bounded, "A[] x <= a[n - 1]", 'T'},
        {"the same: x = 1 is a counter-example", bounded, "A[] x < a[n - 1]", 'F'},
        {"the run must leave A for B, where p faults", forced, "E[] a[n] == 1", 'M'},
        {"the same for not p", forced, "A<> a[n] != 1", 'M'},
        {"from A the runs must reach B, where q faults", forced, "P.A --> a[n] == 0", 'M'},
        {"P.B ends the disjunction in B", forced, "P.A --> P.B or a[n] == 0", 'T'},
        {"the same in the other order faults in B", forced, "P.A --> a[n] == 0 or P.B", 'M'},
        {"the fault in C lies behind B, where p is false", beyond, "E[] not P.B and a[n] == 0", 'F'},
        {"A satisfies p", beyond, "E<> not P.B and a[n] == 0", 'T'},
        {"B falsifies p", beyond, "A[] not P.B and a[n] == 0", 'F'},
        {"x in (1, 2) lies below a[0] = 2", open, "E<> x > 1 and x < a[n]", 'T'},
        {"x >= 2 never holds and ends the conjunction before 1 / 0", stuckBelowOne,
         "A[] (x >= 2 && 1 / n < 0) || true", 'T'},
        {"the same before a[2]", stuckBelowOne, "A[] (x >= 2 && a[n + 2] < 0) || n < 2", 'T'},
        {"the same with x = 0 alone", stuckUrgent, "A[] (x >= 2 && 1 / n < 0) || n < 2", 'T'},
        {"x > 0 never holds in urgent A", stuckUrgent, "A[] (x > 0 && a[n + 2] < 0) || true", 'T'},
        {"x reaches (0, 1], where 1 / 0 faults", stuckBelowOne, "A[] (x > 0 && 1 / n < 0) || true", 'M'},
        {"x >= 2 never holds, the loop keeping x at most 1", loopBelowOne, "A[] (x >= 2 && 1 / n < 0) || n < 2", 'T'},
        {"6 / 3 == 2", counts, "E<> 6 / n == 2", 'T'},
        {"6 / 0 faults, the rest differ from 7", counts, "A[] 6 / n != 7", 'M'},
        {"n == 0 ends the disjunction before 6 / 0", counts, "A[] n == 0 or 6 / n >= 2", 'T'},
        {"the same in the other order", counts, "A[] 6 / n >= 2 or n == 0", 'M'},
        {"3 % 2 == 1", counts, "E<> n % (n - 1) == 1", 'T'},
        {"the same is a counter-example", counts, "A[] n % (n - 1) == 0", 'F'},
        {"n == 1 faults; 0 % -1 and 2 % 1 are 0; n == 3 ends the implication", counts,
         "A[] n != 3 imply n % (n - 1) == 0", 'M'},
        {"p faults at the initial state", counts, "E[] n < 3 imply 6 / n > 1", 'M'},
        {"staying at n = 0 for ever", counts, "A<> n == 3", 'F'},
        {"n == 1 starts the runs with 3 / 0", counts, "n == 1 --> 3 / (n - 1) == 0", 'M'},
        {"3 % 0 faults; 3 % 1 is 0 and x > 0 is reached", counts, "E<> x > 3 % n", 'T'},
    };
}

} // namespace oracle

namespace {

// The letters of the rows above, worked out by hand.
TEST(RegionOracle, FaultingPropertiesHaveTheirLetters)
{
    // Each row's explanation, property and printed model go into the trace, so a wrong letter
    // names its hand-worked case.
    for (const LetterRow& row : oracle::faultingRows()) {
        SCOPED_TRACE(std::string(row.why) + "\n" + row.property + "\n" + oracle::text(row.model));
        // parseProperty takes the row's own model, which supplies the locations and variables the
        // text names.
        EXPECT_EQ(oracle::verdict(row.model, oracle::parseProperty(row.model, row.property)), row.letter);
    }
}

} // namespace
