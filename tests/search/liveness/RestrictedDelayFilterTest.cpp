#include "search/liveness/RestrictedDelayFilter.h"

#include "LivenessFixture.h"
#include "model/state/Region.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Writes the zone of every piece and releases it.
class ZoneRecorder : public pipeline::PureSink<Succ> {
public:
    bool put(Succ* piece) override
    {
        std::ostringstream text;
        region::printConstraints(piece->first->getZone(), text);
        zones.push_back(text.str());
        piece->first->release();
        return true;
    }
    std::vector<std::string> zones;
};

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
        // delay from the first, comes out before the first.
        {"x <= 2 || (x >= 2 && x <= 4)", "A", {"x>=2, x<=4", "x<=2"}},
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
    for (const Case& test : cases) {
        LivenessSearch search(model);
        ASSERT_TRUE(search.model.system);
        TCTLExpressionHandle property = search.model.builder->compileProperty(search.model.parse(test.property));
        RestrictedDelayFilter filter;
        ZoneRecorder recorder;
        filter.connect(&recorder);
        filter.setProperty(option::SYSTEM, search.model.system.get());
        filter.setProperty(option::EXPRESSION, property.get());
        const std::set<GlobalState*> pool = search.drainPool();
        GlobalState* state = search.model.system->getInitialState();
        Process& process = search.model.process(0);
        for (int l = 0; l < process.getLocationCount(); ++l)
            if (process.getLocation(l)->getName() == test.location)
                state->setLocation(0, process.getLocation(l));
        const Transition* const none[] = {nullptr};
        Succ pair{state, none};
        EXPECT_TRUE(filter.put(&pair));
        EXPECT_EQ(recorder.zones, test.zones) << test.property << " in " << test.location;
        // Every clone and the state itself went back to the pool.
        EXPECT_EQ(search.drainPool(), pool) << test.property;
    }
}

} // namespace
