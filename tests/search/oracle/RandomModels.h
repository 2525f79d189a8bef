#ifndef TESTS_SEARCH_ORACLE_RANDOM_MODELS_H
#define TESTS_SEARCH_ORACLE_RANDOM_MODELS_H

// Small models and properties drawn from a seed, for the region oracle:
// the same seed draws the same model on every platform.

#include "tests/search/oracle/RegionOracle.h"

#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

// splitmix64.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1.
    int below(int n) { return int(next() % uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

constexpr int drawnMaxConstant = 3;

inline Bound drawBound(Random& r, int clocks, bool upper)
{
    Bound b;
    b.clock = r.below(clocks);
    if (upper) {
        b.op = r.chance(50) ? Op::Le : Op::Lt;
        // x < 0 would leave nothing, not even the initial valuation.
        b.c = b.op == Op::Lt ? r.between(1, drawnMaxConstant) : r.between(0, drawnMaxConstant);
    } else {
        const Op ops[] = {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt};
        b.op = ops[r.below(5)];
        b.c = r.between(0, drawnMaxConstant);
    }
    return b;
}

// 2-4 locations, 2-6 edges, 1-2 clocks, the int sometimes, urgent and
// committed locations sometimes.
inline Model drawModel(Random& r)
{
    Model m;
    m.clocks = r.between(1, 2);
    m.hasInt = r.chance(30);
    const int locations = r.between(2, 4);
    for (int l = 0; l < locations; ++l) {
        Location location;
        location.name = std::string(1, char('A' + l));
        if (r.chance(45)) {
            location.invariant.push_back(drawBound(r, m.clocks, true));
            if (m.clocks == 2 && r.chance(25)) {
                Bound other = drawBound(r, m.clocks, true);
                other.clock = 1 - location.invariant.front().clock;
                location.invariant.push_back(other);
            }
        }
        const int kind = r.below(100);
        location.kind = kind < 10 ? Kind::Urgent : kind < 18 ? Kind::Committed : Kind::Normal;
        m.locations.push_back(std::move(location));
    }
    const int edges = r.between(2, 6);
    for (int k = 0; k < edges; ++k) {
        Edge e;
        e.source = r.below(locations);
        e.target = r.below(locations);
        const int bounds = r.below(100) < 35 ? 0 : r.below(100) < 75 ? 1 : 2;
        for (int b = 0; b < bounds; ++b)
            e.guard.push_back(drawBound(r, m.clocks, false));
        for (int c = 0; c < m.clocks; ++c)
            e.reset[c] = r.chance(35);
        if (m.hasInt) {
            if (r.chance(35)) {
                const IntCondition::Kind kinds[] = {IntCondition::Eq, IntCondition::Lt, IntCondition::Ne};
                e.condition = {kinds[r.below(3)], r.between(0, intMax)};
            }
            if (r.chance(40))
                e.update = r.chance(50) ? IntUpdate{IntUpdate::Increment, 0}
                                        : IntUpdate{IntUpdate::Set, r.between(0, intMax)};
        }
        m.edges.push_back(std::move(e));
    }
    return m;
}

inline Formula drawAtom(Random& r, const Model& m)
{
    const int pick = r.below(100);
    Formula f;
    if (pick < 30)
        f = Formula::at(r.below(int(m.locations.size())));
    else if (pick < 62) {
        const Op ops[] = {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt, Op::Ne};
        f = Formula::clock(r.below(m.clocks), ops[r.below(6)], r.between(0, drawnMaxConstant));
    } else if (pick < 84)
        f = Formula::deadlock();
    else if (pick < 94 && m.hasInt)
        f = Formula::intEq(r.between(0, intMax));
    else
        f = Formula::constant(r.chance(50));
    return f;
}

// At most depth levels of not / and / or over atoms.
inline Formula drawFormula(Random& r, const Model& m, int depth)
{
    if (depth == 0 || r.chance(30))
        return drawAtom(r, m);
    const int pick = r.below(100);
    Formula f;
    if (pick < 18)
        f = Formula::negation(drawFormula(r, m, depth - 1));
    else if (pick < 59)
        f = Formula::conjunction(drawFormula(r, m, depth - 1), drawFormula(r, m, depth - 1));
    else
        f = Formula::disjunction(drawFormula(r, m, depth - 1), drawFormula(r, m, depth - 1));
    f.keywords = r.chance(40);
    return f;
}

inline bool mentionsDeadlock(const Formula& f)
{
    if (f.kind == Formula::Deadlock)
        return true;
    for (const Formula& part : f.parts)
        if (mentionsDeadlock(part))
            return true;
    return false;
}

// A formula that mentions deadlock about half of the time, often as a
// conjunct or disjunct `deadlock` / `not deadlock` beside other terms.
inline Formula drawSide(Random& r, const Model& m)
{
    Formula f = drawFormula(r, m, 2);
    if (!mentionsDeadlock(f) && r.chance(35)) {
        Formula d = Formula::deadlock();
        if (r.chance(50)) {
            d = Formula::negation(d);
            d.keywords = r.chance(50);
        }
        const bool first = r.chance(50);
        Formula a = first ? std::move(d) : std::move(f);
        Formula b = first ? std::move(f) : std::move(d);
        f = r.chance(60) ? Formula::conjunction(std::move(a), std::move(b))
                         : Formula::disjunction(std::move(a), std::move(b));
        f.keywords = r.chance(40);
    }
    return f;
}

// Every form: E<>, A[], E[], A<> and leads-to, deadlock on either side.
inline Property drawProperty(Random& r, const Model& m)
{
    Property p;
    const Quantifier forms[] = {Quantifier::EF, Quantifier::AG, Quantifier::EG, Quantifier::AF,
                                Quantifier::LeadsTo};
    p.quantifier = forms[r.below(5)];
    if (p.quantifier == Quantifier::LeadsTo)
        p.left = drawSide(r, m);
    p.formula = drawSide(r, m);
    return p;
}

// A shuffle of 0 .. n - 1 (Fisher-Yates).
inline std::vector<int> drawPermutation(Random& r, int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (int i = n - 1; i > 0; --i)
        std::swap(order[size_t(i)], order[size_t(r.below(i + 1))]);
    return order;
}

} // namespace oracle

#endif
