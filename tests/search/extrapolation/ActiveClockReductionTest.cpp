#include "search/extrapolation/ActiveClockReductionFilter.h"

#include "search/OptionKeys.h"
#include "tests/search/extrapolation/ExtrapolationFixture.h"

namespace {

using namespace fixture;

constexpr uint32_t dim = 5;  // t(0), x, y, z, #tau
constexpr int tau = 4;

// A -> B with guard x >= 3, B -> C with guard y - z <= 2, C -> A resetting
// x: x is reset before every use, and z is compared only in a difference.
class ActiveClockReductionTest : public ClockTables {
protected:
    void SetUp() override
    {
        useClocks({"t(0)", "x", "y", "z"}, true);
        model = std::make_unique<HandBuiltModel>(std::vector<ProcessSpec>{{"P", {"A", "B", "C"}}});
        model->edge(0, 0, 1, 0, nullptr, conjunction({term({}, {x}, -3, -3)}));
        model->edge(0, 1, 2, 0, nullptr, conjunction({term({y}, {z}, 2, 2)}));
        model->edge(0, 2, 0, 0, nullptr, nullptr, new ClockReset(x, 0))->setResetClocks({}, {x});
        model->finish();
    }

    void startWith(const NormalisationInfo& property)
    {
        filter.setProperty(option::SYSTEM, model->system.get());
        filter.setProperty(option::EXPRESSION_INFO, const_cast<NormalisationInfo*>(&property));
        filter.connect(&recorder);
        filter.start();
    }

    int id(int l) const { return model->location(0, l)->getId(); }

    // A state at location l where x = 1, y = 2, z = 3 and #tau <= 5.
    GlobalState* stateAt(int l)
    {
        GlobalState* state = model->stateAt({l});
        return withZone(state, {upTo(x, 0, 1), upTo(0, x, -1), upTo(y, 0, 2), upTo(0, y, -2), upTo(z, 0, 3),
                                upTo(0, z, -3), upTo(tau, 0, 5)});
    }

    std::unique_ptr<HandBuiltModel> model;
    ActiveClockReductionFilter filter;
    ZoneRecorder recorder;
};

TEST_F(ActiveClockReductionTest, AClockIsActiveWhereItIsComparedAndBeforeThatUntilAReset)
{
    startWith(NormalisationInfo());
    // The reference clock has the constant 0 everywhere; it is never freed.
    EXPECT_EQ(filter.getActiveClocks(id(0)), (std::vector<int>{0, x, y, z}));
    // x is reset on the way from C to A; y and z reach back over every edge.
    EXPECT_EQ(filter.getActiveClocks(id(1)), (std::vector<int>{0, y, z}));
    EXPECT_EQ(filter.getActiveClocks(id(2)), (std::vector<int>{0, y, z}));
}

TEST_F(ActiveClockReductionTest, InactiveClocksAreFreedButNeverTheTimeClock)
{
    startWith(NormalisationInfo());
    GlobalState* atA = stateAt(0);
    std::vector<dbm_bound_t> before = boundsOf(atA->getZone());
    EXPECT_TRUE(filter.put(atA));
    EXPECT_EQ(recorder.zones.back(), before);

    EXPECT_TRUE(filter.put(stateAt(1)));
    const std::vector<dbm_bound_t>& atB = recorder.zones.back();
    // x keeps only x >= 0.
    EXPECT_EQ(at(atB, dim, x, 0), DBM_INFINITY);
    EXPECT_EQ(at(atB, dim, 0, x), DBM_ZERO_WEAK);
    EXPECT_EQ(at(atB, dim, x, y), DBM_INFINITY);
    // The others are kept, #tau included.
    EXPECT_EQ(at(atB, dim, y, 0), dbm_bound_weak(2));
    EXPECT_EQ(at(atB, dim, z, y), dbm_bound_weak(1));
    EXPECT_EQ(at(atB, dim, tau, 0), dbm_bound_weak(5));
}

TEST_F(ActiveClockReductionTest, PropertyClocksAreActiveEverywhere)
{
    NormalisationInfo property;
    ClockExpr(term({x}, {}, 1, 1)).accept(property);
    startWith(property);
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(filter.getActiveClocks(id(l)), (std::vector<int>{0, x, y, z})) << l;

    GlobalState* atB = stateAt(1);
    std::vector<dbm_bound_t> before = boundsOf(atB->getZone());
    filter.put(atB);
    EXPECT_EQ(recorder.zones.back(), before);
}

TEST_F(ActiveClockReductionTest, MaskHoldsTheTimeClockAndTheClocksOfEveryCurrentLocation)
{
    startWith(NormalisationInfo());
    GlobalState* state = stateAt(1);
    bool mask[dim] = {true, true, true, true, false};
    filter.computeActiveClocks(state, mask);
    EXPECT_EQ(std::vector<bool>(mask, mask + dim), (std::vector<bool>{true, false, true, true, true}));
    state->release();
}

TEST_F(ActiveClockReductionTest, StartingAgainRedoesTheAnalysisAndAStartWithoutSystemIsABug)
{
    startWith(NormalisationInfo());
    NormalisationInfo property;
    ClockExpr(term({x}, {}, 1, 1)).accept(property);
    filter.setProperty(option::EXPRESSION_INFO, &property);
    filter.start();
    EXPECT_EQ(filter.getActiveClocks(id(1)), (std::vector<int>{0, x, y, z}));

    ActiveClockReductionFilter alone;
    EXPECT_THROW(alone.start(), Bug);
}

TEST(ActiveClockReductionFactory, MakesAnUnstartedStage)
{
    std::unique_ptr<pipeline::Connectable> stage(createActiveClockReductionFilter());
    EXPECT_NE(dynamic_cast<ActiveClockReductionFilter*>(stage.get()), nullptr);
}

} // namespace
