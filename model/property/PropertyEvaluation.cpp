/*
 * Evaluates a property term by term over a state's zone, sorting its valuations into those where
 * it holds, where it is false and where evaluating it fails. build turns the compiled property
 * into a tree of Nodes, splits clock conjunctions into chains of single constraints and records
 * whether any term may fail. When none may, on returns the forms made once in the constructor.
 * Otherwise a Walk carries Pieces, cloned states with the path of terms met, down the tree, and
 * PieceList owns and releases their states.
 */
#include "model/property/PropertyEvaluation.h"

#include "dbm/dbm.h"
#include "model/code/Expressions.h"
#include "model/property/ClockExpr.h"
#include "model/property/TCTLExpressions.h"
#include "model/state/GlobalState.h"

#include <utility>

namespace {

// True only when every term cuts a zone to its part. An empty conjunction gives true.
bool cutsToPart(const Conjunction& conjunction)
{
    for (const TCTLExpressionHandle& term : conjunction)
        if (!term->evaluateCutsToPart())
            return false;
    return true;
}

void toForms(const TCTLExpressionHandle& holds, PropertyEvaluation::Forms& forms)
{
    holds->toDNF(forms.holding);
    for (const Conjunction& conjunction : forms.holding)
        forms.holdingCutsToPart.push_back(cutsToPart(conjunction));
}

// Whether the bound can leave the range a zone holds.
bool mayLeaveRange(const ClockConstraint& constraint)
{
    // A bound whose possible range leaves the zone's range may throw ClockBoundOutOfRange, so such
    // a constraint counts as a term that may fail.
    return constraint.getLower() < -ClockConstraint::maxBound || constraint.getUpper() > ClockConstraint::maxBound;
}

// The conjunction as one expression: true when empty.
TCTLExpressionHandle conjoined(const Conjunction& conjunction)
{
    if (conjunction.empty())
        return new TCTLExpressionAdaptor(new Constant(1));
    TCTLExpressionHandle result = conjunction.front();
    for (size_t k = 1; k < conjunction.size(); ++k)
        result = new AndExpr(result, conjunction[k]);
    return result;
}

} // namespace

struct PropertyEvaluation::Node {
    // A zone term (deadlock) is neither a clock nor a discrete term: it is
    // judged per valuation and never fails.
    enum class Kind { conjunction, disjunction, predicate, clock, zoneTerm };

    // term never sets the kind, so a predicate node keeps this default. build overrides it for
    // clock and zone terms.
    Kind kind = Kind::predicate;
    // A term as compiled; for a clock term a one-term ClockExpr.
    TCTLExpressionHandle expression;
    // Clock and zone terms: the negation.
    TCTLExpressionHandle negation;
    // Set only for conjunction and disjunction nodes; the other kinds are leaves.
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    // A predicate's expression.
    Expression* predicate = nullptr;
    // A clock term's constraint (the expression's only term).
    const ClockConstraint* constraint = nullptr;
    // Whether some term of the sub-property may fail.
    bool mayFail = false;
};

// A part of a zone where the terms met so far leave the answer open or
// gave it: a state of its own whose zone holds the clock terms met, and
// those terms with the zone terms met, in order.
struct PropertyEvaluation::Piece {
    GlobalState* state = nullptr;
    Conjunction path;
    // The path holds zone terms, which the zone is not cut to.
    bool withZoneTerms = false;
};

// Pieces whose states they own.
struct PropertyEvaluation::PieceList {
    std::vector<Piece> pieces;

    PieceList() = default;
    PieceList(PieceList&& other) noexcept { pieces.swap(other.pieces); }
    PieceList& operator=(PieceList&& other) noexcept
    {
        clear();
        pieces.swap(other.pieces);
        return *this;
    }
    PieceList(const PieceList&) = delete;
    PieceList& operator=(const PieceList&) = delete;
    ~PieceList() { clear(); }

    void clear()
    {
        for (Piece& piece : pieces)
            if (piece.state)
                piece.state->release();
        pieces.clear();
    }
    // Takes the piece's state, also when the list cannot grow; the pieces
    // taken from others keep no state.
    void add(Piece&& piece)
    {
        try {
            pieces.push_back(std::move(piece));
        } catch (...) {
            piece.state->release();
            throw;
        }
    }
    void append(PieceList&& other)
    {
        for (Piece& piece : other.pieces) {
            // The state is taken out of the other piece before add, so other's clear cannot
            // release it a second time, whether add succeeds or throws.
            GlobalState* state = piece.state;
            piece.state = nullptr;
            add({state, std::move(piece.path), piece.withZoneTerms});
        }
        other.pieces.clear();
    }
    bool empty() const { return pieces.empty(); }
};

class PropertyEvaluation::Walk {
public:
    struct Split {
        PieceList holds;
        PieceList isFalse;
        PieceList fails;
    };

    explicit Walk(std::optional<CannotEvaluateExpression>& failure) : failure_(failure) {}

    // An empty input gives three empty lists without evaluating the node, so a sub-term that no
    // piece reaches can never fail.
    Split split(const Node& node, PieceList in)
    {
        Split out;
        if (in.empty())
            return out;
        switch (node.kind) {
        // The right operand sees only the left's holding pieces. For p and q, a piece where p is
        // false skips q and is false for the whole.
        case Node::Kind::conjunction: {
            Split a = split(*node.left, std::move(in));
            Split b = split(*node.right, std::move(a.holds));
            out.holds = std::move(b.holds);
            out.isFalse = std::move(a.isFalse);
            out.isFalse.append(std::move(b.isFalse));
            out.fails = std::move(a.fails);
            out.fails.append(std::move(b.fails));
            return out;
        }
        // The right operand sees only the left's false pieces. A piece where the left fails stays
        // failed and is not evaluated further.
        case Node::Kind::disjunction: {
            Split a = split(*node.left, std::move(in));
            Split b = split(*node.right, std::move(a.isFalse));
            out.holds = std::move(a.holds);
            out.holds.append(std::move(b.holds));
            out.isFalse = std::move(b.isFalse);
            out.fails = std::move(a.fails);
            out.fails.append(std::move(b.fails));
            return out;
        }
        case Node::Kind::predicate:
            return splitByPredicate(node, std::move(in));
        case Node::Kind::clock:
            return splitByClocks(node, std::move(in));
        case Node::Kind::zoneTerm:
            return splitByZoneTerm(node, std::move(in));
        }
        return out;
    }

private:
    // Whether the piece holds a valuation: its zone does not tell where
    // its path has zone terms.
    static bool meets(const Piece& piece, TCTLExpression* extra = nullptr)
    {
        // Without zone terms on the path, the zone is already cut to the path's part. Otherwise
        // the path is replayed with restrict on a clone, which the owner releases.
        if (!piece.withZoneTerms && !extra)
            return true;
        StateList states;
        appendOwned(states, piece.state->clone());
        StateListOwner owner(states);
        for (const TCTLExpressionHandle& term : piece.path) {
            // Only deadlock-kind terms are replayed; the clock terms on the path are already in
            // the zone.
            if (term->getKind() == TCTLExpression::deadlockKind)
                term->restrict(states);
            if (states.empty())
                return false;
        }
        if (extra)
            extra->restrict(states);
        return !states.empty();
    }

    // The first piece that holds a valuation, the term's parts are
    // evaluated on; null when none does (the term is not reached).
    static Piece* reached(PieceList& in)
    {
        // The pieces are cut from one state and differ only in their zones, so the first piece
        // holding a valuation gives the answer for all of them.
        for (Piece& piece : in.pieces)
            if (meets(piece))
                return &piece;
        return nullptr;
    }

    void noteFailure(const CannotEvaluateExpression& failure)
    {
        if (!failure_)
            failure_ = failure;
    }

    // The piece, taken, with the term met; it keeps its state when the
    // path cannot grow.
    static Piece extended(Piece& piece, const TCTLExpressionHandle& term, bool zoneTerm)
    {
        // The path grows before the state is taken, so if push_back throws, the piece still owns
        // its state and its list releases it.
        piece.path.push_back(term);
        Piece result{piece.state, std::move(piece.path), piece.withZoneTerms || zoneTerm};
        piece.state = nullptr;
        return result;
    }

    // A copy of the piece with the term met.
    static Piece copyWith(const Piece& piece, const TCTLExpressionHandle& term, bool zoneTerm)
    {
        Conjunction path = piece.path;
        path.push_back(term);
        return {piece.state->clone(), std::move(path), piece.withZoneTerms || zoneTerm};
    }

    Split splitByPredicate(const Node& node, PieceList in)
    {
        Split out;
        Piece* at = reached(in);
        if (!at)
            return out;
        try {
            // The whole list goes to one outcome and no path grows. A nonzero value holds, zero is
            // false, and a failure sends every piece to fails.
            if (node.predicate->evaluate(*at->state) != 0)
                out.holds = std::move(in);
            else
                out.isFalse = std::move(in);
        } catch (const CannotEvaluateExpression& failure) {
            noteFailure(failure);
            out.fails = std::move(in);
        }
        return out;
    }

    Split splitByClocks(const Node& node, PieceList in)
    {
        Split out;
        Piece* at = reached(in);
        if (!at)
            return out;
        dbm_constraint_t c;
        try {
            // Evaluated once on the reached piece and applied to every piece. Either exception
            // kind sends the whole list to fails.
            c = node.constraint->evaluate(*at->state, false);
        } catch (const CannotEvaluateExpression& failure) {
            noteFailure(failure);
            out.fails = std::move(in);
            return out;
        } catch (const ClockBoundOutOfRange& outOfRange) {
            noteFailure(CannotEvaluateExpression("%s", outOfRange.what()));
            out.fails = std::move(in);
            return out;
        }
        const auto i = uint32_t(c.i);
        const auto j = uint32_t(c.j);
        const dbm_bound_t opposite = dbm_bound_negate(c.raw);
        for (Piece& piece : in.pieces) {
            Region* zone = piece.state->getZone();
            const uint32_t dim = zone->dimension();
            // A smaller raw bound is tighter, so here the zone already keeps x_i - x_j within c
            // and the piece holds whole.
            if (zone->bound(i, j) <= c.raw) {
                out.holds.add(extended(piece, node.expression, false));
            } else if (dbm_bound_add(zone->bound(j, i), c.raw) < DBM_ZERO_WEAK) {
                out.isFalse.add(extended(piece, node.negation, false));
            } else {
                // Both parts are non-empty.
                Piece copy = copyWith(piece, node.expression, false);
                // For example, take the zone 1 <= x <= 5 and the term x < 3. Here <= 5 is looser
                // than < 3, and <= -1 plus < 3 is < 2, so the copy is cut to 1 <= x < 3 and the
                // original, with the opposite bound, to 3 <= x <= 5.
                dbm_constrain_one(copy.state->getZone()->bounds(), dim, i, j, c.raw);
                out.holds.add(std::move(copy));
                dbm_constrain_one(zone->bounds(), dim, j, i, opposite);
                out.isFalse.add(extended(piece, node.negation, false));
            }
        }
        in.pieces.clear();
        return out;
    }

    Split splitByZoneTerm(const Node& node, PieceList in)
    {
        Split out;
        // Each piece is tested on its own because the term depends on the zone. The term holds if
        // some valuation meets the path and the term, and is false likewise with the negation.
        for (Piece& piece : in.pieces) {
            bool holds = false;
            bool isFalse = false;
            try {
                holds = meets(piece, node.expression.get());
                isFalse = meets(piece, node.negation.get());
            } catch (const CannotEvaluateExpression& failure) {
                noteFailure(failure);
                GlobalState* state = piece.state;
                piece.state = nullptr;
                out.fails.add({state, std::move(piece.path), piece.withZoneTerms});
                continue;
            }
            // A piece that is both gets a clone for the holding side. A piece that is neither has
            // no valuation left and is released.
            if (holds && isFalse) {
                out.holds.add(copyWith(piece, node.expression, true));
                out.isFalse.add(extended(piece, node.negation, true));
            } else if (holds) {
                out.holds.add(extended(piece, node.expression, true));
            } else if (isFalse) {
                out.isFalse.add(extended(piece, node.negation, true));
            } else {
                piece.state->release();
                piece.state = nullptr;
            }
        }
        in.pieces.clear();
        return out;
    }

    std::optional<CannotEvaluateExpression>& failure_;
};

PropertyEvaluation::PropertyEvaluation(const TCTLExpressionHandle& property, Use use)
    : property_(property), use_(use)
{
    // The tree is built for both uses because mayFail_ and the per-state walks need it. plain_
    // gets only the fields the use reads.
    root_ = build(property_);
    mayFail_ = root_->mayFail;
    if (use_ == Use::holding)
        toForms(property_, plain_);
    else
        plain_.fails = property_->negate();
}

PropertyEvaluation::~PropertyEvaluation() = default;

std::unique_ptr<PropertyEvaluation::Node> PropertyEvaluation::term(const TCTLExpressionHandle& expression,
                                                                   std::vector<Expression*> parts)
{
    auto node = std::make_unique<Node>();
    node->expression = expression;
    // A term may fail when any of its operand expressions may fail; with no parts it never does.
    for (Expression* part : parts)
        node->mayFail = node->mayFail || part->mayFail();
    return node;
}

std::unique_ptr<PropertyEvaluation::Node> PropertyEvaluation::build(const TCTLExpressionHandle& expression)
{
    auto pair = [&](Node::Kind kind, TCTLExpression* left, TCTLExpression* right) {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = build(left);
        node->right = build(right);
        node->mayFail = node->left->mayFail || node->right->mayFail;
        return node;
    };
    // Nodes are chosen by dynamic type. AndExpr and OrExpr recurse, an adaptor is a discrete
    // predicate, a ClockExpr becomes clock nodes, and anything else is a zone term.
    if (auto* conjunction = dynamic_cast<AndExpr*>(expression.get()))
        return pair(Node::Kind::conjunction, conjunction->getLeft(), conjunction->getRight());
    if (auto* disjunction = dynamic_cast<OrExpr*>(expression.get()))
        return pair(Node::Kind::disjunction, disjunction->getLeft(), disjunction->getRight());
    if (auto* predicate = dynamic_cast<TCTLExpressionAdaptor*>(expression.get())) {
        std::unique_ptr<Node> node = term(expression, {predicate->getExpression()});
        node->predicate = predicate->getExpression();
        return node;
    }
    auto* clocks = dynamic_cast<ClockExpr*>(expression.get());
    if (!clocks) {
        std::unique_ptr<Node> node = term(expression, {});
        node->kind = Node::Kind::zoneTerm;
        node->negation = expression->negate();
        return node;
    }
    // A conjunction of clock constraints is evaluated term by term, left
    // first.
    auto constraint = [&](const TCTLExpressionHandle& single) {
        auto* one = static_cast<ClockExpr*>(single.get());
        const ClockConstraint& c = one->getTerms().front();
        std::unique_ptr<Node> node = term(single, {c.getI(), c.getJ(), c.getBound()});
        node->kind = Node::Kind::clock;
        // Points into the one-term ClockExpr that node->expression holds, so it stays valid as
        // long as the node does.
        node->constraint = &c;
        node->negation = single->negate();
        node->mayFail = node->mayFail || mayLeaveRange(c);
        return node;
    };
    const std::vector<ClockConstraint>& constraints = clocks->getTerms();
    if (constraints.size() == 1)
        return constraint(expression);
    // Several terms become a left-nested chain of one-term copies, evaluated in written order. For
    // example, t1, t2, t3 give ((t1 and t2) and t3).
    std::unique_ptr<Node> chain = constraint(new ClockExpr(constraints[0]));
    for (size_t k = 1; k < constraints.size(); ++k) {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::conjunction;
        node->left = std::move(chain);
        node->right = constraint(new ClockExpr(constraints[k]));
        node->mayFail = node->left->mayFail || node->right->mayFail;
        chain = std::move(node);
    }
    return chain;
}

const PropertyEvaluation::Forms& PropertyEvaluation::on(const GlobalState& state)
{
    // When no term may fail, the forms built once are returned and the state is not looked at.
    if (!mayFail_)
        return plain_;
    forgetState();
    Walk walk(failure_);
    PieceList whole;
    // The walk starts from one piece: a clone of the whole state with an empty path. The split's
    // lists release their states when it goes out of scope.
    whole.add({state.clone(), {}, false});
    Walk::Split split = walk.split(*root_, std::move(whole));
    if (use_ == Use::holding) {
        for (Piece& piece : split.fails.pieces)
            current_.failing.push_back(std::move(piece.path));
        for (Piece& piece : split.holds.pieces) {
            current_.holdingCutsToPart.push_back(!piece.withZoneTerms);
            current_.holding.push_back(std::move(piece.path));
        }
        return current_;
    }
    // In the fails use, false and failing valuations both count as where the property does not
    // hold, and their paths are joined by OrExpr. An empty path, as when a discrete predicate
    // makes the whole state false, conjoins to the true constant.
    split.isFalse.append(std::move(split.fails));
    for (const Piece& piece : split.isFalse.pieces) {
        TCTLExpressionHandle part = conjoined(piece.path);
        current_.fails = current_.fails ? TCTLExpressionHandle(new OrExpr(current_.fails, part)) : part;
    }
    return current_;
}

void PropertyEvaluation::forgetState()
{
    current_ = Forms();
    failure_.reset();
}

void PropertyEvaluation::acceptNegatedClockTermsBeforeFailures(TCTLVisitor& visitor) const
{
    // Right to left: whether a term that may fail comes later.
    bool failureLater = false;
    // Operands are visited right before left, so at a clock term failureLater tells whether a term
    // written after it may fail. For x < 3 and p, where p may fail, p sets the flag first and then
    // the negation of x < 3 is visited.
    auto visit = [&](auto& self, const Node& node) -> void {
        switch (node.kind) {
        case Node::Kind::conjunction:
        case Node::Kind::disjunction:
            self(self, *node.right);
            self(self, *node.left);
            return;
        case Node::Kind::clock:
            if (failureLater)
                node.negation->accept(visitor);
            break;
        case Node::Kind::predicate:
        case Node::Kind::zoneTerm:
            break;
        }
        failureLater = failureLater || node.mayFail;
    };
    visit(visit, *root_);
}

bool PropertyEvaluation::failsOn(const Forms& forms, const GlobalState& state)
{
    // Each failing conjunction is replayed with restrict on a fresh clone, stopping once nothing
    // is left. Any surviving valuation means the evaluation fails there, and the owner releases
    // the clones at the end of each round.
    for (const Conjunction& conjunction : forms.failing) {
        StateList states;
        appendOwned(states, state.clone());
        StateListOwner owner(states);
        for (const TCTLExpressionHandle& term : conjunction) {
            term->restrict(states);
            if (states.empty())
                break;
        }
        if (!states.empty())
            return true;
    }
    return false;
}
