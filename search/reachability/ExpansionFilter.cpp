/*
 * Expands states through an inner chain of transition, successor, trace-store, state-conversion
 * and delay stages, keeping successors whose edges the system judges transient and, outside
 * reduction mode 2, whose state has a committed process. Unseen successors are walked depth first,
 * and each walked state goes to next after its children. A state set kept across puts marks states
 * seen; in reduction mode 0 states go straight on.
 */
#include "search/reachability/ExpansionFilter.h"

#include "model/system/Transition.h"
#include "search/OptionKeys.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/successor/DelayFilter.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/ReductionMode.h"
#include "search/successor/SuccessorToGlobalStateFilter.h"
#include "search/successor/TraceStoreFilter.h"
#include "search/successor/TransitionFilter.h"

// Each stage joins the collection as soon as it exists: a failure deletes
// those made before it.
ExpansionFilter::ExpansionFilter()
{
    transitions_ = new NewTransitionFilter();
    collection.add(transitions_);
    successors_ = new NewSuccessorFilter();
    collection.add(successors_);
    delay_ = new DelayFilter();
    collection.add(delay_);
    acceptor_ = new pipeline::FunctionToSinkAdapter<ExpansionFilter, Succ>(this, &ExpansionFilter::acceptSuccessor);
    collection.add(acceptor_);
    forwarder_ = new pipeline::FunctionToSinkAdapter<ExpansionFilter, GlobalState>(this, &ExpansionFilter::forwardState);
    collection.add(forwarder_);
    toState_ = new SuccessorToGlobalStateFilter();
    collection.add(toState_);
    traceStore_ = new TraceStoreFilter();
    collection.add(traceStore_);
}

ExpansionFilter::~ExpansionFilter() = default;

void ExpansionFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    collection.setProperty(key, value);
}

void ExpansionFilter::start()
{
    collection.start();
    // Wired only after every stage has started; push feeds entry_, and acceptSuccessor feeds
    // successorInput_.
    entry_ = transitions_;
    transitions_->connect(acceptor_);
    successorInput_ = successors_;
    successors_->connect(traceStore_);
    traceStore_->connect(toState_);
    toState_->connect(delay_);
    delay_->connect(forwarder_);
}

bool ExpansionFilter::acceptSuccessor(Succ* pair)
{
    GlobalState* state = pair->first;
    // Each edge's process moves to its target first, so the checks below read the target
    // locations.
    for (const Transition* const* edge = pair->second; *edge; ++edge)
        state->setLocation((*edge)->getProcessIndex(), (*edge)->getTarget());
    const System* system = state->getOwner();
    if (getReductionMode() != 2 && system->countCommitted(state) == 0) {
        state->release();
        return false;
    }
    if (system->isTransient(pair->second, state))
        return successorInput_->put(pair);
    state->release();
    return false;
}

bool ExpansionFilter::forwardState(GlobalState* state)
{
    // A repeat is released yet answers true, so upstream sees no failure.
    if (!firstVisit(state)) {
        state->release();
        return true;
    }
    try {
        // collecting_ points at the children of the frame push is expanding, only while
        // entry_->put runs.
        collecting_->push_back(state);
    } catch (...) {
        state->release();
        throw;
    }
    return true;
}

bool ExpansionFilter::firstVisit(GlobalState* state)
{
    const void* unused = nullptr;
    try {
        // Made on the first check, so option::SYSTEM must be set by then; it outlives each put, so
        // states seen earlier are not walked again.
        if (!walked_) {
            walked_ = std::make_unique<DBMStateSet>();
            walked_->setProperty(option::SYSTEM, system_.get());
            walked_->start();
        }
        return (walked_->insert(state, false, &unused, false) & DBMStateSet::NEW) != 0;
    } catch (...) {
        state->release();
        throw;
    }
}

void ExpansionFilter::push(GlobalState* state)
{
    // Popped frames are reused, so one is added only when the walk is deeper than ever.
    if (frames_.size() == depth_) {
        try {
            frames_.emplace_back();
        } catch (...) {
            state->release();
            throw;
        }
    }
    Frame& frame = frames_[depth_++];
    frame.state = state;
    frame.children.clear();
    frame.next = 0;
    collecting_ = &frame.children;
    // entry_ takes a clone, so the original stays in the frame until its children are walked.
    entry_->put(state->clone());
    collecting_ = nullptr;
}

void ExpansionFilter::abandon()
{
    collecting_ = nullptr;
    for (; depth_ > 0; --depth_) {
        Frame& frame = frames_[depth_ - 1];
        // Earlier children were already pushed; only those not yet walked are released here.
        for (size_t c = frame.next; c < frame.children.size(); ++c)
            frame.children[c]->release();
        frame.children.clear();
        frame.state->release();
    }
}

bool ExpansionFilter::put(GlobalStateReference* reference)
{
    GlobalState* state = system_->newState();
    reference->retrieve(state);
    if (getReductionMode() == 0)
        return next->put(state);
    if (!firstVisit(state)) {
        state->release();
        return true;
    }

    // Post-order walk: a frame's state goes downstream once all its
    // children have been walked; the last one out is the stored state.
    bool result = true;
    try {
        push(state);
        while (depth_ > 0) {
            Frame& frame = frames_[depth_ - 1];
            if (frame.next < frame.children.size()) {
                // next is advanced before push, so a child that push releases on failure is not
                // released again by abandon.
                push(frame.children[frame.next++]);
                continue;
            }
            GlobalState* done = frame.state;
            --depth_;
            // Each put overwrites result, so only the answer for the last state out counts.
            result = next->put(done);
        }
    } catch (...) {
        abandon();
        throw;
    }
    return result;
}

pipeline::Connectable* createExpansionFilter()
{
    return new ExpansionFilter();
}
