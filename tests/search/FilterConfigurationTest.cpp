/*
 * Tests a registry that maps role names to factory functions. set registers or replaces a factory,
 * and alias copies the factory another role has at that moment. create calls a role's factory and
 * returns a new stage, or null. createAs also casts the stage to a requested interface. Counted
 * stage classes share a live-instance counter, so a test can see that createAs deletes a stage it
 * cannot cast. Each test builds its own FilterConfiguration, so registrations never carry from one
 * test to the next.
 */
#include "search/FilterConfiguration.h"
#include "search/StageRoles.h"

#include "search/pipeline/PureSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each CountedStage constructor increments this and its destructor decrements it, so it reads 0
// once every counted stage made has been deleted. The createAs test relies on it being 0 at the
// start, and the earlier tests delete every stage they make.
int liveStages = 0;

// Counts live instances, so that a test sees stages made and deleted.
class CountedStage : public pipeline::Connectable {
public:
    CountedStage() { ++liveStages; }
    ~CountedStage() override { --liveStages; }
};

class FirstStage : public CountedStage {};
class SecondStage : public CountedStage {};

// A stage of the Sink<int> interface outside the counted family, so a cast between the two kinds
// fails in both directions. put accepts any pointer and ignores it.
class SinkStage : public pipeline::PureSink<int> {
public:
    bool put(int*) override { return true; }
};

// Factory functions of the shape the configuration stores. Each call allocates a new stage that
// the caller then owns.
pipeline::Connectable* makeFirst() { return new FirstStage; }
pipeline::Connectable* makeSecond() { return new SecondStage; }
pipeline::Connectable* makeSink() { return new SinkStage; }

// Gives true when the role's factory makes an object whose dynamic type is Stage or derives from
// it. The stage is deleted before returning, and a null from create gives false.
template <class Stage>
bool makes(const FilterConfiguration& configuration, const char* role)
{
    std::unique_ptr<pipeline::Connectable> stage(configuration.create(role));
    return dynamic_cast<Stage*>(stage.get()) != nullptr;
}

TEST(FilterConfiguration, SetRegistersOrReplacesAndEachCreateMakesANewStage)
{
    FilterConfiguration configuration;
    configuration.set("my-role", makeFirst);
    std::unique_ptr<pipeline::Connectable> a(configuration.create("my-role"));
    std::unique_ptr<pipeline::Connectable> b(configuration.create("my-role"));
    EXPECT_NE(a, nullptr);
    // Two creates for one role give two distinct objects, so the factory is called on every create
    // rather than a stage being shared.
    EXPECT_NE(a, b);
    EXPECT_TRUE(makes<FirstStage>(configuration, "my-role"));

    // A second set under the same name replaces the factory; it does not add one beside it.
    configuration.set("my-role", makeSecond);
    EXPECT_TRUE(makes<SecondStage>(configuration, "my-role"));
    // A standard role can be replaced like any other.
    configuration.set(role::PROGRESS_FILTER, makeFirst);
    EXPECT_TRUE(makes<FirstStage>(configuration, role::PROGRESS_FILTER));
}

TEST(FilterConfiguration, NoStageForUnknownRolesAndRolesWithoutFactory)
{
    FilterConfiguration configuration;
    configuration.set("cleared", makeFirst);
    // A null factory set over an existing one makes create return null for that role.
    configuration.set("cleared", nullptr);
    // Includes the empty name and two standard roles, none of which has a factory in a fresh
    // configuration.
    for (const char* name : {"no-such-filter", "", "cleared", role::CLOCK_REDUCTION_FILTER,
                             role::SUCCESSOR_FILTER})
        EXPECT_EQ(configuration.create(name), nullptr) << '"' << name << '"';
}

TEST(FilterConfiguration, RolesAreFoundByTextAndKeptAsCopies)
{
    FilterConfiguration configuration;
    {
        std::string name = "my-role";
        configuration.set(name.c_str(), makeFirst);
        // Changing the caller's buffer after set must not change the registered name, so set keeps
        // its own copy of the text.
        name = "overwritten";
    }
    const std::string lookup = "my-role";
    // A different buffer with equal text finds the role, so names are compared by content, not by
    // pointer. A prefix or a trailing space does not match.
    EXPECT_TRUE(makes<FirstStage>(configuration, lookup.c_str()));
    EXPECT_EQ(configuration.create("my-rol"), nullptr);
    EXPECT_EQ(configuration.create("my-role "), nullptr);
}

TEST(FilterConfiguration, AliasTakesTheFactoryOfTheMomentOnly)
{
    FilterConfiguration configuration;
    configuration.set("random", makeFirst);
    configuration.set("plain", makeSecond);
    // 'plain' takes the factory that 'random' has now, which replaces its own makeSecond.
    configuration.alias("plain", "random");
    EXPECT_TRUE(makes<FirstStage>(configuration, "plain"));

    // Later changes of either role leave the other alone.
    configuration.set("random", makeSink);
    // Still FirstStage: the alias copied the factory rather than linking to the source role.
    EXPECT_TRUE(makes<FirstStage>(configuration, "plain"));
    configuration.set("plain", makeSecond);
    EXPECT_TRUE(makes<SinkStage>(configuration, "random"));

    // An unknown role gives the alias no factory, and a new alias is
    // registered.
    configuration.alias("plain", "unknown");
    // Aliasing to an unregistered role removes the factory 'plain' had.
    EXPECT_EQ(configuration.create("plain"), nullptr);
    configuration.alias("fresh", "random");
    EXPECT_TRUE(makes<SinkStage>(configuration, "fresh"));
}

TEST(FilterConfiguration, CreateAsDeletesAStageOfAnotherInterface)
{
    FilterConfiguration configuration;
    configuration.set("counted", makeFirst);
    configuration.set("sink", makeSink);

    // FirstStage is not a Sink<int>, so the cast fails. The next check reads liveStages as 0,
    // which shows the stage was deleted, not leaked.
    EXPECT_EQ(configuration.createAs<pipeline::Sink<int>>("counted"), nullptr);
    EXPECT_EQ(liveStages, 0);
    EXPECT_EQ(configuration.createAs<pipeline::Sink<int>>("unknown"), nullptr);

    std::unique_ptr<pipeline::Sink<int>> sink(configuration.createAs<pipeline::Sink<int>>("sink"));
    EXPECT_NE(sink, nullptr);
    // createAs can also cast to a concrete class. With one counted stage alive, the counter reads
    // 1.
    std::unique_ptr<FirstStage> first(configuration.createAs<FirstStage>("counted"));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(liveStages, 1);
}

} // namespace
