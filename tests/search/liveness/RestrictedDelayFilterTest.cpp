#include "search/liveness/RestrictedDelayFilter.h"

#include "LivenessFixture.h"
#include "model/state/Region.h"
#include "search/checker/PropertyBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Writes the zone of every piece and releases it; with a limit, throws
// once that many pieces are in.
class ZoneRecorder : public pipeline::PureSink<Succ> {
public:
    bool put(Succ* piece) override
    {
        std::ostringstream text;
        region::printConstraints(piece->first->getZone(), text);
        zones.push_back(text.str());
        kept.emplace_back(region::clone(piece->first->getZone()), region::destroy);
        piece->first->release();
        if (zones.size() == limit)
            throw std::runtime_error("enough pieces");
        return true;
    }
    std::vector<std::string> zones;
    std::vector<std::unique_ptr<Region, void (*)(Region*)>> kept;
    size_t limit = 0;
};

// Runs the filter over the initial state (or the named location) into the
// recorder; the pool is checked to get every clone back. With a limit, the
// output throws at that piece.
void runFilter(const char* model, const char* property, const char* location, ZoneRecorder& recorder,
               size_t limit = 0)
{
    LivenessSearch search(model);
    EXPECT_TRUE(search.model.system);
    if (!search.model.system)
        return;
    base::Handle<PropertyBuilder> properties = new PropertyBuilder(search.model.builder);
    properties->parse(("E[] " + std::string(property)).c_str());
    EXPECT_EQ(properties->getProperties().size(), 1u) << property;
    if (properties->getProperties().empty())
        return;
    // Compiled as the checker compiles liveness properties.
    TCTLExpressionHandle compiled =
        search.model.builder->compileProperty(properties->getProperties().front().expression);
    RestrictedDelayFilter filter;
    recorder.limit = limit;
    filter.connect(&recorder);
    filter.setProperty(option::SYSTEM, search.model.system.get());
    filter.setProperty(option::EXPRESSION, compiled.get());
    const std::set<GlobalState*> pool = search.drainPool();
    GlobalState* state = search.model.system->getInitialState();
    Process& process = search.model.process(0);
    for (int l = 0; l < process.getLocationCount(); ++l)
        if (process.getLocation(l)->getName() == location)
            state->setLocation(0, process.getLocation(l));
    const Transition* const none[] = {nullptr};
    Succ pair{state, none};
    if (limit)
        EXPECT_THROW(filter.put(&pair), std::runtime_error) << property;
    else
        EXPECT_TRUE(filter.put(&pair)) << property;
    EXPECT_EQ(search.drainPool(), pool) << property;
}

// The zones of the pieces in output order.
std::vector<std::string> piecesFrom(const char* model, const char* property, const char* location,
                                    size_t limit = 0)
{
    ZoneRecorder recorder;
    runFilter(model, property, location, recorder, limit);
    return recorder.zones;
}

TEST(RestrictedDelayFilter, PiecesOfTheProperty)
{
    const char model[] = "clock x; int[0, 3] i;\n"
                         "process P() { state A, U, I { x <= 3 }; urgent U; init A; } system P;\n";
    struct Case {
        const char* property;
        const char* location;
        std::vector<std::string> zones;
    };
    const Case cases[] = {
        {"x <= 2", "A", {"x<=2"}},
        // Two regions that touch: the piece of the second, reached by
        // delay from the first, comes out after the first.
        {"x <= 2 || (x >= 2 && x <= 4)", "A", {"x<=2", "x>=2, x<=4"}},
        // The second region is only reached by delay, never entered at
        // once; a region out of reach by delay yields nothing.
        {"x > 5 || x <= 1", "A", {"x<=1"}},
        // Discrete terms that fail exclude their conjunction.
        {"i == 1 && x <= 2", "A", {}},
        {"i == 0 && x <= 2 || i == 2", "A", {"x<=2"}},
        // No delay in an urgent location; the invariant cuts the delay.
        {"x <= 2", "U", {"x<=0"}},
        {"x <= 5", "I", {"x<=3"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(piecesFrom(model, test.property, test.location), test.zones) << test.property << " in " << test.location;
}

// Deadlock terms restrict each valuation before and after the delay, like
// clock terms; A may leave only while x <= 3 and is deadlocked after, and U
// is urgent.
TEST(RestrictedDelayFilter, DeadlockTermsRestrictLikeClockTerms)
{
    const char model[] = "clock x; int[0, 3] i;\n"
                         "process P() { state A, B, U, W { x <= 10 }; urgent U; init A;\n"
                         "  trans A -> B { guard x <= 3; }, U -> B { guard x >= 1; }, W -> B { guard x >= 7; }; }\n"
                         "system P;\n";
    struct Case {
        const char* property;
        const char* location;
        std::vector<std::string> zones;
    };
    const Case cases[] = {
        // The delay stops where A deadlocks; nothing of x = 0 is.
        {"not deadlock", "A", {"x<=3"}},
        {"deadlock", "A", {}},
        {"i == 0 && x <= 5 && not deadlock", "A", {"x<=3"}},
        // Delay within x <= 5 crosses into the deadlocked part.
        {"x <= 5 || deadlock", "A", {"x<=5", "x>3"}},
        {"deadlock || x <= 5", "A", {"x<=5", "x>3"}},
        // W only waits for its guard: x = 0 is not deadlocked there, and
        // cutting the delay at x <= 5 does not make it so.
        {"not deadlock", "W", {"x<=10"}},
        {"deadlock", "W", {}},
        {"x <= 5 && not deadlock", "W", {"x<=5"}},
        {"x <= 5 && deadlock", "W", {}},
        // U cannot delay: x = 0 is deadlocked.
        {"deadlock", "U", {"x<=0"}},
        {"not deadlock", "U", {}},
        // B has no edge.
        {"not deadlock", "B", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(piecesFrom(model, test.property, test.location), test.zones) << test.property << " in " << test.location;
}

// Crossing from one conjunction into the next passes through one border
// point, which must satisfy all terms of one of the two, deadlock terms
// included. A may leave while x < 3, B while x <= 3, C while 2 <= x <= 3;
// E is a dead end.
TEST(RestrictedDelayFilter, CrossingsPassThroughBorderPointsWhereThePropertyHolds)
{
    const char model[] = "clock x;\n"
                         "process P() { state A, B, C, E; init A;\n"
                         "  trans A -> E { guard x < 3; }, B -> E { guard x <= 3; }, C -> E { guard x >= 2 && x <= 3; };"
                         " }\nsystem P;\n";
    struct Case {
        const char* property;
        const char* location;
        std::vector<std::string> zones;
    };
    const Case cases[] = {
        // At x = 3 A is deadlocked and x > 3 false: no crossing, also
        // when the clock terms of the left conjunction hold there.
        {"(not deadlock) || x > 3", "A", {"x<3"}},
        {"(x <= 3 && not deadlock) || x > 3", "A", {"x<3"}},
        {"x != 3 or not deadlock", "A", {"x<3", "x<3"}},
        // The part entered holds the border point x = 3.
        {"(not deadlock) || x >= 3", "A", {"x<3", "x>=3"}},
        {"(not deadlock) || deadlock", "A", {"x<3", "x>=3"}},
        {"(not deadlock) || deadlock", "B", {"x<=3", "x>3"}},
        {"(not deadlock) || x > 3", "B", {"x<=3", "x>3"}},
        // The deadlocked part of B starts after x = 3 and that of C too,
        // not at the end of x < 1: the gap is not jumped.
        {"x < 1 || deadlock", "B", {"x<1"}},
        {"x < 1 || deadlock", "C", {"x<1"}},
        {"x <= 3 || deadlock", "C", {"x<=3", "x>3"}},
        {"x < 3 || deadlock", "C", {"x<3"}},
        // A piece included in one already out is dropped; a single point
        // joins two open regions.
        {"x < 1 || x < 2 || x < 3", "E", {"x<1", "x<2", "x<3"}},
        {"x < 2 || x == 2 || x > 2", "E", {"x<2", "x>=2, x<=2", "x>2"}},
        {"x > 2 || x == 2 || x < 2", "E", {"x<2", "x>=2, x<=2", "x>2"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(piecesFrom(model, test.property, test.location), test.zones) << test.property << " in " << test.location;
}

// An exception from the output, at an initial piece or at a piece found by
// crossing, leaves no state out of the pool.
TEST(RestrictedDelayFilter, ReleasesEveryStateWhenTheOutputThrows)
{
    const char model[] = "clock x;\nprocess P() { state A, E; init A; trans A -> E { guard x < 3; }; }\nsystem P;\n";
    for (size_t limit : {1, 2, 3}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(piecesFrom(model, "x < 2 || x == 2 || x > 2", "A", limit).size(), limit);
        EXPECT_EQ(piecesFrom(model, "(not deadlock) || deadlock || x < 1", "A", limit).size(), limit);
    }
}

// Whether the zone holds the valuation where every clock is v (no clock
// is reset on the way).
bool holds(const Region* zone, double v)
{
    const uint32_t dim = zone->dimension();
    for (uint32_t i = 0; i < dim; ++i)
        for (uint32_t j = 0; j < dim; ++j) {
            const dbm_bound_t raw = zone->bound(i, j);
            if (i == j || raw == DBM_INFINITY)
                continue;
            const double difference = (i ? v : 0) - (j ? v : 0);
            const double bound = double(raw >> 1);
            if ((raw & 1) ? difference > bound : difference >= bound)
                return false;
        }
    return true;
}

// Drawn properties over one clock, the constants 0 to 5 and deadlock
// terms: the pieces from x = 0 together hold exactly the instants d such
// that the property holds all along [0, d]. It is judged on the quarters
// up to 8, which meet every integer and every open interval between two.
// A is deadlocked from x = 3, B after it, F nowhere, E everywhere.
TEST(RestrictedDelayFilter, PiecesHoldExactlyTheInstantsReachedWithinTheProperty)
{
    const char model[] = "clock x;\n"
                         "process P() { state A, B, E, F; init A;\n"
                         "  trans A -> E { guard x < 3; }, B -> E { guard x <= 3; }, F -> E { }; }\nsystem P;\n";
    struct Term {
        int op; // <, <=, >, >=, ==
        int constant;
    };
    struct Conjunction {
        std::vector<Term> terms;
        int deadlock; // none, deadlock, not deadlock
    };
    const char* const ops[] = {"<", "<=", ">", ">=", "=="};
    const auto satisfies = [](const Term& term, double v) {
        const double c = term.constant;
        switch (term.op) {
        case 0: return v < c;
        case 1: return v <= c;
        case 2: return v > c;
        case 3: return v >= c;
        default: return v == c;
        }
    };
    uint32_t seed = 12345;
    const auto draw = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<Conjunction> property(1 + draw(4));
        std::string text;
        for (Conjunction& conjunction : property) {
            std::string part;
            conjunction.terms.resize(draw(3));
            for (Term& term : conjunction.terms) {
                term = {int(draw(5)), int(draw(6))};
                part += (part.empty() ? "" : " && ") + std::string("x ") + ops[term.op] + " " +
                        std::to_string(term.constant);
            }
            conjunction.deadlock = int(draw(4)) - 1;
            if (conjunction.deadlock > 0)
                part += (part.empty() ? "" : " && ") + std::string(conjunction.deadlock == 1 ? "deadlock" : "(not deadlock)");
            text += (text.empty() ? "(" : " || (") + (part.empty() ? std::string("true") : part) + ")";
        }
        for (const char* location : {"A", "B", "E", "F"}) {
            const auto deadlocked = [location](double v) {
                switch (location[0]) {
                case 'A': return v >= 3;
                case 'B': return v > 3;
                case 'E': return true;
                default: return false;
                }
            };
            const auto holdsProperty = [&](double v) {
                for (const Conjunction& conjunction : property) {
                    bool all = conjunction.deadlock < 1 || (conjunction.deadlock == 1) == deadlocked(v);
                    for (const Term& term : conjunction.terms)
                        all = all && satisfies(term, v);
                    if (all)
                        return true;
                }
                return false;
            };
            SCOPED_TRACE(text + " in " + location);
            ZoneRecorder recorder;
            runFilter(model, text.c_str(), location, recorder);
            bool reached = true;
            for (int quarter = 0; quarter <= 32; ++quarter) {
                const double v = quarter / 4.0;
                reached = reached && holdsProperty(v);
                bool covered = false;
                for (const auto& zone : recorder.kept)
                    covered = covered || holds(zone.get(), v);
                ASSERT_EQ(covered, reached) << "x = " << v;
            }
        }
    }
}

} // namespace
