#ifndef MODEL_EXPRESSION_H
#define MODEL_EXPRESSION_H

#include "base/Handle.h"
#include "base/Object.h"

class ExpressionVisitor;
class PublicState;

// A run-time expression: evaluates to an int on a state, non-zero meaning
// true. Expressions are counted objects held through base::Handle; one that
// holds operands holds them counted.
class Expression : public base::Object {
public:
    // Walks the expression: operands first, then the expression's own visit.
    virtual void accept(ExpressionVisitor& visitor) = 0;
    // The value on `state`. A failed evaluation throws
    // CannotEvaluateExpression; changes made to the state before it stay.
    virtual int evaluate(PublicState& state) = 0;
    // Whether evaluate may throw CannotEvaluateExpression on some state;
    // false only where it never can.
    virtual bool mayFail() const { return true; }
};

using ExpressionHandle = base::Handle<Expression>;

#endif
