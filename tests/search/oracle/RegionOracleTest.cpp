#include "tests/search/oracle/RegionOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using oracle::Bound;
using oracle::Op;
using oracle::Region;
using oracle::Regions;

// Points are scaled by 12: every region of two clocks holds a point whose
// coordinates are sixths, and from such a point every region time passes
// through holds one of the points reached by steps of a twelfth.
constexpr int scale = 12;

// The region of a point, found from its coordinates alone.
Region classify(const Regions& regions, const std::vector<int>& point)
{
    const int m = regions.maxConstant();
    Region r = regions.zero();
    std::vector<int> fractions;
    for (int c = 0; c < regions.clocks(); ++c)
        if (point[size_t(c)] <= m * scale && point[size_t(c)] % scale != 0)
            fractions.push_back(point[size_t(c)] % scale);
    std::sort(fractions.begin(), fractions.end());
    fractions.erase(std::unique(fractions.begin(), fractions.end()), fractions.end());
    for (int c = 0; c < regions.clocks(); ++c) {
        const int v = point[size_t(c)];
        if (v > m * scale) {
            r.integer[size_t(c)] = int8_t(m + 1);
            r.rank[size_t(c)] = 0;
            continue;
        }
        r.integer[size_t(c)] = int8_t(v / scale);
        r.rank[size_t(c)] =
            v % scale == 0
                ? int8_t(0)
                : int8_t(1 + (std::find(fractions.begin(), fractions.end(), v % scale) - fractions.begin()));
    }
    return r;
}

bool compare(int value, Op op, int c)
{
    switch (op) {
    case Op::Lt: return value < c;
    case Op::Le: return value <= c;
    case Op::Eq: return value == c;
    case Op::Ge: return value >= c;
    case Op::Gt: return value > c;
    case Op::Ne: return value != c;
    }
    return false;
}

std::string show(const Region& r)
{
    std::ostringstream s;
    s << '(' << int(r.integer[0]) << '.' << int(r.rank[0]) << ", " << int(r.integer[1]) << '.' << int(r.rank[1]) << ')';
    return s.str();
}

// From every point of a grid of sixths, time passes through the regions
// the delay successor lists, in its order; the bounds and the resets agree
// with the point's coordinates.
TEST(RegionOracle, RegionsFollowThePoints)
{
    for (int clocks : {1, 2})
        for (int m : {0, 1, 3}) {
            const Regions regions(clocks, m);
            const int top = (m + 2) * scale;
            for (int a = 0; a <= top; a += scale / 6)
                for (int b = 0; b <= (clocks == 2 ? top : 0); b += scale / 6) {
                    const std::vector<int> point = clocks == 2 ? std::vector<int>{a, b} : std::vector<int>{a};
                    const Region start = classify(regions, point);
                    std::ostringstream where;
                    where << "clocks " << clocks << " M " << m << " point " << a << "/12, " << b << "/12 "
                          << show(start);
                    SCOPED_TRACE(where.str());
                    // Delays.
                    Region expected = start;
                    for (int d = 1; d <= top + scale; ++d) {
                        std::vector<int> later = point;
                        for (int& v : later)
                            v += d;
                        const Region now = classify(regions, later);
                        if (now == expected)
                            continue;
                        expected = regions.delaySuccessor(expected);
                        ASSERT_EQ(show(now), show(expected)) << "after " << d << "/12";
                    }
                    EXPECT_EQ(show(regions.delaySuccessor(expected)), show(expected)) << "the last region";
                    // Bounds.
                    for (int c = 0; c < clocks; ++c)
                        for (Op op : {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt, Op::Ne})
                            for (int k = 0; k <= m; ++k)
                                EXPECT_EQ(regions.holds(start, Bound{c, op, k}), compare(point[size_t(c)], op, k * scale))
                                    << oracle::text(Bound{c, op, k});
                    // Resets.
                    for (int c = 0; c < clocks; ++c) {
                        std::vector<int> reset = point;
                        reset[size_t(c)] = 0;
                        EXPECT_EQ(show(regions.reset(start, c)), show(classify(regions, reset)));
                    }
                }
        }
}

} // namespace
