#ifndef TESTS_SEARCH_ORACLE_REGION_ORACLE_H
#define TESTS_SEARCH_ORACLE_REGION_ORACLE_H

// An exact checker for one process P, or P and a second process Q, over
// one or two clocks, an optional int[0,3] n, an optional small array a and
// small integer constants, by the region graph. It shares no code with the engine and follows the semantics
// below, not its algorithms.
//
// Semantics.
// - A state is (location, Q's location when there is a Q, n, the cells of
//   a, valuation); the initial one is the initial locations, n and a at
//   their initial values, every clock 0.
// - A delay d is allowed when no location is urgent or committed and the
//   invariants (upper bounds only) hold after d. A transition is an edge
//   without synchronisation, a sending and a receiving edge on a binary
//   channel in P and Q, or a sending edge on a broadcast channel with a
//   receiving edge of the other process whose guard holds, whenever it has
//   one. It is takeable when its guards hold, its updates (the sender's
//   first) keep n within [0,3] and the cell within a's range, and the
//   target locations' invariants hold after the resets and the updates;
//   when a location is committed, only transitions with an edge from a
//   committed location are.
// - `deadlock` holds at a valuation from which no transition is takeable
//   now or after any allowed delay.
// - A formula has one of three values at a valuation: T, F, or X when its
//   evaluation faults (an index out of a's bounds, a division or modulo by
//   0, a clock bound whose magnitude is above 1073741822). It is evaluated
//   left to right: `a and b` is F when a is F, X when a is X, else b; `a or
//   b` is T when a is T, X when a is X, else b; `a imply b` is `not a or
//   b`; `not` swaps T and F and keeps X; a comparison is X when either side
//   faults; `deadlock` is never X. Only states count: a valuation that the
//   invariants exclude has no value, whatever a guard lets through.
// - E<> p: T when some reachable state has p = T, else M when one has
//   p = X, else F. A[] p: F when some reachable state has p = F, else M when
//   one has p = X, else T.
// - E[] p: T when some maximal run has p = T at every point, the points
//   passed in delays included. A maximal run (a) takes infinitely many
//   edges (zeno or not), or (b) takes finitely many and then delays for
//   ever, or (c) takes finitely many and stops where no edge can ever be
//   taken, after the whole delay the invariant allows. Else M when a fault
//   is met: the initial state has p = X, or a state reached through p = T
//   has an edge or a delay (through p = T) to a state with p = X. Else F.
// - A<> p: F when some maximal run has p = F at every point, else M when the
//   same search over p = F meets a fault, else T.
// - p --> q: F when some reachable p = T state starts a maximal run along
//   which q = F (the run starts at the p-state itself); else M when some
//   reachable state has p = X or that search from a p = T state meets a
//   fault of q; else T.
// - With no reachable state (the initial state outside its invariant) E<>
//   and E[] are F, A[], A<> and leads-to T.
//
// Regions for the largest constant M: each clock has an integer part 0..M
// or is above M; a clock at most M has a zero fraction or not, and the
// non-zero fractions are ordered. Without diagonal constraints every
// constraint with constants up to M is constant on a region, the region
// graph is a time-abstract bisimulation, and the answers are exact. A
// clock bound over a term of n and a has its largest value among the
// constants (a product its largest in range: the drawn ones are 0 or out
// of range). A region's delay successor is the next region time enters;
// only the region with every clock above M is its own. So in the region
// graph restricted to p = T states: (a) and (b) are cycles, and (c) is a
// region with no successor at all in the unrestricted graph.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oracle {

enum class Op { Lt, Le, Eq, Ge, Gt, Ne };

inline const char* text(Op op)
{
    switch (op) {
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Eq: return "==";
    case Op::Ge: return ">=";
    case Op::Gt: return ">";
    case Op::Ne: return "!=";
    }
    return "?";
}

// clock op c, the clock 0 (x) or 1 (y).
struct Bound {
    int clock = 0;
    Op op = Op::Le;
    int c = 0;
};

enum class Kind { Normal, Urgent, Committed };

struct Location {
    std::string name;
    std::vector<Bound> invariant; // upper bounds: Lt or Le
    Kind kind = Kind::Normal;
};

// n == c, n < c, n != c.
struct IntCondition {
    enum Kind { None, Eq, Lt, Ne } kind = None;
    int c = 0;
};

// n = c or n = n + 1.
struct IntUpdate {
    enum Kind { None, Set, Increment } kind = None;
    int c = 0;
};

// a[cell] = value.
struct CellUpdate {
    int cell = -1; // none when negative
    int value = 0;
};

// A synchronisation on channel `channel`, none when it is negative.
struct Sync {
    int channel = -1;
    bool send = false;
};

struct Edge {
    int source = 0;
    int target = 0;
    std::vector<Bound> guard;
    IntCondition condition;
    bool reset[2] = {false, false};
    IntUpdate update;
    CellUpdate cellUpdate;
    Sync sync;
};

// The second process Q, absent when it has no location.
struct Process {
    std::vector<Location> locations;
    std::vector<Edge> edges;
};

// How a is declared: int[0,2] a[k], int a[k] or const int a[k].
enum class ArrayKind { None, Ranged, Plain, Constant };

struct Model {
    int clocks = 1;        // 1 or 2
    bool hasInt = false;   // declares int[0,3] n
    int initialN = 0;
    ArrayKind arrayKind = ArrayKind::None;
    std::vector<int> array; // a's initial cells, 1 to 3 of them
    std::vector<Location> locations;
    int initial = 0;
    std::vector<Edge> edges;
    Process partner; // starts in its first location
    std::vector<bool> broadcast; // the channels, c<k> or, when broadcast, b<k>
};

constexpr int intMax = 3;
constexpr int rangedCellMax = 2;   // int[0,2] a[k]
constexpr int plainCellMax = 32767; // int a[k]

// An integer term of a property: a constant, n, a cell a[i] or an
// operation on two terms.
struct Term {
    enum Kind { Constant, N, Cell, Plus, Minus, Divide, Modulo, Times } kind = Constant;
    int c = 0;               // Constant
    std::vector<Term> parts; // Cell: the index; an operation: its operands

    static Term constant(int c)
    {
        Term t;
        t.c = c;
        return t;
    }
    static Term n()
    {
        Term t;
        t.kind = N;
        return t;
    }
    static Term cell(Term index)
    {
        Term t;
        t.kind = Cell;
        t.parts.push_back(std::move(index));
        return t;
    }
    static Term operation(Kind kind, Term a, Term b)
    {
        Term t;
        t.kind = kind;
        t.parts.push_back(std::move(a));
        t.parts.push_back(std::move(b));
        return t;
    }
};

// The term's value, none when it faults.
inline std::optional<int> evaluate(const Term& t, int n, const std::vector<int>& cells)
{
    switch (t.kind) {
    case Term::Constant: return t.c;
    case Term::N: return n;
    case Term::Cell: {
        const auto i = evaluate(t.parts[0], n, cells);
        if (!i || *i < 0 || *i >= int(cells.size()))
            return std::nullopt;
        return cells[size_t(*i)];
    }
    default: break;
    }
    const auto a = evaluate(t.parts[0], n, cells);
    if (!a)
        return std::nullopt;
    const auto b = evaluate(t.parts[1], n, cells);
    if (!b)
        return std::nullopt;
    switch (t.kind) {
    case Term::Plus: return *a + *b;
    case Term::Minus: return *a - *b;
    case Term::Divide: return *b == 0 ? std::nullopt : std::optional<int>(*a / *b);
    case Term::Modulo: return *b == 0 ? std::nullopt : std::optional<int>(*a % *b);
    case Term::Times: {
        // The drawn products stay within int.
        const int64_t product = int64_t(*a) * *b;
        if (product > INT32_MAX || product < INT32_MIN)
            throw std::logic_error("a product beyond int");
        return int(product);
    }
    default: return std::nullopt;
    }
}

// A bound on |t| with n in [0,3] and every cell at most cellMax in
// magnitude.
inline int magnitude(const Term& t, int cellMax)
{
    switch (t.kind) {
    case Term::Constant: return std::abs(t.c);
    case Term::N: return intMax;
    case Term::Cell: return cellMax;
    case Term::Plus:
    case Term::Minus: return magnitude(t.parts[0], cellMax) + magnitude(t.parts[1], cellMax);
    case Term::Divide:
    case Term::Modulo: return magnitude(t.parts[0], cellMax);
    case Term::Times:
        return int(std::min<int64_t>(INT32_MAX, int64_t(magnitude(t.parts[0], cellMax)) * magnitude(t.parts[1], cellMax)));
    }
    return 0;
}

// The largest magnitude of a clock bound in a property; a larger one is a
// fault of its term.
constexpr int clockBoundMax = 1073741822;

inline bool compare(int a, Op op, int b)
{
    switch (op) {
    case Op::Lt: return a < b;
    case Op::Le: return a <= b;
    case Op::Eq: return a == b;
    case Op::Ge: return a >= b;
    case Op::Gt: return a > b;
    case Op::Ne: return a != b;
    }
    return false;
}

// A property's state formula.
struct Formula {
    enum Kind { True, False, At, Clock, IntEq, Compare, ClockTerm, Deadlock, Not, And, Or, Imply } kind = True;
    int location = 0;       // At
    int process = 0;        // At: 0 P, 1 Q
    Bound bound;            // Clock; the clock and the operator of ClockTerm, the operator of Compare
    int c = 0;              // IntEq
    std::vector<Term> terms; // Compare: the two sides; ClockTerm: the bound
    std::vector<Formula> parts;
    bool keywords = false; // written not / and / or, else ! / && / || (imply is a keyword)

    static Formula of(Kind kind)
    {
        Formula f;
        f.kind = kind;
        return f;
    }
    static Formula constant(bool value) { return of(value ? True : False); }
    static Formula at(int location, int process = 0)
    {
        Formula f = of(At);
        f.location = location;
        f.process = process;
        return f;
    }
    static Formula clock(int clock, Op op, int c)
    {
        Formula f = of(Clock);
        f.bound = {clock, op, c};
        return f;
    }
    static Formula intEq(int c)
    {
        Formula f = of(IntEq);
        f.c = c;
        return f;
    }
    // a op b over integer terms.
    static Formula comparison(Term a, Op op, Term b)
    {
        Formula f = of(Compare);
        f.bound.op = op;
        f.terms.push_back(std::move(a));
        f.terms.push_back(std::move(b));
        return f;
    }
    // clock op t.
    static Formula clockTerm(int clock, Op op, Term t)
    {
        Formula f = of(ClockTerm);
        f.bound.clock = clock;
        f.bound.op = op;
        f.terms.push_back(std::move(t));
        return f;
    }
    static Formula deadlock() { return of(Deadlock); }
    static Formula negation(Formula part)
    {
        Formula f = of(Not);
        f.parts.push_back(std::move(part));
        return f;
    }
    static Formula conjunction(Formula a, Formula b)
    {
        Formula f = of(And);
        f.parts.push_back(std::move(a));
        f.parts.push_back(std::move(b));
        return f;
    }
    static Formula disjunction(Formula a, Formula b)
    {
        Formula f = of(Or);
        f.parts.push_back(std::move(a));
        f.parts.push_back(std::move(b));
        return f;
    }
    static Formula implication(Formula a, Formula b)
    {
        Formula f = of(Imply);
        f.parts.push_back(std::move(a));
        f.parts.push_back(std::move(b));
        f.keywords = true;
        return f;
    }
};

enum class Quantifier { EF, AG, EG, AF, LeadsTo };

struct Property {
    Quantifier quantifier = Quantifier::EF;
    Formula left; // the p of p --> q
    Formula formula;
};

// ---------------------------------------------------------------- regions

// A clock's integer part is 0..M, or M + 1 for above M. rank 0 is a zero
// fraction (and every clock above M); the non-zero fractions have ranks
// 1, 2 in increasing order, equal fractions equal ranks.
struct Region {
    std::array<int8_t, 2> integer{0, 0};
    std::array<int8_t, 2> rank{0, 0};
    bool operator==(const Region&) const = default;
};

class Regions {
public:
    Regions(int clocks, int maxConstant) : clocks_(clocks), m_(maxConstant) {}

    int clocks() const { return clocks_; }
    int maxConstant() const { return m_; }

    Region zero() const
    {
        Region r;
        // An absent clock stays above M: it never moves and is never read.
        for (int c = clocks_; c < 2; ++c)
            r.integer[c] = int8_t(m_ + 1);
        return r;
    }

    bool above(const Region& r, int c) const { return r.integer[c] > m_; }

    void normalise(Region& r) const
    {
        std::vector<int> ranks;
        for (int c = 0; c < 2; ++c) {
            if (above(r, c))
                r.rank[c] = 0;
            if (r.rank[c] > 0)
                ranks.push_back(r.rank[c]);
        }
        std::sort(ranks.begin(), ranks.end());
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
        for (int c = 0; c < 2; ++c)
            if (r.rank[c] > 0)
                r.rank[c] = int8_t(1 + (std::find(ranks.begin(), ranks.end(), r.rank[c]) - ranks.begin()));
    }

    // The region time enters next; itself when every clock is above M.
    Region delaySuccessor(Region r) const
    {
        bool anyBounded = false, anyIntegral = false;
        for (int c = 0; c < 2; ++c)
            if (!above(r, c)) {
                anyBounded = true;
                anyIntegral = anyIntegral || r.rank[c] == 0;
            }
        if (!anyBounded)
            return r;
        if (anyIntegral) {
            // The zero fractions become the smallest ones; a clock at M
            // leaves for above M.
            for (int c = 0; c < 2; ++c) {
                if (above(r, c))
                    continue;
                if (r.rank[c] == 0) {
                    if (r.integer[c] == m_)
                        r.integer[c] = int8_t(m_ + 1);
                    else
                        r.rank[c] = 1;
                } else {
                    r.rank[c] = int8_t(r.rank[c] + 1);
                }
            }
        } else {
            // The largest fractions reach the next integer.
            int top = 0;
            for (int c = 0; c < 2; ++c)
                if (!above(r, c))
                    top = std::max<int>(top, r.rank[c]);
            for (int c = 0; c < 2; ++c)
                if (!above(r, c) && r.rank[c] == top) {
                    r.integer[c] = int8_t(r.integer[c] + 1);
                    r.rank[c] = 0;
                }
        }
        normalise(r);
        return r;
    }

    Region reset(Region r, int c) const
    {
        r.integer[c] = 0;
        r.rank[c] = 0;
        normalise(r);
        return r;
    }

    bool holds(const Region& r, const Bound& b) const
    {
        const int i = r.integer[b.clock];
        const int c = b.c;
        if (above(r, b.clock)) // x > M >= c
            return b.op == Op::Gt || b.op == Op::Ge || b.op == Op::Ne;
        if (r.rank[b.clock] == 0) { // x == i
            switch (b.op) {
            case Op::Lt: return i < c;
            case Op::Le: return i <= c;
            case Op::Eq: return i == c;
            case Op::Ge: return i >= c;
            case Op::Gt: return i > c;
            case Op::Ne: return i != c;
            }
        }
        // i < x < i + 1
        switch (b.op) {
        case Op::Lt: return i + 1 <= c;
        case Op::Le: return i + 1 <= c;
        case Op::Eq: return false;
        case Op::Ge: return i >= c;
        case Op::Gt: return i >= c;
        case Op::Ne: return true;
        }
        return false;
    }

    bool holds(const Region& r, const std::vector<Bound>& bounds) const
    {
        return std::all_of(bounds.begin(), bounds.end(), [&](const Bound& b) { return holds(r, b); });
    }

    int code(const Region& r) const
    {
        int code = 0;
        for (int c = 0; c < 2; ++c)
            code = (code * (m_ + 2) + r.integer[c]) * 3 + r.rank[c];
        return code;
    }

private:
    int clocks_;
    int m_;
};

// ---------------------------------------------------------------- checker

// The largest magnitude a cell of a can hold: its initial values and the
// values edges store.
inline int cellMagnitude(const Model& model)
{
    int m = 0;
    for (int v : model.array)
        m = std::max(m, std::abs(v));
    for (const std::vector<Edge>* edges : {&model.edges, &model.partner.edges})
        for (const Edge& e : *edges)
            if (e.cellUpdate.cell >= 0)
                m = std::max(m, std::abs(e.cellUpdate.value));
    return m;
}

inline bool hasProduct(const Term& t)
{
    return t.kind == Term::Times || std::any_of(t.parts.begin(), t.parts.end(), hasProduct);
}

// The values each cell of a can hold: its initial value and the values
// edges store in it.
inline std::vector<std::vector<int>> cellValues(const Model& model)
{
    std::vector<std::vector<int>> values;
    for (int v : model.array)
        values.push_back({v});
    for (const std::vector<Edge>* edges : {&model.edges, &model.partner.edges})
        for (const Edge& e : *edges)
            if (e.cellUpdate.cell >= 0)
                values[size_t(e.cellUpdate.cell)].push_back(e.cellUpdate.value);
    return values;
}

// The largest magnitude in range of a product's values over every n and
// every cell value: the drawn products are 0 or out of range.
inline int productMagnitude(const Term& t, const Model& model)
{
    const std::vector<std::vector<int>> values = cellValues(model);
    std::vector<size_t> pick(values.size(), 0);
    int m = 0;
    for (;;) {
        std::vector<int> cells;
        for (size_t k = 0; k < values.size(); ++k)
            cells.push_back(values[k][pick[k]]);
        for (int n = 0; n <= intMax; ++n)
            if (const auto v = evaluate(t, n, cells); v && std::abs(*v) <= clockBoundMax)
                m = std::max(m, std::abs(*v));
        size_t k = 0;
        while (k < pick.size() && ++pick[k] == values[k].size())
            pick[k++] = 0;
        if (k == pick.size())
            break;
    }
    if (m > 100)
        throw std::logic_error("a product bound too large for regions");
    return m;
}

inline int maxConstant(const Formula& f, const Model& model, int cellMax)
{
    int m = 0;
    if (f.kind == Formula::Clock)
        m = f.bound.c;
    if (f.kind == Formula::ClockTerm)
        m = hasProduct(f.terms[0]) ? productMagnitude(f.terms[0], model) : magnitude(f.terms[0], cellMax);
    for (const Formula& part : f.parts)
        m = std::max(m, maxConstant(part, model, cellMax));
    return m;
}

inline int maxConstant(const Model& model, const Property& property)
{
    const int cellMax = cellMagnitude(model);
    int m = std::max(maxConstant(property.left, model, cellMax), maxConstant(property.formula, model, cellMax));
    for (const std::vector<Location>* locations : {&model.locations, &model.partner.locations})
        for (const Location& l : *locations)
            for (const Bound& b : l.invariant)
                m = std::max(m, b.c);
    for (const std::vector<Edge>* edges : {&model.edges, &model.partner.edges})
        for (const Edge& e : *edges)
            for (const Bound& b : e.guard)
                m = std::max(m, b.c);
    return m;
}

// A formula's value at a valuation: X when its evaluation faults.
enum class Value { F, T, X };

class Oracle {
public:
    struct Node {
        int location;
        int n;
        std::vector<int> cells;
        Region region;
        int partner = -1; // Q's location
    };
    struct Step {
        int to;
        bool delay;
    };

    // The reachable region graph for the constants up to maxConstant.
    Oracle(const Model& model, int maxConstant) : model_(model), regions_(model.clocks, maxConstant)
    {
        Node initial{model.initial, model.initialN, model.array, regions_.zero(), model.partner.locations.empty() ? -1 : 0};
        if (!invariantsHold(initial))
            return; // nothing is reachable
        index(initial);
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node node = nodes_[i];
            std::vector<Step> steps;
            if (const auto delayed = delay(node))
                steps.push_back({index(*delayed), true});
            for (const Node& next : moves(node))
                steps.push_back({index(next), false});
            successors_.resize(nodes_.size());
            successors_[i] = std::move(steps);
        }
        successors_.resize(nodes_.size());
        deadlocked_.resize(nodes_.size());
        for (size_t i = 0; i < nodes_.size(); ++i)
            deadlocked_[i] = computeDeadlocked(nodes_[i]);
    }

    size_t size() const { return nodes_.size(); }
    const Node& node(int i) const { return nodes_[size_t(i)]; }
    bool deadlocked(int i) const { return deadlocked_[size_t(i)]; }

    Value value(int i, const Formula& f) const
    {
        const Node& s = nodes_[size_t(i)];
        auto of = [](bool b) { return b ? Value::T : Value::F; };
        switch (f.kind) {
        case Formula::True: return Value::T;
        case Formula::False: return Value::F;
        case Formula::At: return of((f.process == 0 ? s.location : s.partner) == f.location);
        case Formula::Clock: return of(regions_.holds(s.region, f.bound));
        case Formula::IntEq: return of(s.n == f.c);
        case Formula::Compare: {
            const auto a = evaluate(f.terms[0], s.n, s.cells);
            if (!a)
                return Value::X;
            const auto b = evaluate(f.terms[1], s.n, s.cells);
            if (!b)
                return Value::X;
            return of(compare(*a, f.bound.op, *b));
        }
        case Formula::ClockTerm: {
            const auto c = evaluate(f.terms[0], s.n, s.cells);
            if (!c || std::abs(*c) > clockBoundMax)
                return Value::X;
            return of(regions_.holds(s.region, Bound{f.bound.clock, f.bound.op, *c}));
        }
        case Formula::Deadlock: return of(deadlocked_[size_t(i)]);
        case Formula::Not: {
            const Value v = value(i, f.parts[0]);
            return v == Value::X ? v : of(v == Value::F);
        }
        case Formula::And: {
            const Value v = value(i, f.parts[0]);
            return v == Value::T ? value(i, f.parts[1]) : v;
        }
        case Formula::Or: {
            const Value v = value(i, f.parts[0]);
            return v == Value::F ? value(i, f.parts[1]) : v;
        }
        case Formula::Imply: {
            const Value v = value(i, f.parts[0]);
            return v == Value::T ? value(i, f.parts[1]) : v == Value::F ? Value::T : v;
        }
        }
        return Value::X;
    }

    bool some(const Formula& f, Value v) const
    {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (value(int(i), f) == v)
                return true;
        return false;
    }

    struct Globally {
        bool found = false; // a maximal run keeps the value at every point
        bool fault = false; // a fault is met along the value
    };

    // Whether some maximal run from one of the starts keeps f at v at every
    // point, and whether a start, or a successor of a node reached through
    // v, has f = X.
    Globally globally(const Formula& f, Value v, const std::vector<int>& starts) const
    {
        Globally result;
        std::vector<char> inside(nodes_.size(), 0);
        std::vector<int> work;
        for (int s : starts) {
            const Value at = value(s, f);
            result.fault = result.fault || at == Value::X;
            if (at == v && !inside[size_t(s)]) {
                inside[size_t(s)] = 1;
                work.push_back(s);
            }
        }
        while (!work.empty()) {
            const int s = work.back();
            work.pop_back();
            if (successors_[size_t(s)].empty())
                result.found = true; // (c): a run may stop here
            for (const Step& step : successors_[size_t(s)]) {
                const Value next = value(step.to, f);
                result.fault = result.fault || next == Value::X;
                if (!inside[size_t(step.to)] && next == v) {
                    inside[size_t(step.to)] = 1;
                    work.push_back(step.to);
                }
            }
        }
        result.found = result.found || hasCycle(inside);
        return result;
    }

    // T, F or M.
    char verdict(const Property& p) const
    {
        if (nodes_.empty())
            return p.quantifier == Quantifier::EF || p.quantifier == Quantifier::EG ? 'F' : 'T';
        switch (p.quantifier) {
        case Quantifier::EF:
            return some(p.formula, Value::T) ? 'T' : some(p.formula, Value::X) ? 'M' : 'F';
        case Quantifier::AG:
            return some(p.formula, Value::F) ? 'F' : some(p.formula, Value::X) ? 'M' : 'T';
        case Quantifier::EG: {
            const Globally g = globally(p.formula, Value::T, {0});
            return g.found ? 'T' : g.fault ? 'M' : 'F';
        }
        case Quantifier::AF: {
            const Globally g = globally(p.formula, Value::F, {0});
            return g.found ? 'F' : g.fault ? 'M' : 'T';
        }
        case Quantifier::LeadsTo: {
            std::vector<int> starts;
            bool leftFaults = false;
            for (size_t i = 0; i < nodes_.size(); ++i) {
                const Value v = value(int(i), p.left);
                leftFaults = leftFaults || v == Value::X;
                if (v == Value::T)
                    starts.push_back(int(i));
            }
            const Globally g = globally(p.formula, Value::F, starts);
            return g.found ? 'F' : leftFaults || g.fault ? 'M' : 'T';
        }
        }
        return '?';
    }

private:
    const Location& location(const Node& s, int process) const
    {
        return process == 0 ? model_.locations[size_t(s.location)] : model_.partner.locations[size_t(s.partner)];
    }

    bool hasPartner() const { return !model_.partner.locations.empty(); }

    bool invariantsHold(const Node& s) const
    {
        return regions_.holds(s.region, location(s, 0).invariant) &&
               (!hasPartner() || regions_.holds(s.region, location(s, 1).invariant));
    }

    bool delayable(const Node& s) const
    {
        return location(s, 0).kind == Kind::Normal && (!hasPartner() || location(s, 1).kind == Kind::Normal);
    }

    std::optional<Node> delay(const Node& s) const
    {
        if (!delayable(s))
            return std::nullopt;
        Node next = s;
        next.region = regions_.delaySuccessor(s.region);
        if (!invariantsHold(next))
            return std::nullopt;
        return next;
    }

    const std::vector<Edge>& edges(int process) const { return process == 0 ? model_.edges : model_.partner.edges; }

    // Whether the edge of the process leaves its location in s with its
    // guard holding.
    bool enabled(const Node& s, int process, const Edge& e) const
    {
        if (e.source != (process == 0 ? s.location : s.partner) || !regions_.holds(s.region, e.guard))
            return false;
        switch (e.condition.kind) {
        case IntCondition::None: return true;
        case IntCondition::Eq: return s.n == e.condition.c;
        case IntCondition::Lt: return s.n < e.condition.c;
        case IntCondition::Ne: return s.n != e.condition.c;
        }
        return false;
    }

    // Applies the edge's target, updates and resets to next; false when an
    // update leaves the variables' ranges.
    bool apply(Node& next, int process, const Edge& e) const
    {
        (process == 0 ? next.location : next.partner) = e.target;
        if (e.update.kind == IntUpdate::Set)
            next.n = e.update.c;
        else if (e.update.kind == IntUpdate::Increment)
            next.n = next.n + 1;
        if (next.n < 0 || next.n > intMax)
            return false;
        if (e.cellUpdate.cell >= 0) {
            const int top = model_.arrayKind == ArrayKind::Ranged ? rangedCellMax : plainCellMax;
            const int low = model_.arrayKind == ArrayKind::Ranged ? 0 : -plainCellMax;
            if (e.cellUpdate.value < low || e.cellUpdate.value > top)
                return false;
            next.cells[size_t(e.cellUpdate.cell)] = e.cellUpdate.value;
        }
        for (int c = 0; c < model_.clocks; ++c)
            if (e.reset[c])
                next.region = regions_.reset(next.region, c);
        return true;
    }

    // The states the transitions takeable in s lead to.
    std::vector<Node> moves(const Node& s) const
    {
        std::vector<Node> out;
        const bool committed =
            location(s, 0).kind == Kind::Committed || (hasPartner() && location(s, 1).kind == Kind::Committed);
        // One transition: the edges taken with their processes, the sender first.
        auto add = [&](const std::vector<std::pair<int, const Edge*>>& taken) {
            if (committed && std::none_of(taken.begin(), taken.end(), [&](const auto& t) {
                    return location(s, t.first).kind == Kind::Committed;
                }))
                return;
            Node next = s;
            for (const auto& [process, e] : taken)
                if (!apply(next, process, *e))
                    return;
            if (invariantsHold(next))
                out.push_back(std::move(next));
        };
        const int processes = hasPartner() ? 2 : 1;
        for (int p = 0; p < processes; ++p)
            for (const Edge& e : edges(p)) {
                if (!enabled(s, p, e))
                    continue;
                if (e.sync.channel < 0) {
                    add({{p, &e}});
                    continue;
                }
                if (!e.sync.send)
                    continue;
                const bool broadcast = model_.broadcast[size_t(e.sync.channel)];
                bool received = false;
                if (processes == 2)
                    for (const Edge& f : edges(1 - p))
                        if (f.sync.channel == e.sync.channel && !f.sync.send && enabled(s, 1 - p, f)) {
                            received = true;
                            add({{p, &e}, {1 - p, &f}});
                        }
                if (broadcast && !received)
                    add({{p, &e}});
            }
        return out;
    }

    // No transition now or after any allowed delay.
    bool computeDeadlocked(Node s) const
    {
        for (;;) {
            if (!moves(s).empty())
                return false;
            const auto next = delay(s);
            if (!next || next->region == s.region)
                return true;
            s = *next;
        }
    }

    int index(const Node& s)
    {
        std::vector<int> key{s.location, s.partner, s.n, regions_.code(s.region)};
        key.insert(key.end(), s.cells.begin(), s.cells.end());
        const auto [it, fresh] = ids_.emplace(key, int(nodes_.size()));
        if (fresh)
            nodes_.push_back(s);
        return it->second;
    }

    // A cycle (a self-loop included) among the nodes inside.
    bool hasCycle(const std::vector<char>& inside) const
    {
        // Colours: 0 unseen, 1 on the stack, 2 done.
        std::vector<char> colour(nodes_.size(), 0);
        for (size_t root = 0; root < nodes_.size(); ++root) {
            if (!inside[root] || colour[root])
                continue;
            std::vector<std::pair<int, size_t>> stack{{int(root), 0}};
            colour[root] = 1;
            while (!stack.empty()) {
                auto& [s, next] = stack.back();
                const std::vector<Step>& steps = successors_[size_t(s)];
                if (next == steps.size()) {
                    colour[size_t(s)] = 2;
                    stack.pop_back();
                    continue;
                }
                const int t = steps[next++].to;
                if (!inside[size_t(t)])
                    continue;
                if (colour[size_t(t)] == 1)
                    return true;
                if (colour[size_t(t)] == 0) {
                    colour[size_t(t)] = 1;
                    stack.push_back({t, 0});
                }
            }
        }
        return false;
    }

    const Model& model_;
    Regions regions_;
    std::vector<Node> nodes_;
    std::vector<std::vector<Step>> successors_;
    std::vector<char> deadlocked_;
    std::map<std::vector<int>, int> ids_;
};

// The letter of the property on the model: T, F or M.
inline char verdict(const Model& model, const Property& property)
{
    return Oracle(model, maxConstant(model, property)).verdict(property);
}

// ---------------------------------------------------------------- text

inline const char* clockName(int c) { return c == 0 ? "x" : "y"; }

inline std::string text(const Bound& b)
{
    return std::string(clockName(b.clock)) + " " + text(b.op) + " " + std::to_string(b.c);
}

// The operators' precedences: + and - bind more loosely than / and %.
inline int precedence(const Term& t)
{
    switch (t.kind) {
    case Term::Plus:
    case Term::Minus: return 1;
    case Term::Divide:
    case Term::Modulo:
    case Term::Times: return 2;
    default: return 3;
    }
}

// Parenthesised only where the precedences ask for it (left associative).
inline std::string text(const Term& t)
{
    switch (t.kind) {
    case Term::Constant: return std::to_string(t.c);
    case Term::N: return "n";
    case Term::Cell: return "a[" + text(t.parts[0]) + "]";
    default: break;
    }
    const char* op = t.kind == Term::Plus     ? " + "
                     : t.kind == Term::Minus  ? " - "
                     : t.kind == Term::Divide ? " / "
                     : t.kind == Term::Times  ? " * "
                                              : " % ";
    std::string left = text(t.parts[0]), right = text(t.parts[1]);
    if (precedence(t.parts[0]) < precedence(t))
        left = "(" + left + ")";
    if (precedence(t.parts[1]) <= precedence(t))
        right = "(" + right + ")";
    return left + op + right;
}

inline std::string text(const Model& model, const Formula& f)
{
    switch (f.kind) {
    case Formula::True: return "true";
    case Formula::False: return "false";
    case Formula::At:
        return f.process == 0 ? "P." + model.locations[size_t(f.location)].name
                              : "Q." + model.partner.locations[size_t(f.location)].name;
    case Formula::Clock: return text(f.bound);
    case Formula::IntEq: return "n == " + std::to_string(f.c);
    case Formula::Compare: return text(f.terms[0]) + " " + text(f.bound.op) + " " + text(f.terms[1]);
    case Formula::ClockTerm:
        return std::string(clockName(f.bound.clock)) + " " + text(f.bound.op) + " " + text(f.terms[0]);
    case Formula::Deadlock: return "deadlock";
    // Compounds are parenthesised: `not` binds more loosely than `&&`.
    case Formula::Not: return (f.keywords ? "(not (" : "!(") + text(model, f.parts[0]) + (f.keywords ? "))" : ")");
    case Formula::And:
        return "(" + text(model, f.parts[0]) + (f.keywords ? " and " : " && ") + text(model, f.parts[1]) + ")";
    case Formula::Or:
        return "(" + text(model, f.parts[0]) + (f.keywords ? " or " : " || ") + text(model, f.parts[1]) + ")";
    case Formula::Imply: return "(" + text(model, f.parts[0]) + " imply " + text(model, f.parts[1]) + ")";
    }
    return "?";
}

inline std::string text(const Model& model, const Property& p)
{
    switch (p.quantifier) {
    case Quantifier::EF: return "E<> " + text(model, p.formula);
    case Quantifier::AG: return "A[] " + text(model, p.formula);
    case Quantifier::EG: return "E[] " + text(model, p.formula);
    case Quantifier::AF: return "A<> " + text(model, p.formula);
    case Quantifier::LeadsTo: return text(model, p.left) + " --> " + text(model, p.formula);
    }
    return "?";
}

// A property text with the engine's precedences, loosest first: or and
// imply, and, not, ||, &&, comparisons, + and -, / and %, !, subscripts.
// Throws std::invalid_argument.
class PropertyParser {
public:
    PropertyParser(const Model& model, std::string text) : model_(model), s_(std::move(text)) {}

    Property parse()
    {
        Property p;
        if (eat("E<>"))
            p.quantifier = Quantifier::EF;
        else if (eat("A[]"))
            p.quantifier = Quantifier::AG;
        else if (eat("E[]"))
            p.quantifier = Quantifier::EG;
        else if (eat("A<>"))
            p.quantifier = Quantifier::AF;
        else
            p.quantifier = Quantifier::LeadsTo;
        if (p.quantifier == Quantifier::LeadsTo) {
            p.left = keywordOr();
            if (!eat("-->"))
                fail("--> expected");
        }
        p.formula = keywordOr();
        skip();
        if (i_ != s_.size())
            fail("trailing text");
        return p;
    }

private:
    [[noreturn]] void fail(const std::string& why) const
    {
        throw std::invalid_argument(why + " at " + std::to_string(i_) + " in " + s_);
    }
    void skip()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    static bool word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    // Eats the token; a word token must end at a word boundary.
    bool eat(const std::string& token)
    {
        skip();
        if (s_.compare(i_, token.size(), token) != 0)
            return false;
        if (word(token.back()) && i_ + token.size() < s_.size() && word(s_[i_ + token.size()]))
            return false;
        i_ += token.size();
        return true;
    }
    Formula keywordOr()
    {
        Formula f = keywordAnd();
        for (;;) {
            if (eat("or")) {
                f = Formula::disjunction(std::move(f), keywordAnd());
                f.keywords = true;
            } else if (eat("imply")) {
                f = Formula::implication(std::move(f), keywordAnd());
            } else {
                return f;
            }
        }
    }
    Formula keywordAnd()
    {
        Formula f = keywordNot();
        while (eat("and")) {
            f = Formula::conjunction(std::move(f), keywordNot());
            f.keywords = true;
        }
        return f;
    }
    Formula keywordNot()
    {
        if (eat("not")) {
            Formula f = Formula::negation(keywordNot());
            f.keywords = true;
            return f;
        }
        return symbolOr();
    }
    Formula symbolOr()
    {
        Formula f = symbolAnd();
        while (eat("||"))
            f = Formula::disjunction(std::move(f), symbolAnd());
        return f;
    }
    Formula symbolAnd()
    {
        Formula f = unary();
        while (eat("&&"))
            f = Formula::conjunction(std::move(f), unary());
        return f;
    }
    Formula unary()
    {
        skip();
        if (s_.compare(i_, 2, "!=") != 0 && eat("!")) {
            // ! binds before comparisons: !x < 1 is not a formula.
            skip();
            const bool parenthesised = i_ < s_.size() && s_[i_] == '(';
            Formula f = unary();
            if (!parenthesised && (f.kind == Formula::Clock || f.kind == Formula::IntEq ||
                                   f.kind == Formula::Compare || f.kind == Formula::ClockTerm))
                fail("a comparison after ! needs parentheses");
            return Formula::negation(std::move(f));
        }
        if (eat("not")) { // takes in everything that binds more tightly
            Formula f = Formula::negation(keywordNot());
            f.keywords = true;
            return f;
        }
        return primary();
    }
    int number()
    {
        skip();
        size_t start = i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])))
            ++i_;
        if (start == i_)
            fail("number expected");
        return std::stoi(s_.substr(start, i_ - start));
    }
    Op op()
    {
        for (auto [token, op] : {std::pair{"<=", Op::Le}, {">=", Op::Ge}, {"==", Op::Eq}, {"!=", Op::Ne},
                                 {"<", Op::Lt}, {">", Op::Gt}})
            if (eat(token))
                return op;
        fail("comparison expected");
    }
    Term termPrimary()
    {
        skip();
        if (eat("(")) {
            Term t = additive();
            if (!eat(")"))
                fail(") expected");
            return t;
        }
        if (eat("n"))
            return Term::n();
        if (eat("a")) {
            if (!eat("["))
                fail("[ expected");
            Term index = additive();
            if (!eat("]"))
                fail("] expected");
            return Term::cell(std::move(index));
        }
        return Term::constant(number());
    }
    Term multiplicative()
    {
        Term t = termPrimary();
        for (;;) {
            if (eat("/"))
                t = Term::operation(Term::Divide, std::move(t), termPrimary());
            else if (eat("%"))
                t = Term::operation(Term::Modulo, std::move(t), termPrimary());
            else if (eat("*"))
                t = Term::operation(Term::Times, std::move(t), termPrimary());
            else
                return t;
        }
    }
    Term additive()
    {
        Term t = multiplicative();
        for (;;) {
            skip();
            if (eat("+"))
                t = Term::operation(Term::Plus, std::move(t), multiplicative());
            else if (s_.compare(i_, 3, "-->") != 0 && eat("-"))
                t = Term::operation(Term::Minus, std::move(t), multiplicative());
            else
                return t;
        }
    }
    // A clock or a term compared with a term.
    Formula comparison()
    {
        const int clock = eat("x") ? 0 : model_.clocks == 2 && eat("y") ? 1 : -1;
        if (clock >= 0) {
            const Op o = op();
            Term bound = additive();
            if (bound.kind == Term::Constant)
                return Formula::clock(clock, o, bound.c);
            return Formula::clockTerm(clock, o, std::move(bound));
        }
        Term left = additive();
        const Op o = op();
        Term right = additive();
        if (left.kind == Term::N && o == Op::Eq && right.kind == Term::Constant)
            return Formula::intEq(right.c);
        return Formula::comparison(std::move(left), o, std::move(right));
    }
    Formula primary()
    {
        const size_t start = i_;
        if (eat("(")) {
            // A parenthesised term compared, else a parenthesised formula.
            i_ = start;
            try {
                return comparison();
            } catch (const std::invalid_argument&) {
                i_ = start;
            }
            eat("(");
            Formula f = keywordOr();
            if (!eat(")"))
                fail(") expected");
            return f;
        }
        if (eat("true"))
            return Formula::constant(true);
        if (eat("false"))
            return Formula::constant(false);
        if (eat("deadlock"))
            return Formula::deadlock();
        if (eat("P.")) {
            for (size_t l = 0; l < model_.locations.size(); ++l)
                if (eat(model_.locations[l].name))
                    return Formula::at(int(l));
            fail("location expected");
        }
        if (eat("Q.")) {
            for (size_t l = 0; l < model_.partner.locations.size(); ++l)
                if (eat(model_.partner.locations[l].name))
                    return Formula::at(int(l), 1);
            fail("location expected");
        }
        return comparison();
    }

    const Model& model_;
    std::string s_;
    size_t i_ = 0;
};

inline Property parseProperty(const Model& model, const std::string& text)
{
    return PropertyParser(model, text).parse();
}

// A process of the model in the text ParsedModel loads, its edges in the
// given order (all of them, in their own order, when the order is empty).
inline std::string process(const Model& model, const std::string& name, const std::vector<Location>& locations,
                           int initial, const std::vector<Edge>& all, const std::vector<int>& order)
{
    std::string s = "process " + name + "() {\nstate ";
    std::string committed, urgent;
    for (size_t i = 0; i < locations.size(); ++i) {
        const Location& l = locations[i];
        s += (i ? ", " : "") + l.name;
        if (!l.invariant.empty()) {
            s += " { ";
            for (size_t b = 0; b < l.invariant.size(); ++b)
                s += (b ? " && " : "") + text(l.invariant[b]);
            s += " }";
        }
        std::string& list = l.kind == Kind::Committed ? committed : urgent;
        if (l.kind != Kind::Normal)
            list += (list.empty() ? "" : ", ") + l.name;
    }
    s += ";\n";
    if (!committed.empty())
        s += "commit " + committed + ";\n";
    if (!urgent.empty())
        s += "urgent " + urgent + ";\n";
    s += "init " + locations[size_t(initial)].name + ";\n";
    std::vector<int> edges = order;
    if (edges.empty())
        for (size_t e = 0; e < all.size(); ++e)
            edges.push_back(int(e));
    if (!edges.empty()) {
        s += "trans ";
        for (size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = all[size_t(edges[k])];
            s += k ? ",\n  " : "";
            s += locations[size_t(e.source)].name + " -> " + locations[size_t(e.target)].name + " { ";
            std::vector<std::string> guard;
            for (const Bound& b : e.guard)
                guard.push_back(text(b));
            switch (e.condition.kind) {
            case IntCondition::None: break;
            case IntCondition::Eq: guard.push_back("n == " + std::to_string(e.condition.c)); break;
            case IntCondition::Lt: guard.push_back("n < " + std::to_string(e.condition.c)); break;
            case IntCondition::Ne: guard.push_back("n != " + std::to_string(e.condition.c)); break;
            }
            if (!guard.empty()) {
                s += "guard ";
                for (size_t g = 0; g < guard.size(); ++g)
                    s += (g ? " && " : "") + guard[g];
                s += "; ";
            }
            if (e.sync.channel >= 0)
                s += "sync " + std::string(model.broadcast[size_t(e.sync.channel)] ? "b" : "c") +
                     std::to_string(e.sync.channel) + (e.sync.send ? "!" : "?") + "; ";
            std::vector<std::string> assign;
            for (int c = 0; c < model.clocks; ++c)
                if (e.reset[c])
                    assign.push_back(std::string(clockName(c)) + " = 0");
            if (e.update.kind == IntUpdate::Set)
                assign.push_back("n = " + std::to_string(e.update.c));
            else if (e.update.kind == IntUpdate::Increment)
                assign.push_back("n = n + 1");
            if (e.cellUpdate.cell >= 0)
                assign.push_back("a[" + std::to_string(e.cellUpdate.cell) + "] = " + std::to_string(e.cellUpdate.value));
            if (!assign.empty()) {
                s += "assign ";
                for (size_t a = 0; a < assign.size(); ++a)
                    s += (a ? ", " : "") + assign[a];
                s += "; ";
            }
            s += "}";
        }
        s += ";\n";
    }
    return s + "}\n";
}

// The model in the text ParsedModel loads, its edges in the given order
// (all of them, in their own order, when the order is empty).
inline std::string text(const Model& model, const std::vector<int>& order = {})
{
    std::string s = model.clocks == 2 ? "clock x, y;\n" : "clock x;\n";
    if (model.hasInt)
        s += model.initialN ? "int[0,3] n = " + std::to_string(model.initialN) + ";\n" : "int[0,3] n;\n";
    if (model.arrayKind != ArrayKind::None) {
        s += model.arrayKind == ArrayKind::Ranged ? "int[0," + std::to_string(rangedCellMax) + "] a["
             : model.arrayKind == ArrayKind::Plain ? "int a["
                                                   : "const int a[";
        s += std::to_string(model.array.size()) + "]";
        const bool zeros = std::all_of(model.array.begin(), model.array.end(), [](int v) { return v == 0; });
        if (!zeros || model.arrayKind == ArrayKind::Constant) {
            s += " = {";
            for (size_t k = 0; k < model.array.size(); ++k)
                s += (k ? ", " : "") + std::to_string(model.array[k]);
            s += "}";
        }
        s += ";\n";
    }
    for (size_t k = 0; k < model.broadcast.size(); ++k)
        s += model.broadcast[k] ? "broadcast chan b" + std::to_string(k) + ";\n" : "chan c" + std::to_string(k) + ";\n";
    s += process(model, "P", model.locations, model.initial, model.edges, order);
    if (model.partner.locations.empty())
        return s + "system P;\n";
    return s + process(model, "Q", model.partner.locations, 0, model.partner.edges, {}) + "system P, Q;\n";
}

} // namespace oracle

#endif
