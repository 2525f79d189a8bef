#ifndef SEARCH_CHECKER_DEADLOCK_EXPR_H
#define SEARCH_CHECKER_DEADLOCK_EXPR_H

#include "base/Handle.h"
#include "cdd/CDD.h"
#include "model/system/System.h"
#include "model/property/TCTLExpression.h"
#include "model/property/TCTLExpressions.h"
#include "search/checker/DeadlockHelper.h"

// The predicate deadlock and its negation. Both analyse a state with a
// shared DeadlockHelper, in its scope, so they need the diagram library
// started (see DeadlockHelper) and must be dropped before it is finished.
class DeadlockExpr : public AbstractTCTLExpression {
public:
    explicit DeadlockExpr(base::Handle<DeadlockHelper> helper) : deadlockHelper_(std::move(helper)) {}

    DeadlockHelper* getDeadlockHelper() const { return deadlockHelper_.get(); }
    int getKind() const override { return deadlockKind; }

    bool evaluateCutsToPart() const override { return false; }
    // The part of the state's zone where the predicate holds, reduced.
    // In valuation scope it depends only on the valuations, so restricting
    // by it commutes with the other terms of a conjunction.
    virtual CDD satisfyingPart(GlobalState* state) = 0;
    // Replaces every state of the list by the convex pieces of its
    // satisfying part, in the order the diagram yields them; a state
    // without such a part is released and removed.
    void restrict(StateList& states) override;

protected:
    base::Handle<DeadlockHelper> deadlockHelper_;
};

class CDDDeadlockExpr : public DeadlockExpr {
public:
    // A helper of its own over the system, configured and started. Zone
    // scope lists the deadlocked parts of a state as given; properties
    // judge in valuation scope (see registerDeadlockProperty).
    explicit CDDDeadlockExpr(System* system, DeadlockScope scope = DeadlockScope::zone);
    // Shares helper.
    explicit CDDDeadlockExpr(base::Handle<DeadlockHelper> helper) : DeadlockExpr(std::move(helper)) {}

    void accept(TCTLVisitor& visitor) override;
    bool isTimeInvariant() const override { return true; }
    // Writes nothing.
    void print(std::ostream& out) const override;
    // A NotDeadlockExpr sharing the helper.
    TCTLExpressionHandle negate() override;
    // Whether some part of the zone is deadlocked; the zone is unchanged.
    bool evaluate(PublicState& state) override;
    CDD satisfyingPart(GlobalState* state) override;
};

class NotDeadlockExpr : public DeadlockExpr {
public:
    explicit NotDeadlockExpr(base::Handle<DeadlockHelper> helper) : DeadlockExpr(std::move(helper)) {}

    void accept(TCTLVisitor& visitor) override;
    bool isTimeInvariant() const override { return false; }
    // "not deadlock".
    void print(std::ostream& out) const override;
    // A CDDDeadlockExpr sharing the helper.
    TCTLExpressionHandle negate() override;
    // Whether some valuation of the zone is not deadlocked; the zone is
    // unchanged.
    bool evaluate(PublicState& state) override;
    CDD satisfyingPart(GlobalState* state) override;
};

// A conjunction with a deadlock term somewhere among its terms (nested
// conjunctions included), for the reachability query, which evaluates the
// terms of a conjunction in order. The deadlock terms are judged on the
// zone the state enters with, as time may still pass there; the other
// terms are applied in order; the conjunction holds where both overlap.
class DeadlockConjunction : public AndExpr {
public:
    using AndExpr::AndExpr;

    // A DeadlockDisjunction of the negated sides.
    TCTLExpressionHandle negate() override;
    bool evaluateCutsToPart() const override { return false; }
    // The other terms applied to a copy of the state (false at the first
    // that fails), then whether their result meets the deadlock terms'
    // parts of the zone. The state is not changed.
    bool evaluate(PublicState& state) override;
    // Every state becomes the convex pieces of the deadlock terms' parts of
    // its entry zone within what the other terms' restrict leaves of it.
    void restrict(StateList& states) override;
    // The product of the sides' forms; each conjunction of it that holds a
    // deadlock term becomes one term, the DeadlockConjunction of its terms,
    // so that evaluating the terms in order keeps the entry zone for it.
    void toDNF(std::vector<Conjunction>& out) override;
};

// A disjunction with a deadlock term below it: negates into a
// DeadlockConjunction.
class DeadlockDisjunction : public OrExpr {
public:
    using OrExpr::OrExpr;
    TCTLExpressionHandle negate() override;
};

// The expression with every conjunction and disjunction that holds a
// deadlock term replaced by the classes above (sharing the other parts);
// the expression itself when it holds none. Null stays null.
TCTLExpressionHandle mendDeadlockConjunctions(const TCTLExpressionHandle& expression);

// Registers the deadlock predicate, in valuation scope, with
// CommonBuilder; call before any property is compiled. Calling it again
// does no harm.
void registerDeadlockProperty();

#endif
