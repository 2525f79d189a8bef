#ifndef TESTS_SEARCH_ORACLE_RANDOM_MODELS_H
#define TESTS_SEARCH_ORACLE_RANDOM_MODELS_H

// Small models and properties drawn from a seed, for the region oracle:
// the same seed draws the same model on every platform.

#include "tests/search/oracle/RegionOracle.h"

#include <algorithm>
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

using AtomDrawer = Formula (*)(Random&, const Model&);

// At most depth levels of not / and / or / imply over the atoms drawn by
// `atom`; an atom is sometimes guarded by a range test before or after it.
inline Formula drawFaultingFormula(Random& r, const Model& m, int depth, AtomDrawer atom = drawFaultingAtom)
{
    if (depth == 0 || r.chance(30)) {
        Formula drawn = atom(r, m);
        if (!r.chance(15))
            return drawn;
        Formula test = drawRangeTest(r, m);
        const bool first = r.chance(70);
        Formula a = first ? std::move(test) : std::move(drawn);
        Formula b = first ? std::move(drawn) : std::move(test);
        Formula f = r.chance(50) ? Formula::conjunction(std::move(a), std::move(b))
                                 : first && r.chance(50) ? Formula::implication(std::move(a), std::move(b))
                                                        : Formula::disjunction(std::move(a), std::move(b));
        f.keywords = f.kind == Formula::Imply || r.chance(40);
        return f;
    }
    const int pick = r.below(100);
    Formula f;
    if (pick < 15)
        f = Formula::negation(drawFaultingFormula(r, m, depth - 1, atom));
    else if (pick < 50)
        f = Formula::conjunction(drawFaultingFormula(r, m, depth - 1, atom), drawFaultingFormula(r, m, depth - 1, atom));
    else if (pick < 82)
        f = Formula::disjunction(drawFaultingFormula(r, m, depth - 1, atom), drawFaultingFormula(r, m, depth - 1, atom));
    else
        f = Formula::implication(drawFaultingFormula(r, m, depth - 1, atom), drawFaultingFormula(r, m, depth - 1, atom));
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

// ---------------------------------------------------------------- cuts

// The bound of the location's invariant on the clock; one is drawn when
// it has none.
inline Bound& invariantOn(Random& r, Location& l, int clock, int clocks)
{
    for (Bound& b : l.invariant)
        if (b.clock == clock)
            return b;
    Bound b = drawBound(r, clocks, true);
    b.clock = clock;
    l.invariant.push_back(b);
    return l.invariant.back();
}

// A lower bound for a guard from 2 below the invariant's constant to 1
// above it: the invariant cuts the guard in part or wholly.
inline Bound cutGuard(Random& r, const Bound& invariant)
{
    const int c = std::clamp(invariant.c + r.between(-2, 1), 0, drawnMaxConstant);
    return {invariant.clock, r.chance(50) ? Op::Gt : Op::Ge, c};
}

// The edge's guard reaches past its target's invariant on a clock the
// edge keeps.
inline void cutByTarget(Random& r, Edge& e, std::vector<Location>& locations, int clocks)
{
    const int clock = r.below(clocks);
    e.reset[clock] = false;
    e.guard.push_back(cutGuard(r, invariantOn(r, locations[size_t(e.target)], clock, clocks)));
}

// A second process Q of 1 to 3 locations and 1 to 4 edges, on one or two
// channels (binary or broadcast) that P's edges use too. Q writes no
// variable; broadcast receivers have no clock guard. A sender's guard
// often reaches past the invariant of a receiver's target.
inline void drawPartner(Random& r, Model& m)
{
    const int channels = r.between(1, 2);
    for (int k = 0; k < channels; ++k)
        m.broadcast.push_back(r.chance(40));
    const int locations = r.between(1, 3);
    for (int l = 0; l < locations; ++l) {
        Location location;
        location.name = "Q" + std::to_string(l);
        if (r.chance(50))
            location.invariant.push_back(drawBound(r, m.clocks, true));
        const int kind = r.below(100);
        location.kind = kind < 8 ? Kind::Urgent : kind < 16 ? Kind::Committed : Kind::Normal;
        m.partner.locations.push_back(std::move(location));
    }
    const int edges = r.between(1, 4);
    for (int k = 0; k < edges; ++k) {
        Edge e;
        e.source = r.below(locations);
        e.target = r.below(locations);
        if (r.chance(75))
            e.sync = {r.below(channels), r.chance(45)};
        if (r.chance(50))
            e.guard.push_back(drawBound(r, m.clocks, false));
        for (int c = 0; c < m.clocks; ++c)
            e.reset[c] = r.chance(30);
        m.partner.edges.push_back(std::move(e));
    }
    for (Edge& e : m.edges)
        if (r.chance(45))
            e.sync = {r.below(channels), r.chance(55)};
    // Senders cut by a receiver's target.
    auto cutSenders = [&](std::vector<Edge>& senders, std::vector<Edge>& receivers, std::vector<Location>& targets) {
        for (Edge& e : senders) {
            if (e.sync.channel < 0 || !e.sync.send || !r.chance(50))
                continue;
            std::vector<Edge*> matching;
            for (Edge& f : receivers)
                if (f.sync.channel == e.sync.channel && !f.sync.send)
                    matching.push_back(&f);
            if (matching.empty())
                continue;
            Edge& f = *matching[size_t(r.below(int(matching.size())))];
            const int clock = r.below(m.clocks);
            e.reset[clock] = f.reset[clock] = false;
            e.guard.push_back(cutGuard(r, invariantOn(r, targets[size_t(f.target)], clock, m.clocks)));
        }
    };
    cutSenders(m.edges, m.partner.edges, m.partner.locations);
    cutSenders(m.partner.edges, m.edges, m.locations);
    for (std::vector<Edge>* all : {&m.edges, &m.partner.edges})
        for (Edge& e : *all)
            if (e.sync.channel >= 0 && !e.sync.send && m.broadcast[size_t(e.sync.channel)])
                e.guard.clear();
}

// A faulting model whose edges' guards often reach past their targets'
// invariants, with n often changed on the way in; for one model in two a
// second process Q that synchronises with P.
inline Model drawCuttingModel(Random& r)
{
    Model m = drawFaultingModel(r);
    // n = 3 mostly where a cut edge takes it, so that faults at n = 3 are
    // often met past an invariant alone.
    if (m.initialN == intMax && r.chance(70))
        m.initialN = intMax - 1;
    for (Edge& e : m.edges) {
        if (e.update.kind == IntUpdate::Set && e.update.c == intMax && r.chance(70))
            e.update.c = intMax - 1;
        if (e.update.kind == IntUpdate::Increment && e.condition.kind == IntCondition::None && r.chance(70))
            e.condition = {IntCondition::Lt, intMax - 1};
    }
    for (Edge& e : m.edges)
        if (r.chance(35)) {
            cutByTarget(r, e, m.locations, m.clocks);
            if (r.chance(60))
                e.update = {IntUpdate::Set, r.chance(70) ? intMax : r.between(1, intMax)};
        }
    // One more cut edge that sets n = 3, often from the initial location
    // and from one that lets time pass past the target's invariant.
    Edge e;
    e.source = r.chance(50) ? m.initial : r.below(int(m.locations.size()));
    e.target = r.below(int(m.locations.size()));
    if (r.chance(60)) {
        m.locations[size_t(e.source)].invariant.clear();
        m.locations[size_t(e.source)].kind = Kind::Normal;
    }
    cutByTarget(r, e, m.locations, m.clocks);
    e.update = {IntUpdate::Set, intMax};
    m.edges.insert(m.edges.begin() + r.below(int(m.edges.size()) + 1), std::move(e));
    if (r.chance(50))
        drawPartner(r, m);
    return m;
}

// A clock bound that is 0 or out of range: (n - 1) or a cell (at n or
// next to it) times 1073741823. Only over one clock: the engine takes the
// range of the bound's term for the clock's largest constant, and two
// clocks drifting apart up to it are more zones than a check can visit.
inline Formula drawBeyondRange(Random& r, const Model& m)
{
    const Op ops[] = {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt, Op::Ne};
    Term factor = Term::operation(Term::Minus, Term::n(), Term::constant(1));
    if (r.chance(50)) {
        const int pick = r.below(3);
        Term index = pick == 0 ? Term::n()
                               : Term::operation(pick == 1 ? Term::Plus : Term::Minus, Term::n(), Term::constant(1));
        factor = Term::cell(std::move(index));
    }
    return Formula::clockTerm(r.below(m.clocks), ops[r.below(6)],
                              Term::operation(Term::Times, std::move(factor), Term::constant(clockBoundMax + 1)));
}

// The invariant bounds that may cut a guard: of an edge's target (or of a
// receiver's target) on a clock the edge's guard bounds from below.
inline std::vector<Bound> cuttingBounds(const Model& m)
{
    std::vector<Bound> out;
    auto add = [&](const Edge& e, const Location& target) {
        for (const Bound& b : target.invariant)
            if (std::any_of(e.guard.begin(), e.guard.end(), [&](const Bound& g) {
                    return g.clock == b.clock && (g.op == Op::Gt || g.op == Op::Ge || g.op == Op::Eq);
                }))
                out.push_back(b);
    };
    const Process p{m.locations, m.edges};
    for (const auto& [own, other] : {std::pair{&p, &m.partner}, std::pair{&m.partner, &p}})
        for (const Edge& e : own->edges) {
            add(e, own->locations[size_t(e.target)]);
            if (e.sync.channel >= 0 && e.sync.send)
                for (const Edge& f : other->edges)
                    if (f.sync.channel == e.sync.channel && !f.sync.send)
                        add(e, other->locations[size_t(f.target)]);
        }
    return out;
}

// A term that may fault behind a clock test near one of the invariants'
// bounds: `x <= c or t` reaches t only past x <= c, `x > c and t` too, and
// `x <= c + 1 and t` reaches it in the part past x <= c.
inline Formula drawBehindInvariant(Random& r, const Model& m)
{
    std::vector<Bound> bounds = cuttingBounds(m);
    if (bounds.empty() || r.chance(25)) {
        bounds.clear();
        for (const std::vector<Location>* locations : {&m.locations, &m.partner.locations})
            for (const Location& l : *locations)
                bounds.insert(bounds.end(), l.invariant.begin(), l.invariant.end());
    }
    const Op ops[] = {Op::Lt, Op::Le, Op::Eq, Op::Ge, Op::Gt, Op::Ne};
    // A term that faults at n = 3 alone, at n beyond a, or another one.
    const int pick = r.below(100);
    Term t = pick < 35   ? Term::operation(Term::Divide, Term::constant(r.between(1, intMax)),
                                           Term::operation(Term::Minus, Term::constant(intMax), Term::n()))
             : pick < 70 ? Term::cell(Term::n())
                         : drawTerm(r, m);
    Formula fault = Formula::comparison(std::move(t), ops[r.below(6)], Term::constant(r.between(0, 2)));
    if (bounds.empty())
        return fault;
    // The test holds up to the invariant's constant or one past it, or
    // from there on; or it holds on the band between the two, or outside.
    const Bound b = bounds[size_t(r.below(int(bounds.size())))];
    const Op past = b.op == Op::Lt ? Op::Ge : Op::Gt;
    const bool keywords = r.chance(50);
    Formula test;
    if (r.chance(35)) {
        const bool band = r.chance(50);
        test = band ? Formula::conjunction(Formula::clock(b.clock, past, b.c), Formula::clock(b.clock, Op::Le, b.c + 1))
                    : Formula::disjunction(Formula::clock(b.clock, Op::Gt, b.c + 1), Formula::clock(b.clock, b.op, b.c));
    } else {
        const int c = b.c + r.below(2);
        test = r.chance(50) ? Formula::clock(b.clock, c == b.c ? b.op : Op::Le, c)
                            : Formula::clock(b.clock, c == b.c ? past : Op::Gt, c);
    }
    test.keywords = keywords;
    Formula f = test.kind == Formula::And || (test.kind != Formula::Or && r.chance(50))
                    ? Formula::conjunction(std::move(test), std::move(fault))
                    : Formula::disjunction(std::move(test), std::move(fault));
    f.keywords = keywords;
    return f;
}

// An atom of a faulting property, a clock bound that may be out of range,
// a fault behind an invariant's test, or Q's location.
inline Formula drawCuttingAtom(Random& r, const Model& m)
{
    const int pick = r.below(100);
    if (pick < 12 && m.clocks == 1)
        return drawBeyondRange(r, m);
    if (pick < 40)
        return drawBehindInvariant(r, m);
    if (pick < 50 && !m.partner.locations.empty())
        return Formula::at(r.below(int(m.partner.locations.size())), 1);
    return pick < 75 ? drawAtom(r, m) : drawFaultingAtom(r, m);
}

inline Formula drawCuttingSide(Random& r, const Model& m)
{
    return besideDeadlock(r, drawFaultingFormula(r, m, 2, drawCuttingAtom), 30);
}

// Every form over faulting formulas with bounds out of range and Q's
// locations.
inline Property drawCuttingProperty(Random& r, const Model& m) { return drawPropertyWith(r, m, drawCuttingSide); }

// The shape of a cut drawn small: A -> B with guard x > c (or x >= c)
// sets n = 3, and B's invariant x <= d (or x < d), c from d - 2 to d + 1,
// cuts the guard in part or wholly; or the edge sends on a channel and the
// invariant is that of the receiver's target in Q (binary or broadcast).
// A lets time pass for ever or up to a bound above c; up to three more
// edges out of B, into A or a sink C, or looping. a has three cells.
inline Model drawCutShape(Random& r)
{
    Model m;
    m.clocks = r.between(1, 2);
    m.hasInt = true;
    m.initialN = r.chance(25) ? 1 : 0;
    m.arrayKind = r.chance(60) ? ArrayKind::Ranged : ArrayKind::Constant;
    for (int k = 0; k < 3; ++k)
        m.array.push_back(r.between(0, rangedCellMax));
    const Bound cut{0, r.chance(50) ? Op::Le : Op::Lt, r.between(1, drawnMaxConstant)};
    m.locations = {{"A", {}, Kind::Normal}, {"B", {}, Kind::Normal}, {"C", {}, Kind::Normal}};
    Edge in;
    in.source = 0;
    in.target = 1;
    in.guard.push_back(cutGuard(r, cut));
    if (r.chance(30))
        m.locations[0].invariant.push_back({0, Op::Le, std::min(drawnMaxConstant, in.guard[0].c + 1)});
    in.update = {IntUpdate::Set, intMax};
    if (m.clocks == 2)
        in.reset[1] = r.chance(40);
    const bool synchronised = r.chance(40);
    if (synchronised) {
        m.broadcast = {r.chance(50)};
        in.sync = {0, true};
        Edge receive;
        receive.target = 1;
        receive.sync = {0, false};
        m.partner = {{{"Q0", {}, Kind::Normal}, {"Q1", {cut}, Kind::Normal}}, {receive}};
    } else {
        m.locations[1].invariant.push_back(cut);
    }
    m.edges.push_back(std::move(in));
    const int more = r.below(4);
    for (int k = 0; k < more; ++k) {
        Edge e;
        const int pick = r.below(4);
        e.source = pick == 3 ? 0 : 1;
        e.target = pick == 0 ? 0 : pick == 1 ? 2 : pick == 2 ? 1 : 0;
        if (r.chance(50))
            e.guard.push_back(drawBound(r, m.clocks, false));
        e.reset[0] = r.chance(40);
        if (r.chance(40))
            e.update = {IntUpdate::Set, r.between(0, intMax - 1)};
        m.edges.push_back(std::move(e));
    }
    return m;
}

// An atom over the cut shape: the fault behind B's (or Q1's) invariant, a
// clock bound, a location, deadlock or n.
inline Formula drawCutShapeAtom(Random& r, const Model& m)
{
    const int pick = r.below(100);
    if (pick < 60)
        return drawBehindInvariant(r, m);
    if (pick < 68 && !m.partner.locations.empty())
        return Formula::at(r.below(2), 1);
    if (pick < 74 && m.clocks == 1)
        return drawBeyondRange(r, m);
    return drawAtom(r, m);
}

// An atom, or one or two levels over atoms: shallow, so that the fault
// behind the invariant decides the letter often.
inline Formula drawCutShapeSide(Random& r, const Model& m)
{
    const int pick = r.below(100);
    Formula f = pick < 50 ? drawCutShapeAtom(r, m) : drawFaultingFormula(r, m, pick < 80 ? 1 : 2, drawCutShapeAtom);
    return besideDeadlock(r, std::move(f), 25);
}

inline Property drawCutShapeProperty(Random& r, const Model& m) { return drawPropertyWith(r, m, drawCutShapeSide); }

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
