#ifndef MODEL_EXPRESSION_VISITOR_H
#define MODEL_EXPRESSION_VISITOR_H

class Expression;
class Product;
class CommaExpression;
class Constant;
class StateExpression;
class NotExpression;

// A walk over a run-time expression tree: operands accept the visitor
// first, left before right, then the expression calls its own visit.
// Every visit does nothing by default.
class ExpressionVisitor {
public:
    virtual ~ExpressionVisitor() = default;

    virtual void visitProduct(Product*) {}
    virtual void visitCommaExpression(CommaExpression*) {}
    virtual void visitConstant(Constant*) {}
    // No expression calls it.
    virtual void visitReserved(Expression*) {}
    virtual void visitStateExpression(StateExpression*) {}
    virtual void visitNotExpression(NotExpression*) {}
};

#endif
