/*
 * Tests the deadlock predicate `CDDDeadlockExpr` against clock sets worked out by hand. Each test
 * builds a one-process network from template text through `CheckerModel`, makes a state whose zone
 * is a list of clock difference bounds, and compares the results of the helper, `evaluate`,
 * `negate` and `restrict` with unions of zones turned into CDDs. The fixed cases cover invariants,
 * urgent and committed locations, resets, non-convex results, and zone versus valuation scope.
 * Random rounds check that `hasDeadlock` agrees with the diagram and that cutting a zone commutes
 * with its deadlocked part. Later tests cover deadlock inside conjunctions, negated disjunctions
 * and the normal form, and releasing expressions after the diagram library is shut down.
 */
#include "tests/search/checker/CheckerModel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Clock indices as used in the zone entries, where index 0 is the reference clock; the template
// text declares x before y to match.
const uint32_t x = 1, y = 2;

// Template text: one process P built from `body`.
std::string network(const std::string& body) { return "clock x, y;\nprocess P() {\n" + body + "}\nsystem P;\n"; }

// One fixed case: a model body, the zone of the state to judge, and the exact deadlocked set that
// the helper, `evaluate` and `restrict` must all agree on.
struct DeadlockCase {
    const char* name;
    std::string body;
    // Each entry reads as clock i minus clock j bounded by the number, and the bound is strict
    // when the flag is set; for example {0, x, -4, true} means x > 4.
    Zone zone;
    // The deadlocked part as a union of zones.
    std::vector<Zone> deadlocked;
};

// The diagonal x = y with both clocks in [0, 5]. Bounding both differences by 0 pins y to x, so
// only delay moves along it.
const Zone upToFive{{x, 0, 5, false}, {y, 0, 5, false}, {x, y, 0, false}, {y, x, 0, false}};

// An empty `deadlocked` list means nothing is deadlocked, which the test reads as both `evaluate`
// false and `restrict` leaving the list empty.
std::vector<DeadlockCase> deadlockCases()
{
    // Worked case, the non-convex one: from (x, y), waiting d needs y + d >= 5 and x + d <= 4, so
    // it needs x <= 4 and y - x >= 1. (2, 4) waits 1 to (3, 5) and leaves; (3, 3.5) is stuck
    // because y - x < 1. Hence the two pieces x > 4 and y - x < 1.
    return {
        {"no edge: everything", "state A; init A;\n", {}, {{}}},
        {"the guard is reached by waiting", "state A { x <= 5 }; init A;\ntrans A -> A { guard x >= 3; };\n",
         upToFive, {}},
        {"the guard lies beyond the invariant", "state A { x <= 5 }; init A;\ntrans A -> A { guard x >= 7; };\n",
         upToFive, {upToFive}},
        {"urgent: only the guard's part leaves",
         "state A; urgent A; init A;\ntrans A -> A { guard x >= 3; };\n", upToFive,
         {{{x, 0, 3, true}, {x, y, 0, false}, {y, x, 0, false}}}},
        {"committed: no waiting for the guard", "state A; commit A; init A;\ntrans A -> A { guard x >= 3; };\n",
         {{x, 0, 1, false}, {0, x, -1, false}, {x, y, 0, false}, {y, x, 0, false}},
         {{{x, 0, 1, false}, {0, x, -1, false}, {x, y, 0, false}, {y, x, 0, false}}}},
        {"the target's invariant forbids the edge",
         "state A { x <= 5 }, B { y <= 1 }; init A;\ntrans A -> B { guard x >= 3; };\n", upToFive, {upToFive}},
        {"a reset lets the target's invariant hold",
         "state A { x <= 5 }, B { y <= 1 }; init A;\ntrans A -> B { guard x >= 3; assign y := 0; };\n", upToFive,
         {}},
        // A box that time does not close: the edge needs y >= 5 while x <= 4,
        // so what has x > 4, or y too close to x, can never leave.
        {"a part that is not convex",
         "state A; init A;\ntrans A -> A { guard y >= 5 && x <= 4; };\n",
         {{x, 0, 10, false}, {y, 0, 10, false}},
         {{{x, 0, 10, false}, {y, 0, 10, false}, {0, x, -4, true}},
          {{x, 0, 10, false}, {y, 0, 10, false}, {y, x, 1, true}}}},
        // B was entered with x reset after y: waiting ends at y = 1 with x
        // still below 1 unless x = y.
        {"a reset left the guard's clock behind the invariant's",
         "state B { y <= 1 }, C; init B;\ntrans B -> C { guard x >= 1; assign y := 0; };\n",
         {{y, 0, 1, false}, {x, y, 0, false}}, {{{y, 0, 1, false}, {x, y, 0, true}}}},
        {"two edges cover the zone only together",
         "state A { x <= 10 }; init A;\ntrans A -> A { guard y >= 5 && x <= 4; }, A -> A { guard x >= 4; };\n",
         {{x, 0, 10, false}, {y, 0, 10, false}},
         {}},
    };
}

// Cross-checks the four views of one case: the helper's diagram, `evaluate` of deadlock and of its
// negation, and the split that `restrict` makes.
TEST(DeadlockExprTest, TheDeadlockedPartOfAState)
{
    for (const DeadlockCase& c : deadlockCases()) {
        SCOPED_TRACE(c.name);
        CheckerModel m(network(c.body));
        ASSERT_TRUE(m.model.system);
        // The state is made here once and reused for the clones below; only the clones are given
        // back through `releaseAll`.
        GlobalState* s = m.state(c.zone);
        const base::Handle<CDDDeadlockExpr> deadlock = new CDDDeadlockExpr(m.model.system.get());
        const TCTLExpressionHandle notDeadlock = deadlock->negate();

        CDD expected(cdd_false);
        for (const Zone& piece : c.deadlocked) {
            CDD zone = m.diagram(piece);
            // Flipping the low bit of a CDD reference negates it, so the AND of two negations,
            // negated again, is their union (De Morgan); starting from `cdd_false` this folds the
            // pieces into one diagram.
            expected = cdd_apply(expected.ref() ^ 1, zone.ref() ^ 1, CDD_AND) ^ 1;
        }
        const CDD found = deadlock->getDeadlockHelper()->deadlockedZone(s);
        EXPECT_TRUE(CheckerModel::same(found, expected));

        // A copy of the zone is taken before evaluation, so the zone can be compared afterwards
        // and shown to be unchanged by either `evaluate` call.
        const Region* before = region::clone(s->getZone());
        EXPECT_EQ(deadlock->evaluate(*s), !c.deadlocked.empty());
        // not deadlock holds where some valuation is not deadlocked.
        const bool wholly = CheckerModel::same(expected, region::toCDD(s->getZone()));
        EXPECT_EQ(notDeadlock->evaluate(*s), !wholly);
        EXPECT_TRUE(region::equals(before, s->getZone())) << "evaluation keeps the zone";
        // The clone was held through a const pointer for the comparison, so the const is cast away
        // only to free it.
        region::destroy(const_cast<Region*>(before));

        // The pieces of both sides make up the zone; those of deadlock are
        // its deadlocked part.
        StateList dead{s->clone()};
        StateList live{s->clone()};
        deadlock->restrict(dead);
        notDeadlock->restrict(live);
        EXPECT_EQ(dead.empty(), c.deadlocked.empty());
        EXPECT_TRUE(CheckerModel::same(CheckerModel::unionOf(dead), expected));
        // The union of the dead and the live pieces, built with the same De Morgan trick as above,
        // must equal the whole zone.
        CDD both(cdd_apply(CheckerModel::unionOf(dead).ref() ^ 1, CheckerModel::unionOf(live).ref() ^ 1, CDD_AND) ^ 1);
        EXPECT_TRUE(CheckerModel::same(both, region::toCDD(s->getZone())));
        for (const GlobalState* piece : live)
            for (const GlobalState* other : dead) {
                CDD overlap(cdd_apply(region::toCDD(piece->getZone()).ref(), region::toCDD(other->getZone()).ref(),
                                      CDD_AND));
                // The overlap is reduced before the test, so an empty set whose diagram is not yet
                // the false node still compares equal to `cdd_false`.
                EXPECT_EQ(cdd_reduce(overlap.ref()), cdd_false);
            }
        CheckerModel::releaseAll(dead);
        CheckerModel::releaseAll(live);
    }
}

// Holds the expected deadlocked set under both scopes, because the two scopes differ on valuations
// that could only reach a guard by leaving the zone.
struct ScopeCase {
    const char* name;
    std::string body;
    Zone zone;
    // The deadlocked part in zone scope and in valuation scope.
    std::vector<Zone> withinZone;
    std::vector<Zone> perValuation;
};

// The diagram of a union of zones.
CDD unionOfZones(CheckerModel& m, const std::vector<Zone>& zones)
{
    CDD all(cdd_false);
    for (const Zone& zone : zones) {
        CDD piece = m.diagram(zone);
        all = cdd_apply(all.ref() ^ 1, piece.ref() ^ 1, CDD_AND) ^ 1;
    }
    return all;
}

// In zone scope a valuation counts as leaving only if a guard is reached by delay inside the zone.
// In valuation scope the limit is the invariant instead, so upToOne with invariant x <= 10 and
// guard x >= 7 is wholly deadlocked in zone scope but not at all per valuation.
TEST(DeadlockExprTest, InValuationScopeEveryValuationIsJudgedByItsOwnFuture)
{
    // The diagonal x = y with x in [0, 1]; the other two zones are the same diagonal up to 8 and
    // up to 5.
    const Zone upToOne{{x, 0, 1, false}, {x, y, 0, false}, {y, x, 0, false}};
    const Zone upToEight{{x, 0, 8, false}, {x, y, 0, false}, {y, x, 0, false}};
    const Zone upToFiveDiagonal{{x, 0, 5, false}, {x, y, 0, false}, {y, x, 0, false}};
    const std::vector<ScopeCase> cases{
        {"the guard lies beyond the zone but within the invariant",
         "state A { x <= 10 }; init A;\ntrans A -> A { guard x >= 7; };\n", upToOne, {upToOne}, {}},
        {"the guard lies beyond the invariant", "state A { x <= 5 }; init A;\ntrans A -> A { guard x >= 7; };\n",
         upToOne, {upToOne}, {upToOne}},
        {"a window beyond the zone", "state A; init A;\ntrans A -> A { guard x >= 3 && x <= 4; };\n", upToEight,
         {{{0, x, -4, true}, {x, 0, 8, false}, {x, y, 0, false}, {y, x, 0, false}}},
         {{{0, x, -4, true}, {x, 0, 8, false}, {x, y, 0, false}, {y, x, 0, false}}}},
        {"a window beyond a zone that cannot reach it",
         "state A; init A;\ntrans A -> A { guard x >= 3 && x <= 4; };\n", upToOne, {upToOne}, {}},
        {"urgent: no delay in either scope", "state A; urgent A; init A;\ntrans A -> A { guard x >= 3; };\n",
         upToOne, {upToOne}, {upToOne}},
        {"committed: no delay in either scope", "state A; commit A; init A;\ntrans A -> A { guard x >= 3; };\n",
         upToOne, {upToOne}, {upToOne}},
        // Valuations beyond the invariant are no states: none of them is
        // deadlocked.
        {"a zone reaching beyond the invariant", "state A { x <= 5 }; init A;\n", upToEight, {upToEight},
         {upToFiveDiagonal}},
    };
    // Each case runs under both scopes on one state; `deadlockedZone` must give the zone-scope
    // answer in either scope, while `deadlockedPart` follows the scope chosen.
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckerModel m(network(c.body));
        ASSERT_TRUE(m.model.system);
        GlobalState* s = m.state(c.zone);
        const CDD withinZone = unionOfZones(m, c.withinZone);
        const CDD perValuation = unionOfZones(m, c.perValuation);
        for (DeadlockScope scope : {DeadlockScope::zone, DeadlockScope::valuation}) {
            const bool valuation = scope == DeadlockScope::valuation;
            SCOPED_TRACE(valuation ? "valuation scope" : "zone scope");
            const CDD& expected = valuation ? perValuation : withinZone;
            const base::Handle<CDDDeadlockExpr> deadlock = new CDDDeadlockExpr(m.model.system.get(), scope);
            const TCTLExpressionHandle notDeadlock = deadlock->negate();
            DeadlockHelper& helper = *deadlock->getDeadlockHelper();
            EXPECT_TRUE(CheckerModel::same(helper.deadlockedZone(s), withinZone)) << "deadlockedZone keeps to the zone";
            EXPECT_TRUE(CheckerModel::same(helper.deadlockedPart(s), expected));
            // The live part is the zone with the expected deadlocked set removed; it is ANDed with
            // the negated reference.
            const CDD live(cdd_apply(region::toCDD(s->getZone()).ref(), expected.ref() ^ 1, CDD_AND));
            EXPECT_TRUE(CheckerModel::same(helper.livePart(s), live));

            const bool some = cdd_reduce(expected.ref()) != cdd_false;
            const Region* before = region::clone(s->getZone());
            EXPECT_EQ(helper.hasDeadlock(s), some);
            EXPECT_EQ(deadlock->evaluate(*s), some);
            // The negation holds exactly when the live part is non-empty after reduction; for "a
            // zone reaching beyond the invariant" in zone scope, the live part is empty.
            EXPECT_EQ(notDeadlock->evaluate(*s), cdd_reduce(live.ref()) != cdd_false);
            EXPECT_TRUE(region::equals(before, s->getZone())) << "the zone is kept";
            region::destroy(const_cast<Region*>(before));

            StateList dead{s->clone()};
            StateList alive{s->clone()};
            deadlock->restrict(dead);
            notDeadlock->restrict(alive);
            EXPECT_TRUE(CheckerModel::same(CheckerModel::unionOf(dead), expected));
            EXPECT_TRUE(CheckerModel::same(CheckerModel::unionOf(alive), live));
            CheckerModel::releaseAll(dead);
            CheckerModel::releaseAll(alive);
        }
    }
}

// Judged per valuation, the deadlocked part of a cut zone is the cut of the
// zone's deadlocked part, so restricting by deadlock and by clock bounds
// may come in any order.
TEST(DeadlockExprTest, InValuationScopeCuttingCommutesWithTheDeadlockedPart)
{
    // The model mixes an invariant, a reset, a diagonal guard and an urgent location C, so that
    // cuts land on varied deadlocked shapes; the seed fixes the 400 rounds.
    CheckerModel m(network("state A { x <= 9 }, B, C; urgent C; init A;\n"
                           "trans A -> A { guard x >= 3 && y <= 4; assign y := 0; },\n"
                           "      A -> B { guard y >= 6 && x <= 7; },\n"
                           "      B -> A { guard x - y >= 2 && x <= 7; },\n"
                           "      C -> A { guard y >= 2; };\n"));
    ASSERT_TRUE(m.model.system);
    const base::Handle<CDDDeadlockExpr> deadlock =
        new CDDDeadlockExpr(m.model.system.get(), DeadlockScope::valuation);
    DeadlockHelper& helper = *deadlock->getDeadlockHelper();
    std::mt19937 random(29);
    std::uniform_int_distribution<int> bound(0, 12);
    std::uniform_int_distribution<int> location(0, 2);
    // Counts rounds by outcome, indexed by the bool, so the final checks show that both deadlocked
    // and deadlock-free cuts occurred.
    int answers[2] = {0, 0};
    for (int round = 0; round < 400; ++round) {
        const int lx = bound(random), ly = bound(random);
        // The lower bounds are always set and the upper bound of x is always set; y gets an upper
        // bound on even rounds only, so half the zones are unbounded in y.
        Zone zone{{0, x, -lx, false}, {0, y, -ly, false}, {x, 0, lx + bound(random), false}};
        if (round % 2 == 0)
            zone.push_back({y, 0, ly + bound(random), false});
        Zone cut = zone;
        // The cut adds one upper bound: on y every third round, otherwise on x, and strict every
        // fourth round.
        cut.push_back({round % 3 == 0 ? y : x, 0, bound(random), round % 4 == 0});
        const std::vector<int> at{location(random)};
        GlobalState* whole = m.stateOrNull(zone, at);
        // A round is skipped when either the zone or its cut gives no state at the drawn location.
        GlobalState* part = whole ? m.stateOrNull(cut, at) : nullptr;
        if (!part)
            continue;
        // The deadlocked part of the whole state, intersected with the cut's zone, must equal what
        // the helper finds on the cut state directly.
        const CDD expected(cdd_apply(helper.deadlockedPart(whole).ref(), region::toCDD(part->getZone()).ref(), CDD_AND));
        EXPECT_TRUE(CheckerModel::same(helper.deadlockedPart(part), expected)) << "round " << round;
        const bool some = cdd_reduce(expected.ref()) != cdd_false;
        EXPECT_EQ(helper.hasDeadlock(part), some) << "round " << round;
        ++answers[some];
    }
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
}

// Checks order as well as content: `restrict` keeps the list order, and each state is replaced
// where it stood by its deadlocked pieces.
TEST(DeadlockExprTest, RestrictReplacesEachStateByItsPiecesInPlace)
{
    CheckerModel m(network("state A, B; init A;\ntrans A -> A { guard y >= 5 && x <= 4; };\n"));
    ASSERT_TRUE(m.model.system);
    const Zone box{{x, 0, 10, false}, {y, 0, 10, false}};
    // Location index 1 is B, which has no edges, so its whole zone x <= 2 is deadlocked and must
    // come back unchanged as the first entry.
    GlobalState* stuck = m.state({{x, 0, 2, false}}, {1});
    // Here x <= 1 and y is in [6, 8], so the guard y >= 5 && x <= 4 is already enabled; nothing of
    // this state is deadlocked, and it drops out.
    GlobalState* free = m.state({{x, 0, 1, false}, {y, 0, 8, false}, {0, y, -6, false}});
    GlobalState* split = m.state(box);
    const base::Handle<CDDDeadlockExpr> deadlock = new CDDDeadlockExpr(m.model.system.get());

    StateList list{stuck->clone(), free->clone(), split->clone()};
    deadlock->restrict(list);
    ASSERT_GE(list.size(), 2u);
    // The stuck state whole, nothing of the free one, then the split pieces.
    EXPECT_TRUE(region::equals(list.front()->getZone(), stuck->getZone()));
    EXPECT_EQ(list.front()->getLocation(0), stuck->getLocation(0));
    // Whatever follows the first entry must come from the box and carry its location.
    StateList rest(std::next(list.begin()), list.end());
    EXPECT_TRUE(CheckerModel::same(CheckerModel::unionOf(rest),
                                   deadlock->getDeadlockHelper()->deadlockedZone(split)));
    for (const GlobalState* piece : rest)
        EXPECT_EQ(piece->getLocation(0), split->getLocation(0));
    CheckerModel::releaseAll(list);
}

// Compares the quick yes/no answer `hasDeadlock` with whether the full deadlocked diagram is
// non-empty, over 600 random zones and all three locations.
TEST(DeadlockExprTest, TheFastAnswerAgreesWithTheDiagramOnRandomZones)
{
    CheckerModel m(network("state A { x <= 8 }, B, C; urgent C; init A;\n"
                           "trans A -> A { guard x >= 3 && y <= 4; assign y := 0; },\n"
                           "      A -> B { guard y >= 6; },\n"
                           "      B -> A { guard x - y >= 2 && x <= 7; },\n"
                           "      C -> A { guard y >= 2; };\n"));
    ASSERT_TRUE(m.model.system);
    const base::Handle<CDDDeadlockExpr> deadlock = new CDDDeadlockExpr(m.model.system.get());
    std::mt19937 random(17);
    std::uniform_int_distribution<int> bound(0, 12);
    std::uniform_int_distribution<int> location(0, 2);
    int answers[2] = {0, 0};
    for (int round = 0; round < 600; ++round) {
        const int lx = bound(random), ly = bound(random);
        // Lower bounds are always set; an upper bound on x is added except every third round, on y
        // every second round, and a diagonal bound x - y every fifth round, so unbounded and
        // diagonal zones both occur.
        Zone zone{{0, x, -lx, false}, {0, y, -ly, false}};
        if (round % 3 != 0)
            zone.push_back({x, 0, lx + bound(random), false});
        if (round % 2 == 0)
            zone.push_back({y, 0, ly + bound(random), false});
        if (round % 5 == 0)
            zone.push_back({x, y, bound(random) - 6, false});
        GlobalState* s = m.stateOrNull(zone, {location(random)});
        if (!s)
            continue;
        const bool diagram = deadlock->getDeadlockHelper()->deadlockedZone(s).ref() != cdd_false;
        EXPECT_EQ(deadlock->getDeadlockHelper()->hasDeadlock(s), diagram) << "round " << round;
        ++answers[diagram];
    }
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
}

// Deadlock in a conjunction is judged on the zone the state came with:
// cutting it to x < 6 first must not make the waiting for x >= 7 vanish.
TEST(DeadlockExprTest, AConjunctionJudgesDeadlockOnTheZoneBeforeItsOtherTerms)
{
    // Each case gives a property text, its verdict on the diagonal x = y up to 10, and the part of
    // that zone that `restrict` keeps.
    struct Case {
        const char* body;
        const char* property;
        bool holds;
        // The part restrict keeps, as one zone (empty when none).
        std::vector<Zone> kept;
    };
    const Zone toTen{{x, 0, 10, false}, {x, y, 0, false}, {y, x, 0, false}};
    // With invariant x <= 10 and guard x >= 7, every valuation of the diagonal can wait for the
    // guard. Judged on a zone already cut to x < 6, no delay inside that zone reaches x >= 7, so
    // it would look deadlocked.
    const char* waits = "state A { x <= 10 }; init A;\ntrans A -> A { guard x >= 7; };\n";
    const char* stuck = "state A { x <= 10 }; init A;\n";
    const std::vector<Case> cases{
        {waits, "x < 6 && deadlock", false, {}},
        {waits, "deadlock && x < 6", false, {}},
        {waits, "x < 6 && not deadlock", true, {{{x, 0, 6, true}, {x, y, 0, false}, {y, x, 0, false}}}},
        {stuck, "x < 6 && deadlock", true, {{{x, 0, 6, true}, {x, y, 0, false}, {y, x, 0, false}}}},
        {stuck, "x < 6 && y >= 2 && deadlock", true,
         {{{x, 0, 6, true}, {0, y, -2, false}, {x, y, 0, false}, {y, x, 0, false}}}},
        {stuck, "x < 6 && not deadlock", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + c.property);
        CheckerModel m(network(c.body));
        ASSERT_TRUE(m.model.system);
        const TCTLExpressionHandle property = m.compile(c.property);
        ASSERT_TRUE(property);
        GlobalState* s = m.state(toTen);
        GlobalState* evaluated = s->clone();
        EXPECT_EQ(property->evaluate(*evaluated), c.holds);
        EXPECT_TRUE(region::equals(evaluated->getZone(), s->getZone())) << "evaluation keeps the zone";
        evaluated->release();

        StateList list{s->clone()};
        property->restrict(list);
        CDD expected(cdd_false);
        // `kept` holds at most one zone, so plain assignment is enough; with none, expected stays
        // `cdd_false`.
        for (const Zone& zone : c.kept)
            expected = m.diagram(zone);
        EXPECT_TRUE(CheckerModel::same(CheckerModel::unionOf(list), expected));
        CheckerModel::releaseAll(list);
    }
}

// A[] (x >= 6 || not deadlock) is checked as E<> of its negation, which
// must be a conjunction of the same kind.
TEST(DeadlockExprTest, TheNegationOfADisjunctionWithDeadlockIsMendedToo)
{
    CheckerModel m(network("state A { x <= 10 }; init A;\ntrans A -> A { guard x >= 7; };\n"));
    ASSERT_TRUE(m.model.system);
    const TCTLExpressionHandle invariant = m.compile("x >= 6 || not deadlock");
    ASSERT_TRUE(invariant);
    const TCTLExpressionHandle violation = invariant->negate();
    // Negating the disjunction must give the dedicated conjunction type, so that deadlock keeps
    // being judged on the entry zone.
    EXPECT_NE(dynamic_cast<DeadlockConjunction*>(violation.get()), nullptr);
    GlobalState* s = m.state({{x, 0, 10, false}, {x, y, 0, false}, {y, x, 0, false}});
    GlobalState* evaluated = s->clone();
    // The violation x < 6 && deadlock is false here because every valuation can wait for x >= 7,
    // so restrict must also leave nothing.
    EXPECT_FALSE(violation->evaluate(*evaluated));
    evaluated->release();
    StateList list{s->clone()};
    violation->restrict(list);
    EXPECT_TRUE(list.empty());
    CheckerModel::releaseAll(list);
    // And back again.
    EXPECT_NE(dynamic_cast<DeadlockDisjunction*>(violation->negate().get()), nullptr);
}

// The property query evaluates the terms of each conjunction of the normal
// form in order, on a fresh copy of the state.
TEST(DeadlockExprTest, TheNormalFormKeepsTheEntryZoneForDeadlock)
{
    // `holds` lists the expected value of each conjunction of the normal form, in the order that
    // `toDNF` produces them.
    struct Case {
        const char* body;
        const char* property;
        bool negated;
        std::vector<bool> holds;
    };
    const char* waits = "state A { x <= 10 }; init A;\ntrans A -> A { guard x >= 7; };\n";
    const char* stuck = "state A { x <= 10 }; init A;\n";
    const std::vector<Case> cases{
        {waits, "x < 6 && deadlock", false, {false}},
        {waits, "(deadlock || x > 8) && x < 6", false, {false, false}},
        {stuck, "(deadlock || x > 8) && x < 6", false, {true, false}},
        {waits, "x >= 6 || not deadlock", true, {false}},
        {stuck, "x >= 6 || not deadlock", true, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + c.property);
        CheckerModel m(network(c.body));
        ASSERT_TRUE(m.model.system);
        TCTLExpressionHandle property = m.compile(c.property);
        ASSERT_TRUE(property);
        if (c.negated)
            property = property->negate();
        std::vector<Conjunction> form;
        property->toDNF(form);
        GlobalState* s = m.state({{x, 0, 10, false}, {x, y, 0, false}, {y, x, 0, false}});
        std::vector<bool> holds;
        for (const Conjunction& conjunction : form) {
            GlobalState* copy = s->clone();
            bool all = true;
            // The loop stops at the first false term, as a conjunction query would.
            for (size_t k = 0; all && k < conjunction.size(); ++k)
                all = conjunction[k]->evaluate(*copy);
            holds.push_back(all);
            copy->release();
        }
        EXPECT_EQ(holds, c.holds);
    }
}

// The diagram library is shut down while both expressions are still alive, and is then started
// again after they are dropped, so their release must not need it.
TEST(DeadlockExprTest, ExpressionsMayOutliveTheDiagramLibrary)
{
    CheckerModel m(network("state A; init A;\ntrans A -> A { guard x >= 3; };\n"));
    ASSERT_TRUE(m.model.system);
    GlobalState* s = m.state({{x, 0, 5, false}});
    TCTLExpressionHandle deadlock = new CDDDeadlockExpr(m.model.system.get());
    TCTLExpressionHandle notDeadlock = deadlock->negate();
    EXPECT_FALSE(deadlock->evaluate(*s));
    StateList list{s->clone()};
    notDeadlock->restrict(list);
    EXPECT_FALSE(list.empty());
    CheckerModel::releaseAll(list);

    // Shutdown comes before the handles are cleared, so the expressions are destroyed with no
    // library running.
    cdd_done();
    deadlock = nullptr;
    notDeadlock = nullptr;
    // The library is brought up again and must report success, so that whatever runs after this
    // test has it available.
    EXPECT_EQ(cdd_init(64, 1000, 1000), 0);
}

} // namespace
