#ifndef MODEL_PROPERTY_EVALUATION_H
#define MODEL_PROPERTY_EVALUATION_H

#include "base/Exceptions.h"
#include "model/property/TCTLExpression.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class Expression;
class GlobalState;

// A property evaluated per valuation as it is written: a conjunction ends
// at its first false part, a disjunction at its first true part, a
// negation swaps true and false and keeps a failure, and a valuation where
// the evaluation fails is neither true nor false. Its terms are discrete
// predicates, single clock constraints and deadlock; whether a term fails
// depends on the locations and integers alone (a clock constraint fails
// when its clocks or its bound do), never on the zone.
//
// For each set of failing terms the property is then three two-valued
// expressions over the other terms: where it holds, where it does not hold
// (false or failing) and where its evaluation fails. Where no term fails
// they are the property itself, its negation and nowhere.
class PropertyEvaluation {
public:
    // The forms a caller reads: the holding part (holding and
    // holdingCutsToPart) or the part where the property does not hold
    // (fails); failing is always there.
    enum class Use { holding, fails };

    // The property on states whose failing terms are the same.
    struct Forms {
        // Where the property holds, in disjunctive normal form (no
        // conjunction: nowhere), and per conjunction whether evaluating its
        // terms in order cuts a zone to its part (see
        // TCTLExpression::evaluateCutsToPart).
        std::vector<Conjunction> holding;
        std::vector<bool> holdingCutsToPart;
        // Where it does not hold; null: nowhere (or not used).
        TCTLExpressionHandle fails;
        // Where its evaluation fails, in disjunctive normal form.
        std::vector<Conjunction> failing;
    };

    // The property as compiled (not null), for forms of the given use.
    // Throws what building the forms where no term fails throws.
    PropertyEvaluation(const TCTLExpressionHandle& property, Use use);
    ~PropertyEvaluation();
    PropertyEvaluation(const PropertyEvaluation&) = delete;
    PropertyEvaluation& operator=(const PropertyEvaluation&) = delete;

    // The forms where no term fails.
    const Forms& whereNothingFails() const { return plain_; }
    // Whether the forms differ from those where nothing fails on some
    // state: some term may fail, and the property is not that term alone.
    bool hasFailingForms() const;
    // The forms for the state's locations and integers, whose terms are
    // evaluated for it; valid until the next call. A failure of a term is
    // kept as lastFailure. Throws what building new forms throws (memory).
    const Forms& on(GlobalState& state);
    // The failure of the first failing term of the state given to the last
    // call of `on` whose forms have a failing part.
    const CannotEvaluateExpression& lastFailure() const { return *failure_; }

    // Whether the evaluation fails somewhere in the state's zone: some
    // conjunction of forms.failing leaves a part of it. The state is not
    // changed.
    static bool failsOn(const Forms& forms, const GlobalState& state);

private:
    struct Node;
    // The run-time expressions a term evaluates before it applies.
    struct Term {
        std::vector<Expression*> parts;
    };

    std::unique_ptr<Node> build(const TCTLExpressionHandle& expression);
    std::unique_ptr<Node> term(const TCTLExpressionHandle& expression, Term parts);
    Forms formsFor(const std::vector<bool>& failing) const;

    TCTLExpressionHandle property_;
    Use use_;
    std::unique_ptr<Node> root_;
    // The terms that may fail, in written order.
    std::vector<Term> terms_;
    Forms plain_;
    // Forms by failing terms; bounded, emptied when full.
    std::map<std::vector<bool>, Forms> byFailures_;
    std::vector<bool> probe_;
    std::optional<CannotEvaluateExpression> failure_;
};

#endif
