#ifndef MODEL_TCTL_EXPRESSION_H
#define MODEL_TCTL_EXPRESSION_H

#include "base/Handle.h"
#include "base/Object.h"

#include <list>
#include <ostream>
#include <vector>

class GlobalState;
class PublicState;
class TCTLVisitor;
class TCTLExpression;

using TCTLExpressionHandle = base::Handle<TCTLExpression>;
// The terms of one conjunction of a disjunctive normal form.
using Conjunction = std::vector<TCTLExpressionHandle>;
// States to split by a property; every state belongs to its System's pool.
using StateList = std::list<GlobalState*>;

// A compiled state formula: clock constraints, discrete predicates and the
// deadlock predicate, combined by conjunction and disjunction. Location
// invariants and the clock parts of guards are such expressions too.
// Applying one to a state is evaluating it: a clock part cuts the state's
// zone down to the part that satisfies it. Expressions are counted and, once
// built, immutable (but see makeConjunction).
class TCTLExpression : public base::Object {
public:
    // The values of getKind (3 is not used).
    enum Kind : int {
        clockKind = 0,
        andKind = 1,
        orKind = 2,
        deadlockKind = 4,
        predicateKind = 5,
    };

    // Walks the expression: operands first (left before right), then the
    // expression's own visit.
    virtual void accept(TCTLVisitor& visitor) = 0;
    // Whether the truth cannot change by delay alone.
    virtual bool isTimeInvariant() const = 0;
    // Text for people.
    virtual void print(std::ostream& out) const = 0;
    virtual int getKind() const = 0;
    // A new expression for the negation.
    virtual TCTLExpressionHandle negate() = 0;
    // Applies the expression to the state (a clock part constrains its
    // zone); false when it does not hold. CannotEvaluateExpression from the
    // operands passes through; the zone is then as far as evaluation got.
    virtual bool evaluate(PublicState& state) = 0;
    // Whether evaluate leaves a state's zone cut to exactly the part that
    // satisfies the expression. Where that part need not be convex,
    // evaluate only tells whether it is empty and restrict gives its
    // pieces. Asked of the terms of a normal form only (toDNF): the default
    // true is right for clock constraints and discrete predicates, while
    // deadlock and its negation answer false; a conjunction or disjunction
    // that holds them answers true all the same, which is wrong for it.
    virtual bool evaluateCutsToPart() const { return true; }
    // Keeps in the list the parts of its states that satisfy the
    // expression; a state without such a part is released to its pool and
    // removed.
    virtual void restrict(StateList& states) = 0;
    // Appends the expression's disjunctive normal form to out.
    virtual void toDNF(std::vector<Conjunction>& out) = 0;
};

// Releases every state of the list to its pool and empties the list.
void releaseAll(StateList& states);
// Appends the state, which the list's owner then releases; when the list
// cannot grow the state is released and the exception passes.
void appendOwned(StateList& states, GlobalState* state);

// Owns the states of a list while it is in scope: releases those still in
// it at the end of the scope (also when an exception passes), unless
// dismissed.
class StateListOwner {
public:
    explicit StateListOwner(StateList& states) : states_(&states) {}
    StateListOwner(const StateListOwner&) = delete;
    StateListOwner& operator=(const StateListOwner&) = delete;
    ~StateListOwner()
    {
        if (states_)
            releaseAll(*states_);
    }
    // The states are the caller's again.
    void dismiss() { states_ = nullptr; }

private:
    StateList* states_;
};

// Writes the expression with its print operation.
std::ostream& operator<<(std::ostream& out, const TCTLExpression& expression);

// The default restrict and toDNF; every property class derives from it.
class AbstractTCTLExpression : public TCTLExpression {
public:
    // Walks the list in order: a state on which evaluate is false is
    // released and removed; the others stay with the zone evaluation left.
    void restrict(StateList& states) override;
    // Appends one conjunction holding this expression.
    void toDNF(std::vector<Conjunction>& out) override;
};

#endif
