#ifndef SEARCH_CHECKER_ABSTRACT_JOB_H
#define SEARCH_CHECKER_ABSTRACT_JOB_H

#include "base/Object.h"
#include "parser/parsed/expression.h"
#include "search/checker/PropertyType.h"
#include "search/trace/Trace.h"

class GlobalState;

// The state of a check.
enum JobStatus : int {
    NOT_STARTED = 0,
    RUNNING = 1,
    SATISFIED = 2,
    NOT_SATISFIED = 3,
    MAYBE_SATISFIED = 4,
};

// One requested check as the engine sees it: the property to decide, the
// state to start from, and where the verdict, the traces and the progress
// go.
class AbstractJob : public base::Object {
public:
    // The diagnostic traces of the verdict: the path to the state found
    // and, for a liveness answer, the loop or tail from there.
    virtual void setTraces(TraceHandle prefix, TraceHandle loop) = 0;
    // A JobStatus value.
    virtual void setStatus(int status) = 0;
    virtual PropertyType getType() = 0;
    // The parsed property; for LEADSTO a node whose sub-expressions 0 and
    // 1 are p and q.
    virtual VEKT::expression_t getExpression() = 0;
    // Progress, from the job progress stage: successors seen so far.
    virtual void reportStates(int states) = 0;
    // Progress: states waiting.
    virtual void reportWaiting(int waiting) = 0;
    // Fills `state` (a state of the checker's system) with the state the
    // check starts from.
    virtual void initialState(GlobalState* state) = 0;
    // A problem that prevents the check; the message is plain text. The
    // engine ends the check without a verdict whether or not this returns.
    virtual void error(const char* message) = 0;
};

#endif
