#ifndef SEARCH_TRACE_TRACE_H
#define SEARCH_TRACE_TRACE_H

#include "base/Handle.h"
#include "base/Object.h"

class Trace;
class Transition;

using TraceHandle = base::Handle<Trace>;

// A diagnostic trace: a sequence of steps, each the null-terminated array
// of the edges (one per moving process) taken together from one state to
// the next. A trace has a position: first goes to the first step, next to
// the following one, and current reads the step there.
class Trace : public base::Object {
public:
    virtual void first() = 0;
    // Does nothing at the end.
    virtual void next() = 0;
    virtual int length() = 0;
    // The current step; at the end the empty array (a single null) or null,
    // as the kind of trace says.
    virtual const Transition* const* current() = 0;
    // No current step.
    virtual bool atEnd() = 0;
};

// The trace without steps: always at its end; current is the empty array.
class NullTrace : public Trace {
public:
    void first() override {}
    void next() override {}
    int length() override { return 0; }
    const Transition* const* current() override { return &end_; }
    bool atEnd() override { return true; }

private:
    const Transition* end_ = nullptr;
};

// A trace of one step, which must stay valid as long as the trace is used.
// current is the step until next is called, then null.
class OneStepTrace : public Trace {
public:
    explicit OneStepTrace(const Transition* const* step) : step_(step) {}

    void first() override { done_ = false; }
    void next() override { done_ = true; }
    int length() override { return 1; }
    const Transition* const* current() override { return done_ ? nullptr : step_; }
    bool atEnd() override { return done_; }

private:
    const Transition* const* step_;
    bool done_ = false;
};

// The steps of one trace, then those of another. Starts in the first part
// without moving either part; first moves both parts to their first step.
class ConcatTrace : public Trace {
public:
    ConcatTrace(TraceHandle first, TraceHandle second);

    void first() override;
    // Moves the current part on; when that part is then at its end, the
    // second part becomes current after the first, and none after the
    // second.
    void next() override;
    int length() override;
    // The current part's current step; null when no part is current.
    const Transition* const* current() override;
    bool atEnd() override;

private:
    TraceHandle first_;
    TraceHandle second_;
    TraceHandle current_;
};

// The second trace when the first has no steps, the first when the second
// has none, otherwise a new ConcatTrace of the two. Both must be non-null.
TraceHandle concatenate(const TraceHandle& first, const TraceHandle& second);

#endif
