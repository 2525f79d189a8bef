#ifndef TESTS_SEARCH_EXTRAPOLATION_EXTRAPOLATION_FIXTURE_H
#define TESTS_SEARCH_EXTRAPOLATION_EXTRAPOLATION_FIXTURE_H

// Clock tables, clock terms with index sets and bound ranges, zones and a
// recording sink for the extrapolation tests.

#include "dbm/dbm.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/PureSink.h"
#include "tests/model/HandBuiltModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace fixture {

// Clock indices of the tables set up by ClockTables.
constexpr int x = 1;
constexpr int y = 2;
constexpr int z = 3;

// x_i - x_j <= bound (< when strict), where i may be any clock of is and j
// any of js (empty: the reference clock), the bound ranging over [lo, hi].
inline ClockConstraint term(std::set<int> is, std::set<int> js, int lo, int hi, bool strict = false)
{
    ExpressionHandle i = new Constant(is.empty() ? 0 : *is.begin());
    ExpressionHandle j = new Constant(js.empty() ? 0 : *js.begin());
    return ClockConstraint(i, j, new Constant(lo), strict, std::move(is), std::move(js), lo, hi);
}

// The conjunction of the terms.
inline TCTLExpressionHandle conjunction(std::initializer_list<ClockConstraint> terms)
{
    auto* expression = new ClockExpr(*terms.begin());
    for (auto t = terms.begin() + 1; t != terms.end(); ++t)
        expression->append(ClockExpr(*t));
    return expression;
}

inline dbm_constraint_t upTo(int i, int j, int c) { return {i, j, dbm_bound_weak(c)}; }
inline dbm_constraint_t below(int i, int j, int c) { return {i, j, dbm_bound_strict(c)}; }

inline bool sameConstraint(const dbm_constraint_t& a, const dbm_constraint_t& b)
{
    return a.i == b.i && a.j == b.j && a.raw == b.raw;
}

inline std::vector<dbm_constraint_t> differencesOf(const NormalisationInfo& info)
{
    return {info.getDifferences().begin(), info.getDifferences().end()};
}

// t(0), x, y, z and, with a time clock, "#tau" last.
class ClockTables : public ::testing::Test {
protected:
    void SetUp() override { useClocks({"t(0)", "x", "y", "z"}); }
    void TearDown() override { clearTables(); }

    static void useClocks(std::initializer_list<const char*> names, bool timeClock = false)
    {
        clearTables();
        for (const char* name : names)
            ClockInfo::addClock(name);
        if (timeClock)
            ClockInfo::setTimeClock(ClockInfo::addClock("#tau"));
    }
};

// The state's zone made unconstrained (every clock at least 0), then cut by
// the constraints, which must leave it non-empty.
inline GlobalState* withZone(GlobalState* state, const std::vector<dbm_constraint_t>& constraints)
{
    Region* zone = state->getZone();
    dbm_init(zone->bounds(), zone->dimension());
    for (const dbm_constraint_t& c : constraints)
        EXPECT_TRUE(state->constrain(&c, 1));
    return state;
}

inline std::vector<dbm_bound_t> boundsOf(const Region* zone)
{
    return {zone->bounds(), zone->bounds() + zone->dimension() * zone->dimension()};
}

// Keeps a copy of the zone of every state it receives, releases the state
// and answers answers[n] for the n-th state (true when there are fewer).
class ZoneRecorder : public pipeline::PureSink<GlobalState> {
public:
    bool put(GlobalState* state) override
    {
        zones.push_back(boundsOf(state->getZone()));
        locations.push_back(state->getLocationId(0));
        state->release();
        size_t n = zones.size() - 1;
        return n < answers.size() ? answers[n] : true;
    }

    std::vector<std::vector<dbm_bound_t>> zones;
    std::vector<uint32_t> locations;
    std::vector<bool> answers;
};

// Bound (i, j) of a recorded zone of the given dimension.
inline dbm_bound_t at(const std::vector<dbm_bound_t>& zone, uint32_t dim, uint32_t i, uint32_t j)
{
    return zone[i * dim + j];
}

} // namespace fixture

#endif
