/*
 * Tests the priority transition filter through a subclass whose handle() records each enabled edge
 * set with a priority looked up by its first edge's name. The expectations show that a
 * higher-priority transition takes its guard's part of the zone first, lower ones get only what
 * remains, and equal priorities share nothing. run() puts one state at both processes' first
 * locations with x in [0, 10] and formats each successor as its edge names and x's interval. The
 * random variant is checked against a shuffle replayed from the same seed.
 */
#include "StageTestModel.h"

#include "dbm/dbm.h"
#include "model/Region.h"
#include "search/successor/PriorityTransitionFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Gives each transition the priority its first edge's name maps to.
template <class Stage>
class Prioritised : public Stage {
public:
    Prioritised(const NamedModel& model, std::map<std::string, int> priorities)
        : model_(model), priorities_(std::move(priorities))
    {
    }

protected:
    void handle(GlobalState*, const Transition* const* edges) override
    {
        std::string first = model_.text(edges);
        // A synchronisation's text is "s r", so only "s" is looked up.
        first = first.substr(0, first.find(' '));
        // An unlisted name gets priority 0 through operator[], so an empty map makes every
        // priority equal.
        this->collected.front().emplace_back(edges, priorities_[first]);
    }

private:
    const NamedModel& model_;
    std::map<std::string, int> priorities_;
};

// Clock x; the state's zone is x in [0, 10].
class PriorityTransitionFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearTables();
        ClockInfo::addClock("t(0)");
        ClockInfo::addClock("x");
        ChannelInfo::addChannel(false, false, "c", 0);
    }
    void TearDown() override { clearTables(); }

    // Each received pair as "edges [lower, upper]" of x.
    template <class Stage>
    std::vector<std::string> run(NamedModel& model, std::map<std::string, int> priorities)
    {
        Prioritised<Stage> stage(model, std::move(priorities));
        // Keeping the states lets their zones be read after put returns.
        SuccRecorder out(model, true);
        // The System is set before start(), as the stage needs it then.
        stage.setProperty(option::SYSTEM, model.system.get());
        stage.start();
        stage.connect(&out);
        GlobalState* state = model.stateAt({0, 0});
        Region* zone = state->getZone();
        dbm_init(zone->bounds(), zone->dimension());
        dbm_constrain_one(zone->bounds(), zone->dimension(), 1, 0, dbm_bound_weak(10));
        stage.put(state);
        EXPECT_TRUE(releasedLast(*model.system, state));
        std::vector<std::string> result;
        for (size_t i = 0; i < out.states.size(); ++i) {
            const Region* z = out.states[i]->getZone();
            // Prints lower,upper of x, with " open" when the lower bound is strict; e.g. x > 3 and
            // x <= 10 gives "3,10 open".
            result.push_back(out.edges[i] + " " + std::to_string(-dbm_bound_constant(z->bound(0, 1))) + ","
                             + std::to_string(dbm_bound_constant(z->bound(1, 0)))
                             + (dbm_bound_is_strict(z->bound(0, 1)) ? " open" : ""));
        }
        return result;
    }

    using Strings = std::vector<std::string>;
};

TEST_F(PriorityTransitionFilterTest, AHigherPriorityTakesItsZoneFirst)
{
    NamedModel model({{"P", {"A"}}, {"Q", {"A"}}});
    model.named("low", 0, 0, 0);
    model.named("high", 0, 0, 0, 0, nullptr, clockTerm(1, 0, 3, false));
    // x >= 20 lies outside x <= 10, so never produces no successor.
    model.named("never", 0, 0, 0, 0, nullptr, clockTerm(0, 1, -20, false));
    model.named("s", 0, 0, 0, 1, nullptr, clockTerm(0, 1, -2, false));
    model.named("r", 1, 0, 0, -1);
    model.finish();

    // high: x <= 3; the synchronisation s r (x >= 2) and low share the rest,
    // x > 3, without blocking each other; never (x >= 20) has no zone.
    EXPECT_EQ(run<PriorityTransitionFilter>(model, {{"high", 2}, {"low", 1}, {"never", 1}, {"s", 1}}),
              (Strings{"high 0,3", "low 3,10 open", "s r 3,10 open"}));
    // All equal: each takes its own guard's part of the whole zone.
    EXPECT_EQ(run<PriorityTransitionFilter>(model, {}), (Strings{"low 0,10", "high 0,3", "s r 2,10"}));

    std::srand(3);
    Strings shuffled = run<RandomPriorityTransitionFilter>(model, {});
    std::srand(3);
    std::vector<int> order = {0, 1, 2};
    for (size_t i = 1; i < order.size(); ++i)
        std::swap(order[i], order[unsigned(std::rand()) % unsigned(i)]);
    Strings plain = {"low 0,10", "high 0,3", "s r 2,10"};
    EXPECT_EQ(shuffled, (Strings{plain[size_t(order[0])], plain[size_t(order[1])], plain[size_t(order[2])]}));
}

} // namespace
