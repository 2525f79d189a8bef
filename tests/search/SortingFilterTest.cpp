#include "search/SortingFilter.h"

#include "model/tables/ClockInfo.h"
#include "model/system/ControlStateTable.h"
#include "model/system/System.h"
#include "model/tables/VariableInfo.h"
#include "search/OptionKeys.h"
#include "search/pipeline/PureSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The key of a state is its first integer value.
int firstValue(const GlobalState* state) { return state->getIntegers()->values()[0]; }

// Records the states put into it (and releases them to their pool).
class Recorder : public pipeline::PureSink<GlobalState> {
public:
    bool put(GlobalState* state) override
    {
        arrivals.push_back({state->getIntegers()->values()[0], state->getIntegers()->values()[1]});
        state->release();
        return true;
    }
    std::vector<std::pair<int, int>> arrivals;  // (key, serial)
};

// Puts states with the given keys into the sorting stage while it observes
// a stand-in for the successor stage.
class SortingFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClockInfo::clear();
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
        ClockInfo::addClock("t(0)");
        VariableInfo::integers().addVariable("key", -100, 100, 0);
        VariableInfo::integers().addVariable("serial", 0, 100, 0);
        system = std::make_unique<System>(0, 0);
        sorter.connect(&recorder);
    }
    void TearDown() override
    {
        system.reset();
        ClockInfo::clear();
        VariableInfo::integers().clear();
    }

    GlobalState* state(int key, int serial)
    {
        GlobalState* made = system->newState();
        made->getIntegers()->values()[0] = key;
        made->getIntegers()->values()[1] = serial;
        return made;
    }

    // One observed put: the stage buffers `keys`, then the put returns.
    bool observedPut(const std::vector<int>& keys, bool result)
    {
        EXPECT_TRUE(sorter.before(nullptr));
        for (size_t k = 0; k < keys.size(); ++k)
            EXPECT_TRUE(sorter.put(state(keys[k], int(k))));
        return sorter.after(result);
    }

    std::unique_ptr<System> system;
    SortingFilter sorter;
    Recorder recorder;
};

TEST_F(SortingFilterTest, FlushesByDescendingKeyAndNewestFirstAmongEqualKeys)
{
    sorter.setProperty(option::PRUNING, reinterpret_cast<void*>(&firstValue));
    EXPECT_FALSE(observedPut({5, 9, 5, -1, 9}, false));
    EXPECT_EQ(recorder.arrivals, (std::vector<std::pair<int, int>>{{9, 4}, {9, 1}, {5, 2}, {5, 0}, {-1, 3}}));

    // The buffer is empty again: a put without successors flushes nothing.
    recorder.arrivals.clear();
    EXPECT_TRUE(observedPut({}, true));
    EXPECT_TRUE(recorder.arrivals.empty());
}

TEST_F(SortingFilterTest, WithoutAKeyFunctionStatesPassStraightOn)
{
    sorter.setProperty("old-zolvex:PRUNING", reinterpret_cast<void*>(&firstValue));  // not the key
    EXPECT_TRUE(sorter.put(state(3, 0)));
    EXPECT_EQ(recorder.arrivals, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_TRUE(sorter.after(true));
    EXPECT_EQ(recorder.arrivals.size(), 1u);
}

TEST_F(SortingFilterTest, TheFactoryMakesAnEmptyStage)
{
    std::unique_ptr<pipeline::Connectable> made(createSortingFilter());
    auto* stage = dynamic_cast<SortingFilter*>(made.get());
    ASSERT_NE(stage, nullptr);
    stage->connect(&recorder);
    EXPECT_TRUE(stage->after(true));
    EXPECT_TRUE(recorder.arrivals.empty());
}

} // namespace
