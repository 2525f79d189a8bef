#include "search/liveness/DeadlockDetector.h"

#include "LivenessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Location A, bounded by x <= 2, with the given edges to B, which lies
// outside the property: only a deadlock in A can be a witness.
std::string leaving(const std::string& edges)
{
    return "clock x;\n"
           "process P() { state A { x <= 2 }, B; init A;\n"
           "  trans "
        + edges + ";\n}\nsystem P;\n";
}

TEST(DeadlockDetector, ZoneLeftByTheUnionOfEnablingRegions)
{
    struct Case {
        const char* edges;
        bool deadlocked;
    };
    const std::vector<Case> cases = {
        // One region holds the whole zone.
        {"A -> B { guard x >= 1; }", false},
        {"A -> B { guard x <= 1; }, A -> B { guard x >= 2; }", false},
        // Only the two regions together hold it.
        {"A -> B { guard x <= 1; }, A -> B { guard x >= 1 && x <= 3; }", false},
        {"A -> B { guard x < 1; }, A -> B { guard x > 1; }", false},
        // Some of the zone takes no edge, now or later.
        {"A -> B { guard x <= 1; }", true},
        {"A -> B { guard x < 1; }, A -> B { guard x > 1 && x < 2; }", true},
    };
    for (const Case& test : cases) {
        LivenessSearch search(leaving(test.edges));
        ASSERT_TRUE(search.model.system) << test.edges;
        const std::vector<Witness> expected = test.deadlocked ? std::vector<Witness>{{0, 0}} : std::vector<Witness>{};
        EXPECT_EQ(search.check("P.A"), expected) << test.edges;
    }
}

} // namespace
