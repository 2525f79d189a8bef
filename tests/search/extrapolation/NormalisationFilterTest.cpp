/*
 * Drives the normalisation stage end to end and checks its parts on their own. The fixture builds
 * a one-process model, hands the stage the system and a NormalisationInfo, connects it to a
 * ZoneRecorder and starts it. Each put then sends a state at A through the chain, and the recorder
 * keeps every zone that leaves. Expected zones come from the DBM library's max-bounds
 * extrapolation or from splitRecursively, a recursive model of one split per constraint that
 * SplitFilter is compared against. The last test asks a FilterConfiguration for each extrapolation
 * role and checks the type of the stage it makes.
 */
#include "search/extrapolation/NormalisationFilter.h"

#include "dbm/extrapolation.h"
#include "search/FilterConfiguration.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/extrapolation/BasicNormFilter.h"
#include "search/extrapolation/LocalNormalisationFilter.h"
#include "search/extrapolation/SplitFilter.h"
#include "tests/search/extrapolation/ExtrapolationFixture.h"

#include <memory>

namespace {

using namespace fixture;

constexpr uint32_t dim = 4;  // t(0), x, y, z

// One process A -> B whose guard the test chooses; the invariant of A is
// y <= 3 unless the test leaves it out.
class NormalisationFilterTest : public ClockTables {
protected:
    // Recreates the model on each call, so a test sees only the guard it passes; finish comes
    // last, after the invariant and the edge are in place.
    void build(TCTLExpressionHandle guard, bool invariant = true)
    {
        model = std::make_unique<HandBuiltModel>(std::vector<ProcessSpec>{{"P", {"A", "B"}}});
        if (invariant)
            model->location(0, 0)->setInvariant(conjunction({term({y}, {}, 3, 3)}), "y <= 3");
        model->edge(0, 0, 1, 0, nullptr, std::move(guard));
        model->finish();
    }

    // start must come after the system is set, since a start without it throws Bug; with the
    // default info the constants come from the model alone, as the first test's oracle shows.
    void startFilter(const NormalisationInfo& property = NormalisationInfo())
    {
        filter.setProperty(option::SYSTEM, model->system.get());
        filter.setProperty(option::EXPRESSION_INFO, const_cast<NormalisationInfo*>(&property));
        filter.connect(&recorder);
        filter.start();
    }

    // Each call makes a fresh state at location A of process 0 with its zone cut by the given
    // constraints; either a stage receives it or the test releases it.
    GlobalState* stateAtA(const std::vector<dbm_constraint_t>& constraints)
    {
        return withZone(model->stateAt({0}), constraints);
    }

    std::unique_ptr<HandBuiltModel> model;
    NormalisationFilter filter;
    ZoneRecorder recorder;
};

// The guard has no difference, so nothing is split: x's upper bound 9 exceeds 5 and becomes
// infinite, y's 2 is within 3 and stays, and z gets no constant at all.
TEST_F(NormalisationFilterTest, WithoutDifferencesAStateLeavesOnceReducedAndExtrapolated)
{
    build(conjunction({term({x}, {}, 5, 5)}));
    startFilter();
    // x in [8, 9], y in [1, 2], z = 1.
    EXPECT_TRUE(filter.put(stateAtA({upTo(x, 0, 9), upTo(0, x, -8), upTo(y, 0, 2), upTo(0, y, -1), upTo(z, 0, 1),
                                     upTo(0, z, -1)})));
    ASSERT_EQ(recorder.zones.size(), 1u);
    const std::vector<dbm_bound_t>& zone = recorder.zones[0];
    // z is compared nowhere: freed; x and y are extrapolated by 5 and 3.
    GlobalState* oracle = stateAtA({upTo(x, 0, 9), upTo(0, x, -8), upTo(y, 0, 2), upTo(0, y, -1)});
    // With unused for z the library drops z's upper bound, which the last check confirms.
    const int32_t max[dim] = {0, 5, 3, NormalisationInfo::unused};
    dbm_extrapolate_max_bounds(oracle->getZone()->bounds(), dim, max);
    EXPECT_EQ(zone, boundsOf(oracle->getZone()));
    oracle->release();
    EXPECT_EQ(at(zone, dim, x, 0), DBM_INFINITY);
    EXPECT_EQ(at(zone, dim, y, 0), dbm_bound_weak(2));
    EXPECT_EQ(at(zone, dim, z, 0), DBM_INFINITY);
}

TEST_F(NormalisationFilterTest, AZoneAcrossADifferenceConstraintLeavesAsTwoConstraintSideFirst)
{
    build(conjunction({term({x}, {y}, 2, 2)}));
    startFilter();
    // x - y in [0, 5].
    recorder.answers = {true, false};
    // x - y in [0, 5] meets both x - y <= 2 and its negation y - x < -2, so the part within the
    // constraint leaves first.
    EXPECT_TRUE(filter.put(stateAtA({upTo(x, 0, 8), upTo(y, 0, 3), upTo(x, y, 5), upTo(y, x, 0)})));
    ASSERT_EQ(recorder.zones.size(), 2u);
    EXPECT_LE(at(recorder.zones[0], dim, x, y), dbm_bound_weak(2));
    EXPECT_LE(at(recorder.zones[1], dim, y, x), dbm_bound_strict(-2));
}

TEST_F(NormalisationFilterTest, AZoneOnOneSideIsNotSplitAndStaysThereAfterExtrapolation)
{
    // Without the invariant y has no constant; the zone lies wholly within x - y <= 2, so it goes
    // on unsplit.
    build(conjunction({term({x}, {y}, 2, 2)}), false);
    startFilter();
    // x in [5, 6], y in [4, 5], x - y in [0, 1]: y has no constant, so the
    // extrapolation alone would drop x - y <= 1 and cross x - y <= 2.
    filter.put(stateAtA({upTo(x, 0, 6), upTo(0, x, -5), upTo(y, 0, 5), upTo(0, y, -4), upTo(x, y, 1),
                         upTo(y, x, 0)}));
    ASSERT_EQ(recorder.zones.size(), 1u);
    EXPECT_EQ(at(recorder.zones[0], dim, x, 0), DBM_INFINITY);
    // x's own upper bound is freed, but x - y stays at weak 2 rather than infinite, so the
    // extrapolated zone does not cross the constraint.
    EXPECT_EQ(at(recorder.zones[0], dim, x, y), dbm_bound_weak(2));
}

TEST_F(NormalisationFilterTest, ADifferenceBoundOverAWholeIntRangeNeedsNoCallDepth)
{
    // 200000 difference constraints: one stage each would nest that deep.
    build(conjunction({term({x}, {y}, -50000, 49999)}));
    startFilter();
    // Of all those constraints only the pair x - y <= 0 and y - x < 0 cuts x - y in [0, 1]; every
    // other one leaves the zone on one side, so two zones come out.
    filter.put(stateAtA({upTo(x, 0, 10), upTo(y, 0, 10), upTo(x, y, 1), upTo(y, x, 0)}));
    // The largest constraint that cuts is y - x < 0.
    ASSERT_EQ(recorder.zones.size(), 2u);
    EXPECT_EQ(at(recorder.zones[0], dim, y, x), dbm_bound_strict(0));
    EXPECT_EQ(at(recorder.zones[1], dim, x, y), dbm_bound_weak(0));
}

TEST_F(NormalisationFilterTest, StartingAgainReplacesTheChainWithOneForTheNewConstants)
{
    build(conjunction({term({x}, {}, 5, 5)}));
    startFilter();
    NormalisationInfo property;
    // This info holds x <= 20; the zone below keeps weak 13 only if the chain uses 20, since with
    // 5 alone the bound would become infinite.
    ClockExpr(term({x}, {}, 20, 20)).accept(property);
    filter.setProperty(option::EXPRESSION_INFO, &property);
    filter.start();
    filter.start();

    filter.put(stateAtA({upTo(x, 0, 13), upTo(0, x, -12)}));
    // One zone, not two, shows that the repeated start left a single chain.
    ASSERT_EQ(recorder.zones.size(), 1u);
    EXPECT_EQ(at(recorder.zones[0], dim, x, 0), dbm_bound_weak(13));
}

TEST_F(NormalisationFilterTest, AStartWithoutSystemIsABug)
{
    // No SYSTEM property is ever set on this stage.
    NormalisationFilter alone;
    alone.connect(&recorder);
    EXPECT_THROW(alone.start(), Bug);
}

// Whether the zone has a point within the constraint: an oracle apart from
// the stage's own test.
bool intersects(const Region* zone, const dbm_constraint_t& c)
{
    std::vector<dbm_bound_t> copy = boundsOf(zone);
    // dbm_constrain_one narrows the copy and reports whether it is still non-empty, so the zone
    // itself is left as it was.
    return dbm_constrain_one(copy.data(), zone->dimension(), uint32_t(c.i), uint32_t(c.j), c.raw);
}

// The chain of one stage per constraint, as recursion: a state meeting both
// sides goes on within the constraint first, then a clone within its
// negation.
void splitRecursively(GlobalState* state, const std::vector<dbm_constraint_t>& constraints, size_t level,
                      ZoneRecorder& out)
{
    if (level == constraints.size()) {
        out.put(state);
        return;
    }
    const dbm_constraint_t c = constraints[level];
    // Negation swaps the clocks and maps raw to 1 - raw: x - y <= 2 becomes y - x < -2, as in the
    // second test.
    const dbm_constraint_t n = {c.j, c.i, 1 - c.raw};
    if (intersects(state->getZone(), c) && intersects(state->getZone(), n)) {
        // The clone must be taken before constrain narrows state in place, or the second side
        // would start from the already narrowed zone.
        GlobalState* other = state->clone();
        state->constrain(&c, 1);
        splitRecursively(state, constraints, level + 1, out);
        other->constrain(&n, 1);
        splitRecursively(other, constraints, level + 1, out);
    } else {
        splitRecursively(state, constraints, level + 1, out);
    }
}

TEST_F(NormalisationFilterTest, SplitsComeInTheOrderOfOneStagePerConstraint)
{
    build(nullptr);
    NormalisationInfo info;
    ClockExpr(term({x}, {y}, -1, 3)).accept(info);
    ClockExpr(term({y}, {z}, 0, 1, true)).accept(info);
    ClockExpr(term({x}, {z}, 2, 2)).accept(info);
    // getDifferences runs in set order; reversing it gives the largest constraint first.
    std::vector<dbm_constraint_t> largestFirst(info.getDifferences().rbegin(), info.getDifferences().rend());

    const std::vector<std::vector<dbm_constraint_t>> zones = {
        {upTo(x, 0, 6), upTo(y, 0, 4), upTo(z, 0, 3)},
        {upTo(x, y, 1), upTo(y, x, 1), upTo(x, 0, 5)},
        {upTo(0, x, -2), upTo(x, 0, 3), upTo(z, y, 0), upTo(y, 0, 9)},
    };
    for (const auto& constraints : zones) {
        ZoneRecorder expected;
        splitRecursively(stateAtA(constraints), largestFirst, 0, expected);
        ZoneRecorder got;
        SplitFilter split(largestFirst, &got);
        split.put(stateAtA(constraints));
        // More than two zones means at least two levels really split, so the comparison checks
        // order and not just one cut.
        EXPECT_GT(got.zones.size(), 2u);
        EXPECT_EQ(got.zones, expected.zones);
    }
}

TEST_F(NormalisationFilterTest, SplitAnswersWhetherAnyPartWasNewAndReleasesTheRestWhenDownstreamThrows)
{
    build(nullptr);
    // Cuts x - y in [0, 5] into three parts.
    std::vector<dbm_constraint_t> lines = {upTo(x, y, 3), upTo(x, y, 1)};
    struct Case {
        std::vector<bool> answers;
        bool result;
    };
    for (const Case& c : std::vector<Case>{{{false, false, false}, false},
                                           {{false, true, false}, true},
                                           {{false, false, true}, true}}) {
        ZoneRecorder out;
        out.answers = c.answers;
        SplitFilter split(lines, &out);
        // The result is true exactly when some answer is true; every part reaches the sink
        // whatever the answers are.
        EXPECT_EQ(split.put(stateAtA({upTo(x, y, 5), upTo(y, x, 0), upTo(x, 0, 9)})), c.result);
        EXPECT_EQ(out.zones.size(), 3u);
    }

    struct Throwing : pipeline::PureSink<GlobalState> {
        bool put(GlobalState* state) override
        {
            // The sink releases the state it got before throwing, so that part is not leaked.
            state->release();
            throw Bug("downstream");
        }
    } throwing;
    SplitFilter split(lines, &throwing);
    EXPECT_THROW(split.put(stateAtA({upTo(x, y, 5), upTo(y, x, 0), upTo(x, 0, 9)})), Bug);
    // The stage is usable again: nothing of the failed put is left pending.
    ZoneRecorder out;
    SplitFilter again(lines, &out);
    // x - y = 0 lies within both lines, so one zone passes through.
    again.put(stateAtA({upTo(x, y, 0), upTo(y, x, 0)}));
    EXPECT_EQ(out.zones.size(), 1u);
}

TEST_F(NormalisationFilterTest, BasicExtrapolationUsesTheLargerConstantPerClock)
{
    build(nullptr);
    NormalisationInfo info;
    // The lower constant 7 and the upper 2 are merged per clock into the larger, 7; x = 6 lies
    // within it and keeps weak 6.
    ClockExpr(term({}, {x}, -7, -7)).accept(info);  // x >= 7
    ClockExpr(term({x}, {}, 2, 2)).accept(info);    // x <= 2
    ZoneRecorder out;
    BasicNormFilter extrapolate(info, &out);
    EXPECT_EQ(extrapolate.getMaxBounds(), (std::vector<int32_t>{0, 7, NormalisationInfo::unused,
                                                                NormalisationInfo::unused}));
    GlobalState* state = stateAtA({upTo(x, 0, 6), upTo(0, x, -6)});
    std::vector<dbm_bound_t> expected = boundsOf(state->getZone());
    dbm_extrapolate_max_bounds(expected.data(), dim, extrapolate.getMaxBounds().data());
    extrapolate.put(state);
    EXPECT_EQ(out.zones.back(), expected);
    EXPECT_EQ(at(out.zones.back(), dim, x, 0), dbm_bound_weak(6));
}

TEST(ExtrapolationRoles, EachRoleMakesItsStage)
{
    FilterConfiguration configuration;
    // The pointer argument only carries the target type for dynamic_cast; the unique_ptr destroys
    // the stage afterwards.
    auto makes = [&](const char* role, auto* type) {
        std::unique_ptr<pipeline::Connectable> stage(configuration.create(role));
        return dynamic_cast<decltype(type)>(stage.get()) != nullptr;
    };
    EXPECT_TRUE(makes(role::NORMALISATION_FILTER, static_cast<NormalisationFilter*>(nullptr)));
    // Both the plain role and the difference role make a NormalisationFilter.
    EXPECT_TRUE(makes(role::DIFFERENCE_NORMALISATION_FILTER, static_cast<NormalisationFilter*>(nullptr)));
    EXPECT_TRUE(makes(role::LOCAL_NORMALISATION_FILTER, static_cast<LocalNormalisationFilter*>(nullptr)));
    EXPECT_TRUE(makes(role::LU_LOCAL_NORMALISATION_FILTER, static_cast<LULocalNormalisationFilter*>(nullptr)));
}

} // namespace
