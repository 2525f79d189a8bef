#ifndef MODEL_TCTL_VISITOR_H
#define MODEL_TCTL_VISITOR_H

class CDDDeadlockExpr;
class NotDeadlockExpr;
class ClockExpr;
class AndExpr;
class OrExpr;
class TCTLExpressionAdaptor;

// A walk over a property expression: operands accept the visitor first,
// left before right, then the expression calls its own visit. Every visit
// does nothing by default.
class TCTLVisitor {
public:
    virtual ~TCTLVisitor() = default;

    virtual void visitCDDDeadlockExpr(CDDDeadlockExpr*) {}
    virtual void visitNotDeadlockExpr(NotDeadlockExpr*) {}
    virtual void visitClockExpr(ClockExpr*) {}
    virtual void visitAndExpr(AndExpr*) {}
    virtual void visitOrExpr(OrExpr*) {}
    virtual void visitTCTLExpressionAdaptor(TCTLExpressionAdaptor*) {}
};

#endif
