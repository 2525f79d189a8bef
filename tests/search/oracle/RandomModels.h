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

// f, or, `percent` % of the time when f does not mention deadlock, f as a
// conjunct or disjunct beside `deadlock` / `not deadlock`.
inline Formula besideDeadlock(Random& r, Formula f, int percent)
{
    if (!mentionsDeadlock(f) && r.chance(percent)) {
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

// A formula that mentions deadlock about half of the time.
inline Formula drawSide(Random& r, const Model& m) { return besideDeadlock(r, drawFormula(r, m, 2), 35); }

// A property of a form drawn from all five, with its sides drawn by `side`.
inline Property drawPropertyWith(Random& r, const Model& m, Formula (*side)(Random&, const Model&))
{
    Property p;
    const Quantifier forms[] = {Quantifier::EF, Quantifier::AG, Quantifier::EG, Quantifier::AF,
                                Quantifier::LeadsTo};
    p.quantifier = forms[r.below(5)];
    if (p.quantifier == Quantifier::LeadsTo)
        p.left = side(r, m);
    p.formula = side(r, m);
    return p;
}

// Every form: E<>, A[], E[], A<> and leads-to, deadlock on either side.
inline Property drawProperty(Random& r, const Model& m) { return drawPropertyWith(r, m, drawSide); }

// ---------------------------------------------------------------- faults

// A drawn model with n (often starting above 0) and an array a of 1 to 3
// cells, int[0,2] or constant, that edges sometimes write: the clock
// bounds over them keep their values within [-3, 4], so that the
// extrapolation keeps small constants.
inline Model drawFaultingModel(Random& r)
{
    Model m = drawModel(r);
    if (!m.hasInt) {
        m.hasInt = true;
        for (Edge& e : m.edges)
            if (r.chance(35))
                e.update = r.chance(50) ? IntUpdate{IntUpdate::Increment, 0}
                                        : IntUpdate{IntUpdate::Set, r.between(0, intMax)};
    }
    if (r.chance(25)) // clocks bounded everywhere: clock terms that never hold
        for (Location& l : m.locations)
            if (l.invariant.empty())
                l.invariant.push_back(drawBound(r, m.clocks, true));
    if (r.chance(40))
        m.initialN = r.between(1, intMax);
    const int sizes[] = {1, 2, 2, 3};
    m.array.resize(size_t(sizes[r.below(4)]));
    for (int& v : m.array)
        v = r.between(0, rangedCellMax);
    m.arrayKind = r.chance(60) ? ArrayKind::Ranged : ArrayKind::Constant;
    if (m.arrayKind == ArrayKind::Ranged)
        for (Edge& e : m.edges)
            if (r.chance(20))
                e.cellUpdate = {r.below(int(m.array.size())), r.between(0, rangedCellMax)};
    return m;
}

// An index of a: n, n + 1, n - 1, a constant within the bounds (one
// outside is refused), or a cell.
inline Term drawIndex(Random& r, const Model& m)
{
    const int pick = r.below(100);
    if (pick < 50)
        return Term::n();
    if (pick < 62)
        return Term::operation(Term::Plus, Term::n(), Term::constant(1));
    if (pick < 74)
        return Term::operation(Term::Minus, Term::n(), Term::constant(1));
    if (pick < 90)
        return Term::constant(r.below(int(m.array.size())));
    return Term::cell(Term::n());
}

// A divisor that can be 0: n, n - 1 or a cell.
inline Term drawDivisor(Random& r, const Model& m)
{
    const int pick = r.below(100);
    if (pick < 40)
        return Term::n();
    if (pick < 55)
        return Term::operation(Term::Minus, Term::n(), Term::constant(1));
    return Term::cell(drawIndex(r, m));
}

// A term that may fault: a cell, a quotient or a remainder, sometimes
// minus 1; or n.
inline Term drawTerm(Random& r, const Model& m)
{
    const int pick = r.below(100);
    Term t;
    if (pick < 50)
        t = Term::cell(drawIndex(r, m));
    else if (pick < 70)
        t = Term::operation(Term::Divide, r.chance(50) ? Term::constant(r.between(1, intMax)) : Term::cell(drawIndex(r, m)),
                            drawDivisor(r, m));
    else if (pick < 85)
        t = Term::operation(Term::Modulo, r.chance(50) ? Term::n() : Term::constant(r.between(1, intMax)),
                            drawDivisor(r, m));
    else
        t = Term::n();
    if (r.chance(15))
        t = Term::operation(Term::Minus, std::move(t), Term::constant(1));
    return t;
}

// What keeps a term from faulting: n within a's bounds, n or a cell not 0.
inline Formula drawRangeTest(Random& r, const Model& m)
{
    const int pick = r.below(100);
    if (pick < 45)
        return Formula::comparison(Term::n(), Op::Lt, Term::constant(int(m.array.size())));
    if (pick < 65)
        return Formula::comparison(Term::n(), Op::Ne, Term::constant(0));
    if (pick < 80)
        return Formula::comparison(Term::n(), Op::Ge, Term::constant(1));
    return Formula::comparison(Term::cell(Term::constant(r.below(int(m.array.size())))), Op::Ne, Term::constant(0));
}

// An atom of a faulting property: a term compared with a constant or
// another term, a clock bounded by a term, a range test, or an atom of
// the others.
inline Formula drawFaultingAtom(Random& r, const Model& m)
{
    const Op ops[] = {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt, Op::Ne};
    const int pick = r.below(100);
    if (pick < 25)
        return Formula::comparison(drawTerm(r, m), ops[r.below(6)], Term::constant(r.between(0, 2)));
    if (pick < 32)
        return Formula::comparison(drawTerm(r, m), ops[r.below(6)], drawTerm(r, m));
    if (pick < 50) {
        Term bound = Term::cell(drawIndex(r, m));
        const int shape = r.below(100);
        if (shape < 25)
            bound = Term::operation(Term::Minus, std::move(bound), Term::constant(1));
        else if (shape < 40)
            bound = Term::operation(Term::Divide, Term::constant(r.between(1, intMax)), drawDivisor(r, m));
        else if (shape < 52) // above what the model's clocks are compared with
            bound = Term::operation(Term::Plus, std::move(bound), Term::constant(2));
        return Formula::clockTerm(r.below(m.clocks), ops[r.below(6)], std::move(bound));
    }
    if (pick < 60)
        return drawRangeTest(r, m);
    return drawAtom(r, m);
}

// At most depth levels of not / and / or / imply over faulting atoms; an
// atom is sometimes guarded by a range test before or after it.
inline Formula drawFaultingFormula(Random& r, const Model& m, int depth)
{
    if (depth == 0 || r.chance(30)) {
        Formula atom = drawFaultingAtom(r, m);
        if (!r.chance(15))
            return atom;
        Formula test = drawRangeTest(r, m);
        const bool first = r.chance(70);
        Formula a = first ? std::move(test) : std::move(atom);
        Formula b = first ? std::move(atom) : std::move(test);
        Formula f = r.chance(50) ? Formula::conjunction(std::move(a), std::move(b))
                                 : first && r.chance(50) ? Formula::implication(std::move(a), std::move(b))
                                                        : Formula::disjunction(std::move(a), std::move(b));
        f.keywords = f.kind == Formula::Imply || r.chance(40);
        return f;
    }
    const int pick = r.below(100);
    Formula f;
    if (pick < 15)
        f = Formula::negation(drawFaultingFormula(r, m, depth - 1));
    else if (pick < 50)
        f = Formula::conjunction(drawFaultingFormula(r, m, depth - 1), drawFaultingFormula(r, m, depth - 1));
    else if (pick < 82)
        f = Formula::disjunction(drawFaultingFormula(r, m, depth - 1), drawFaultingFormula(r, m, depth - 1));
    else
        f = Formula::implication(drawFaultingFormula(r, m, depth - 1), drawFaultingFormula(r, m, depth - 1));
    f.keywords = f.kind == Formula::Imply || r.chance(40);
    return f;
}

// As drawSide, over faulting formulas.
inline Formula drawFaultingSide(Random& r, const Model& m)
{
    return besideDeadlock(r, drawFaultingFormula(r, m, 2), 30);
}

// Every form over faulting formulas, on both sides of leads-to.
inline Property drawFaultingProperty(Random& r, const Model& m) { return drawPropertyWith(r, m, drawFaultingSide); }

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
