#ifndef TESTS_SEARCH_ORACLE_REGION_ORACLE_H
#define TESTS_SEARCH_ORACLE_REGION_ORACLE_H

// An exact checker for one process over one or two clocks, an optional
// int[0,3] n and small integer constants, by the region graph. It shares no
// code with the engine and follows the semantics below, not its algorithms.
//
// Semantics.
// - A state is (location, n, valuation); the initial one is the initial
//   location, n = 0, every clock 0.
// - A delay d is allowed when the location is neither urgent nor committed
//   and the invariant (upper bounds only) holds after d. An edge is
//   takeable when its guard holds, its update keeps n within [0,3] and the
//   target's invariant holds after the resets and the update.
// - `deadlock` holds at a valuation from which no edge is takeable now or
//   after any allowed delay.
// - E<> p: some reachable state satisfies p; A[] p = not E<> not p.
// - E[] p: some maximal run has p at every point, the points passed in
//   delays included. A maximal run (a) takes infinitely many edges (zeno or
//   not), or (b) takes finitely many and then delays for ever, or (c) takes
//   finitely many and stops where no edge can ever be taken, after the
//   whole delay the invariant allows. A<> p = not E[] not p.
// - p --> q: no reachable p-state starts a maximal run along which q never
//   holds (the run starts at the p-state itself).
//
// Regions for the largest constant M: each clock has an integer part 0..M
// or is above M; a clock at most M has a zero fraction or not, and the
// non-zero fractions are ordered. Without diagonal constraints every
// constraint with constants up to M is constant on a region, the region
// graph is a time-abstract bisimulation, and the answers are exact. A
// region's delay successor is the next region time enters; only the region
// with every clock above M is its own. So in the region graph restricted to
// p-states: (a) and (b) are cycles, and (c) is a region with no successor
// at all in the unrestricted graph.

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

struct Edge {
    int source = 0;
    int target = 0;
    std::vector<Bound> guard;
    IntCondition condition;
    bool reset[2] = {false, false};
    IntUpdate update;
};

struct Model {
    int clocks = 1;        // 1 or 2
    bool hasInt = false;   // declares int[0,3] n
    std::vector<Location> locations;
    int initial = 0;
    std::vector<Edge> edges;
};

constexpr int intMax = 3;

// A property's state formula.
struct Formula {
    enum Kind { True, False, At, Clock, IntEq, Deadlock, Not, And, Or } kind = True;
    int location = 0; // At
    Bound bound;      // Clock
    int c = 0;        // IntEq
    std::vector<Formula> parts;
    bool keywords = false; // written not / and / or, else ! / && / ||

    static Formula of(Kind kind)
    {
        Formula f;
        f.kind = kind;
        return f;
    }
    static Formula constant(bool value) { return of(value ? True : False); }
    static Formula at(int location)
    {
        Formula f = of(At);
        f.location = location;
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
    int codes() const { return (m_ + 2) * 3 * (m_ + 2) * 3; }

private:
    int clocks_;
    int m_;
};

// ---------------------------------------------------------------- checker

inline int maxConstant(const Formula& f)
{
    int m = 0;
    if (f.kind == Formula::Clock)
        m = f.bound.c;
    for (const Formula& part : f.parts)
        m = std::max(m, maxConstant(part));
    return m;
}

inline int maxConstant(const Model& model, const Property& property)
{
    int m = std::max(maxConstant(property.left), maxConstant(property.formula));
    for (const Location& l : model.locations)
        for (const Bound& b : l.invariant)
            m = std::max(m, b.c);
    for (const Edge& e : model.edges)
        for (const Bound& b : e.guard)
            m = std::max(m, b.c);
    return m;
}

class Oracle {
public:
    struct Node {
        int location;
        int n;
        Region region;
    };
    struct Step {
        int to;
        bool delay;
    };

    // The reachable region graph for the constants up to maxConstant.
    Oracle(const Model& model, int maxConstant) : model_(model), regions_(model.clocks, maxConstant)
    {
        Node initial{model.initial, 0, regions_.zero()};
        if (!regions_.holds(initial.region, model.locations[size_t(model.initial)].invariant))
            return; // nothing is reachable
        index(initial);
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node node = nodes_[i];
            std::vector<Step> steps;
            if (const auto delayed = delay(node))
                steps.push_back({index(*delayed), true});
            for (const Edge& e : model_.edges)
                if (const auto next = take(node, e))
                    steps.push_back({index(*next), false});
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

    bool holds(int i, const Formula& f) const
    {
        const Node& s = nodes_[size_t(i)];
        switch (f.kind) {
        case Formula::True: return true;
        case Formula::False: return false;
        case Formula::At: return s.location == f.location;
        case Formula::Clock: return regions_.holds(s.region, f.bound);
        case Formula::IntEq: return s.n == f.c;
        case Formula::Deadlock: return deadlocked_[size_t(i)];
        case Formula::Not: return !holds(i, f.parts[0]);
        case Formula::And: return holds(i, f.parts[0]) && holds(i, f.parts[1]);
        case Formula::Or: return holds(i, f.parts[0]) || holds(i, f.parts[1]);
        }
        return false;
    }

    bool existsEventually(const Formula& f) const
    {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (holds(int(i), f))
                return true;
        return false;
    }

    // Some maximal run from one of the starts has f at every point.
    bool existsGlobally(const Formula& f, const std::vector<int>& starts) const
    {
        std::vector<char> inside(nodes_.size(), 0);
        std::vector<int> work;
        for (int s : starts)
            if (holds(s, f) && !inside[size_t(s)]) {
                inside[size_t(s)] = 1;
                work.push_back(s);
            }
        while (!work.empty()) {
            const int s = work.back();
            work.pop_back();
            if (successors_[size_t(s)].empty())
                return true; // (c): a run may stop here
            for (const Step& step : successors_[size_t(s)])
                if (!inside[size_t(step.to)] && holds(step.to, f)) {
                    inside[size_t(step.to)] = 1;
                    work.push_back(step.to);
                }
        }
        return hasCycle(inside);
    }

    bool check(const Property& p) const
    {
        if (nodes_.empty())
            return p.quantifier == Quantifier::AG || p.quantifier == Quantifier::LeadsTo;
        switch (p.quantifier) {
        case Quantifier::EF: return existsEventually(p.formula);
        case Quantifier::AG: return !existsEventually(Formula::negation(p.formula));
        case Quantifier::EG: return existsGlobally(p.formula, {0});
        case Quantifier::AF: return !existsGlobally(Formula::negation(p.formula), {0});
        case Quantifier::LeadsTo: {
            std::vector<int> starts;
            for (size_t i = 0; i < nodes_.size(); ++i)
                if (holds(int(i), p.left))
                    starts.push_back(int(i));
            return !existsGlobally(Formula::negation(p.formula), starts);
        }
        }
        return false;
    }

private:
    bool delayable(const Node& s) const
    {
        return model_.locations[size_t(s.location)].kind == Kind::Normal;
    }

    std::optional<Node> delay(const Node& s) const
    {
        if (!delayable(s))
            return std::nullopt;
        Node next = s;
        next.region = regions_.delaySuccessor(s.region);
        if (!regions_.holds(next.region, model_.locations[size_t(s.location)].invariant))
            return std::nullopt;
        return next;
    }

    std::optional<Node> take(const Node& s, const Edge& e) const
    {
        if (e.source != s.location || !regions_.holds(s.region, e.guard))
            return std::nullopt;
        switch (e.condition.kind) {
        case IntCondition::None: break;
        case IntCondition::Eq: if (s.n != e.condition.c) return std::nullopt; break;
        case IntCondition::Lt: if (s.n >= e.condition.c) return std::nullopt; break;
        case IntCondition::Ne: if (s.n == e.condition.c) return std::nullopt; break;
        }
        Node next{e.target, s.n, s.region};
        if (e.update.kind == IntUpdate::Set)
            next.n = e.update.c;
        else if (e.update.kind == IntUpdate::Increment)
            next.n = s.n + 1;
        if (next.n < 0 || next.n > intMax)
            return std::nullopt;
        for (int c = 0; c < model_.clocks; ++c)
            if (e.reset[c])
                next.region = regions_.reset(next.region, c);
        if (!regions_.holds(next.region, model_.locations[size_t(e.target)].invariant))
            return std::nullopt;
        return next;
    }

    // No edge now or after any allowed delay.
    bool computeDeadlocked(Node s) const
    {
        for (;;) {
            for (const Edge& e : model_.edges)
                if (take(s, e))
                    return false;
            const auto next = delay(s);
            if (!next || next->region == s.region)
                return true;
            s = *next;
        }
    }

    int index(const Node& s)
    {
        const int key = (s.location * (intMax + 1) + s.n) * regions_.codes() + regions_.code(s.region);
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
    std::unordered_map<int, int> ids_;
};

inline bool check(const Model& model, const Property& property)
{
    return Oracle(model, maxConstant(model, property)).check(property);
}

// ---------------------------------------------------------------- text

inline const char* clockName(int c) { return c == 0 ? "x" : "y"; }

inline std::string text(const Bound& b)
{
    return std::string(clockName(b.clock)) + " " + text(b.op) + " " + std::to_string(b.c);
}

inline std::string text(const Model& model, const Formula& f)
{
    switch (f.kind) {
    case Formula::True: return "true";
    case Formula::False: return "false";
    case Formula::At: return "P." + model.locations[size_t(f.location)].name;
    case Formula::Clock: return text(f.bound);
    case Formula::IntEq: return "n == " + std::to_string(f.c);
    case Formula::Deadlock: return "deadlock";
    // Compounds are parenthesised: `not` binds more loosely than `&&`.
    case Formula::Not: return (f.keywords ? "(not (" : "!(") + text(model, f.parts[0]) + (f.keywords ? "))" : ")");
    case Formula::And:
        return "(" + text(model, f.parts[0]) + (f.keywords ? " and " : " && ") + text(model, f.parts[1]) + ")";
    case Formula::Or:
        return "(" + text(model, f.parts[0]) + (f.keywords ? " or " : " || ") + text(model, f.parts[1]) + ")";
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

// A property text with the engine's precedences, loosest first: or, and,
// not, ||, &&, comparisons, !. Throws std::invalid_argument.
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
        while (eat("or")) {
            f = Formula::disjunction(std::move(f), keywordAnd());
            f.keywords = true;
        }
        return f;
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
            if (!parenthesised && (f.kind == Formula::Clock || f.kind == Formula::IntEq))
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
    Formula primary()
    {
        if (eat("(")) {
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
        const int clock = eat("x") ? 0 : model_.clocks == 2 && eat("y") ? 1 : -1;
        if (clock >= 0) {
            const Op o = op();
            return Formula::clock(clock, o, number());
        }
        if (eat("n")) {
            if (!eat("=="))
                fail("== expected");
            return Formula::intEq(number());
        }
        fail("term expected");
    }

    const Model& model_;
    std::string s_;
    size_t i_ = 0;
};

inline Property parseProperty(const Model& model, const std::string& text)
{
    return PropertyParser(model, text).parse();
}

// The model in the text ParsedModel loads, its edges in the given order
// (all of them, in their own order, when the order is empty).
inline std::string text(const Model& model, const std::vector<int>& order = {})
{
    std::string s = model.clocks == 2 ? "clock x, y;\n" : "clock x;\n";
    if (model.hasInt)
        s += "int[0,3] n;\n";
    s += "process P() {\nstate ";
    std::string committed, urgent;
    for (size_t i = 0; i < model.locations.size(); ++i) {
        const Location& l = model.locations[i];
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
    s += "init " + model.locations[size_t(model.initial)].name + ";\n";
    std::vector<int> edges = order;
    if (edges.empty())
        for (size_t e = 0; e < model.edges.size(); ++e)
            edges.push_back(int(e));
    if (!edges.empty()) {
        s += "trans ";
        for (size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = model.edges[size_t(edges[k])];
            s += k ? ",\n  " : "";
            s += model.locations[size_t(e.source)].name + " -> " + model.locations[size_t(e.target)].name + " { ";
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
            std::vector<std::string> assign;
            for (int c = 0; c < model.clocks; ++c)
                if (e.reset[c])
                    assign.push_back(std::string(clockName(c)) + " = 0");
            if (e.update.kind == IntUpdate::Set)
                assign.push_back("n = " + std::to_string(e.update.c));
            else if (e.update.kind == IntUpdate::Increment)
                assign.push_back("n = n + 1");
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
    s += "}\nsystem P;\n";
    return s;
}

} // namespace oracle

#endif
