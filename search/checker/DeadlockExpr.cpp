/*
 * Implements the deadlock predicate and its negation as TCTL terms that answer with diagrams from
 * a shared DeadlockHelper, plus the conjunction and disjunction classes that keep deadlock terms
 * correct inside compound properties. restrict replaces each state by one state per convex piece
 * of the diagram part where the term holds, using insertPieces. DeadlockConjunction splits its
 * terms into deadlock terms and others. It judges the deadlock terms on the zone the state enters
 * with and the other terms on a copy or a narrowed list, then intersects the two results.
 * mendDeadlockConjunctions rewrites And and Or nodes that hold a deadlock term into these classes,
 * and negate keeps that rewriting under De Morgan.
 */
#include "search/checker/DeadlockExpr.h"

#include "cdd/apply.h"
#include "cdd/reduce.h"
#include "cdd/zone.h"
#include "dbm/dbm.h"
#include "model/compile/CommonBuilder.h"
#include "model/state/GlobalState.h"
#include "model/state/PublicState.h"
#include "model/state/Region.h"
#include "model/property/TCTLVisitor.h"
#include "search/OptionKeys.h"

#include <vector>

namespace {

// Inserts before `position` one state per convex piece of `part` (a
// reduced diagram of a part of the zone of `like`), with like's locations
// and values. Each piece is cut to like's zone, which a diagram holds
// loosened where its bounds lie beyond the diagram's range; a piece that
// is then empty is dropped.
void insertPieces(CDD part, const GlobalState* like, StateList& states, StateList::iterator position)
{
    const Region* whole = like->getZone();
    // Each round takes one zone out of the diagram and reduces what is left, until the diagram is
    // false.
    while (part.ref() != cdd_false) {
        // The clone has like's locations and values; cdd_take_zone then fills its zone buffer with
        // the piece.
        GlobalState* piece = like->cloneDiscrete();
        Region* zone = piece->getZone();
        try {
            part = cdd_take_zone(part.ref(), zone->bounds(), zone->dimension());
            part = cdd_reduce(part.ref());
        } catch (...) {
            // Nothing else holds the piece yet, so it is released here before the exception moves
            // on.
            piece->release();
            throw;
        }
        // A (0, 0) bound below weak zero means the taken zone is empty, so no further pieces can
        // follow.
        if (zone->bounds()[0] < DBM_ZERO_WEAK) {
            piece->release();
            break;
        }
        // The diagram may hold loosened bounds, so each piece is cut back to like's zone. An empty
        // cut drops only this piece, and the loop goes on with the rest.
        if (!dbm_intersect(zone->bounds(), whole->bounds(), zone->dimension())) {
            piece->release();
            continue;
        }
        try {
            // Pieces go before position, so a caller iterating forward does not visit them again.
            states.insert(position, piece);
        } catch (...) {
            piece->release();
            throw;
        }
    }
}

CDD conjoin(const CDD& a, const CDD& b) { return CDD(cdd_apply(a.ref(), b.ref(), CDD_AND)); }

// The terms of a conjunction, nested conjunctions flattened, left first.
void collectTerms(TCTLExpression* expression, std::vector<DeadlockExpr*>& deadlocks,
                  std::vector<TCTLExpression*>& others)
{
    // Only conjunctions are descended. A disjunction that holds a deadlock term goes into others
    // as a whole.
    if (expression->getKind() == TCTLExpression::andKind) {
        auto* conjunction = static_cast<AndExpr*>(expression);
        collectTerms(conjunction->getLeft(), deadlocks, others);
        collectTerms(conjunction->getRight(), deadlocks, others);
    } else if (auto* deadlock = dynamic_cast<DeadlockExpr*>(expression)) {
        deadlocks.push_back(deadlock);
    } else {
        others.push_back(expression);
    }
}

// The conjunction of the deadlock terms' parts of the state's zone.
CDD deadlockParts(const std::vector<DeadlockExpr*>& deadlocks, GlobalState* state)
{
    // Starting from true means that with no deadlock terms the whole space is returned.
    CDD part(cdd_true);
    for (DeadlockExpr* deadlock : deadlocks) {
        part = conjoin(part, deadlock->satisfyingPart(state));
        // A false conjunction cannot grow again, so the remaining terms are skipped.
        if (part.ref() == cdd_false)
            break;
    }
    return part;
}

// Only And and Or nodes are searched; a deadlock term under any other kind of node is not found.
bool holdsDeadlock(const TCTLExpression* expression)
{
    if (!expression)
        return false;
    switch (expression->getKind()) {
    case TCTLExpression::andKind: {
        auto* conjunction = static_cast<const AndExpr*>(expression);
        return holdsDeadlock(conjunction->getLeft()) || holdsDeadlock(conjunction->getRight());
    }
    case TCTLExpression::orKind: {
        auto* disjunction = static_cast<const OrExpr*>(expression);
        return holdsDeadlock(disjunction->getLeft()) || holdsDeadlock(disjunction->getRight());
    }
    default:
        return dynamic_cast<const DeadlockExpr*>(expression) != nullptr;
    }
}

} // namespace

// --- DeadlockExpr -------------------------------------------------------------

void DeadlockExpr::restrict(StateList& states)
{
    // erase returns the next original state. The pieces were inserted before it, so they are never
    // restricted again.
    for (auto s = states.begin(); s != states.end();) {
        GlobalState* state = *s;
        insertPieces(satisfyingPart(state), state, states, s);
        s = states.erase(s);
        // The list no longer refers to the state, so its reference is dropped here.
        state->release();
    }
}

// --- CDDDeadlockExpr ------------------------------------------------------------

CDDDeadlockExpr::CDDDeadlockExpr(System* system, DeadlockScope scope) : DeadlockExpr(new DeadlockHelper(scope))
{
    // The system must be set before start runs the stages.
    deadlockHelper_->setProperty(option::SYSTEM, system);
    deadlockHelper_->start();
}

void CDDDeadlockExpr::accept(TCTLVisitor& visitor) { visitor.visitCDDDeadlockExpr(this); }

void CDDDeadlockExpr::print(std::ostream&) const {}

TCTLExpressionHandle CDDDeadlockExpr::negate() { return new NotDeadlockExpr(deadlockHelper_); }

bool CDDDeadlockExpr::evaluate(PublicState& state) { return deadlockHelper_->hasDeadlock(state.getGlobalState()); }

CDD CDDDeadlockExpr::satisfyingPart(GlobalState* state) { return deadlockHelper_->deadlockedPart(state); }

// --- NotDeadlockExpr ------------------------------------------------------------

void NotDeadlockExpr::accept(TCTLVisitor& visitor) { visitor.visitNotDeadlockExpr(this); }

void NotDeadlockExpr::print(std::ostream& out) const { out << "not deadlock"; }

TCTLExpressionHandle NotDeadlockExpr::negate() { return new CDDDeadlockExpr(deadlockHelper_); }

bool NotDeadlockExpr::evaluate(PublicState& state) { return deadlockHelper_->hasLivePart(state.getGlobalState()); }

CDD NotDeadlockExpr::satisfyingPart(GlobalState* state) { return deadlockHelper_->livePart(state); }

// --- Conjunctions and disjunctions ------------------------------------------------

TCTLExpressionHandle DeadlockConjunction::negate()
{
    // By De Morgan the result is a disjunction, and the negated sides may hold deadlock terms.
    // Mending therefore turns it into a DeadlockDisjunction where it needs to be.
    return mendDeadlockConjunctions(new OrExpr(getLeft()->negate(), getRight()->negate()));
}

bool DeadlockConjunction::evaluate(PublicState& state)
{
    std::vector<DeadlockExpr*> deadlocks;
    std::vector<TCTLExpression*> others;
    collectTerms(this, deadlocks, others);

    GlobalState* global = state.getGlobalState();
    const CDD part = deadlockParts(deadlocks, global);
    // If the deadlock part is empty the answer is false, and the state is never cloned.
    if (cdd_reduce(part.ref()) == cdd_false)
        return false;
    StateList copy;
    StateListOwner owner(copy);
    // The other terms run on a clone, which they may narrow, so the caller's state is left
    // unchanged.
    appendOwned(copy, global->clone());
    for (TCTLExpression* term : others) {
        if (!term->evaluate(*copy.front()))
            return false;
    }
    // The deadlock part, taken from the entry zone, is intersected with the zone that the other
    // terms left.
    CDD overlap = conjoin(part, region::toCDD(copy.front()->getZone()));
    overlap = cdd_reduce(overlap.ref());
    return overlap.ref() != cdd_false;
}

void DeadlockConjunction::restrict(StateList& states)
{
    std::vector<DeadlockExpr*> deadlocks;
    std::vector<TCTLExpression*> others;
    collectTerms(this, deadlocks, others);

    for (auto s = states.begin(); s != states.end();) {
        GlobalState* state = *s;
        // The part is computed before the other terms narrow the state, so it reflects the entry
        // zone.
        const CDD part = deadlockParts(deadlocks, state);
        StateList narrowed{state};
        StateListOwner owner(narrowed);
        // The state moves out of the list into narrowed, and s now points at the next original
        // state. Its pieces are inserted before that state.
        s = states.erase(s);
        for (TCTLExpression* term : others)
            term->restrict(narrowed);
        for (GlobalState* kept : narrowed) {
            CDD overlap = conjoin(part, region::toCDD(kept->getZone()));
            overlap = cdd_reduce(overlap.ref());
            insertPieces(overlap, kept, states, s);
        }
    }
}

void DeadlockConjunction::toDNF(std::vector<Conjunction>& out)
{
    std::vector<Conjunction> product;
    AndExpr::toDNF(product);
    for (Conjunction& conjunction : product) {
        bool deadlock = false;
        for (const TCTLExpressionHandle& term : conjunction)
            deadlock = deadlock || holdsDeadlock(term.get());
        // Conjunctions without a deadlock term, and single terms, are kept as they are. For
        // example, the product term [deadlock, x > 3] is folded into one term instead.
        if (!deadlock || conjunction.size() < 2) {
            out.push_back(std::move(conjunction));
            continue;
        }
        // The fold goes to the left: terms a, b, c become
        // DeadlockConjunction(DeadlockConjunction(a, b), c).
        TCTLExpressionHandle all = conjunction.front();
        for (size_t k = 1; k < conjunction.size(); ++k)
            all = new DeadlockConjunction(all, conjunction[k]);
        out.push_back(Conjunction{all});
    }
}

TCTLExpressionHandle DeadlockDisjunction::negate()
{
    // Negating a disjunction gives a conjunction of the negated sides, which is then mended so
    // that deadlock terms inside it are handled.
    return mendDeadlockConjunctions(makeConjunction(getLeft()->negate(), getRight()->negate()));
}

TCTLExpressionHandle mendDeadlockConjunctions(const TCTLExpressionHandle& expression)
{
    // An expression with no deadlock term is returned as the same handle, so it stays shared.
    if (!holdsDeadlock(expression.get()))
        return expression;
    if (expression->getKind() == TCTLExpression::andKind) {
        auto* conjunction = static_cast<AndExpr*>(expression.get());
        return new DeadlockConjunction(mendDeadlockConjunctions(conjunction->getLeft()),
                                       mendDeadlockConjunctions(conjunction->getRight()));
    }
    if (expression->getKind() == TCTLExpression::orKind) {
        auto* disjunction = static_cast<OrExpr*>(expression.get());
        return new DeadlockDisjunction(mendDeadlockConjunctions(disjunction->getLeft()),
                                       mendDeadlockConjunctions(disjunction->getRight()));
    }
    return expression;
}

void registerDeadlockProperty()
{
    // Each property the builder compiles receives a new CDDDeadlockExpr with a helper of its own
    // in valuation scope.
    CommonBuilder::setDeadlockFactory([](System& system) -> TCTLExpressionHandle {
        return new CDDDeadlockExpr(&system, DeadlockScope::valuation);
    });
}
