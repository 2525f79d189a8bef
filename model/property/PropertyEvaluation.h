#ifndef MODEL_PROPERTY_EVALUATION_H
#define MODEL_PROPERTY_EVALUATION_H

#include "base/Exceptions.h"
#include "model/property/TCTLExpression.h"

#include <memory>
#include <optional>
#include <vector>

class Expression;
class GlobalState;
class TCTLVisitor;

// A property evaluated per valuation as it is written: a conjunction ends
// at its first false part, a disjunction at its first true part, a
// negation swaps true and false and keeps a failure, and a valuation where
// the evaluation fails is neither true nor false. Its terms are discrete
// predicates, single clock constraints and deadlock; a term is evaluated
// only on the valuations that the terms before it leave open, and only
// there can it fail. Whether a term fails depends on the locations and
// integers alone (a clock constraint fails when its clocks or its bound
// do, or when its bound is out of a zone's range), never on the zone.
//
// A property none of whose terms can fail is its own normal form, as
// compiled. Otherwise it is evaluated on each state's zone by one walk of
// its tree: each term splits the parts it is handed into the parts where
// it holds, where it is false and where it fails, so the parts of the
// property are conjunctions of the clock and deadlock terms met on the way
// (the discrete terms are decided on the state), as many as the zone has
// pieces.
class PropertyEvaluation {
public:
    // The forms a caller reads: the holding and the failing part (holding,
    // holdingCutsToPart and failing), or the part where the property does
    // not hold (fails).
    enum class Use { holding, fails };

    // The property on one state, or on every state where no term can fail.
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
    // Throws what building its normal form throws (memory).
    PropertyEvaluation(const TCTLExpressionHandle& property, Use use);
    ~PropertyEvaluation();
    PropertyEvaluation(const PropertyEvaluation&) = delete;
    PropertyEvaluation& operator=(const PropertyEvaluation&) = delete;

    // The forms of a property none of whose terms can fail.
    const Forms& whereNothingFails() const { return plain_; }
    // Whether some term may fail: the forms are then made per state.
    bool mayFail() const { return mayFail_; }
    // The forms on the state's zone, whose terms are evaluated for it as
    // far as the written order reaches; the forms where nothing fails when
    // no term may fail. Valid until the next call or forget. The first
    // failure met is kept as lastFailure. The state is not changed. Throws
    // what the deadlock terms and memory throw.
    const Forms& on(const GlobalState& state);
    // Drops the forms and the failure of the last state, and the memory
    // they hold.
    void forget()
    {
        if (mayFail_)
            forgetState();
    }

    // Forgets the last state's forms when it goes out of scope, also when
    // an exception passes: a stage keeps nothing of a state it is done
    // with. A null evaluation is ignored.
    class StateScope {
    public:
        explicit StateScope(PropertyEvaluation* evaluation) : evaluation_(evaluation) {}
        ~StateScope()
        {
            if (evaluation_)
                evaluation_->forget();
        }
        StateScope(const StateScope&) = delete;
        StateScope& operator=(const StateScope&) = delete;

    private:
        PropertyEvaluation* evaluation_;
    };
    // The failure of the first failing term met by the last call of `on`
    // whose forms have a failing part.
    const CannotEvaluateExpression& lastFailure() const { return *failure_; }

    // Visits, for the extrapolation, the negation of every clock term that
    // is evaluated before a term that may fail: where such a term does not
    // hold, the evaluation goes on to the failing term or stops short of it.
    void acceptNegatedClockTermsBeforeFailures(TCTLVisitor& visitor) const;

    // Whether the evaluation fails somewhere in the state's zone: some
    // conjunction of forms.failing leaves a part of it. The state is not
    // changed.
    static bool failsOn(const Forms& forms, const GlobalState& state);

private:
    struct Node;
    struct Piece;
    struct PieceList;
    class Walk;

    std::unique_ptr<Node> build(const TCTLExpressionHandle& expression);
    std::unique_ptr<Node> term(const TCTLExpressionHandle& expression, std::vector<Expression*> parts);
    void forgetState();

    TCTLExpressionHandle property_;
    Use use_;
    std::unique_ptr<Node> root_;
    bool mayFail_ = false;
    Forms plain_;
    Forms current_;
    std::optional<CannotEvaluateExpression> failure_;
};

#endif
