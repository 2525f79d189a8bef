#ifndef SERVER_JOB_H
#define SERVER_JOB_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "search/checker/AbstractJob.h"
#include "search/checker/PropertyBuilder.h"
#include "search/trace/Trace.h"

// One modelCheck request as the checker sees it: the property, the model's
// initial state to start from, and the verdict and traces it leaves.
class Job : public AbstractJob {
public:
    // `system` is the checker's compiled model; the record is copied.
    Job(base::Handle<System> system, const PropertyRecord& property);

    void setTraces(TraceHandle prefix, TraceHandle loop) override;
    void setStatus(int status) override { status_ = status; }
    PropertyType getType() override { return property_.type; }
    VEKT::expression_t getExpression() override { return property_.expression; }
    void reportStates(int) override {}
    void reportWaiting(int) override {}
    // Copies the model's initial state (neither delayed nor cut by the
    // invariants) into `state`, whatever the server simulates from.
    void initialState(GlobalState* state) override;
    // Raises ProtocolError with the message as it is.
    [[noreturn]] void error(const char* message) override;

    // The last status set, 0 before any.
    int getStatus() const { return status_; }
    // The traces last set; empty handles before any.
    TraceHandle getPrefixTrace() const { return prefix_; }
    TraceHandle getLoopTrace() const { return loop_; }

private:
    base::Handle<System> system_;
    PropertyRecord property_;
    TraceHandle prefix_;
    TraceHandle loop_;
    int status_ = 0;
};

#endif
