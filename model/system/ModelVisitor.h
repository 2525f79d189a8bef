#ifndef MODEL_MODEL_VISITOR_H
#define MODEL_MODEL_VISITOR_H

class System;
class Process;
class ControlState;
class Transition;

class ModelVisitor;

// The common face of the compiled model's parts. A composite part lets its
// children accept the visitor first, then calls its own visit.
class ModelElement {
public:
    virtual ~ModelElement() = default;
    virtual void accept(ModelVisitor& visitor) = 0;
};

// A walk over the compiled model; every visit does nothing by default.
class ModelVisitor {
public:
    virtual ~ModelVisitor() = default;

    virtual void visitSystem(System*) {}
    virtual void visitProcess(Process*) {}
    virtual void visitControlState(ControlState*) {}
    virtual void visitTransition(Transition*) {}
};

#endif
