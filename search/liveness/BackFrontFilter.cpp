/*
 * Keeps the liveness search's waiting successors on a linked stack and its current path on the
 * FrontStack, and in get picks which waiting step goes onto the front. Each front entry records,
 * as its marker, the waiting node that was on top when it was pushed; once the waiting stack falls
 * back to that node, every successor of the entry has been taken, so get pops it and takes its
 * state off the path. discard serves both discardPending and the destructor, releasing every state
 * on both stacks.
 */
#include "search/liveness/BackFrontFilter.h"

#include "search/OptionKeys.h"
#include "search/successor/ReductionMode.h"

#include <utility>

BackFrontFilter::BackFrontFilter(base::Handle<FrontStack> front) : front_(std::move(front)) {}

// The passed list may be gone by now: the entries are not taken off the
// path.
BackFrontFilter::~BackFrontFilter() { discard(false); }

void BackFrontFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    else if (key == option::PASSEDLIST)
        passed_ = static_cast<PassedList*>(value);
}

bool BackFrontFilter::put(Succ* pair)
{
    try {
        // The new node takes the pair's state; only the allocation can throw.
        waiting_ = new WaitingNode{waiting_, Step(pair->first, pair->second)};
    } catch (...) {
        pair->first->release();
        throw;
    }
    return true;
}

bool BackFrontFilter::isTransient(const Step& step)
{
    // Mode 0 never skips the passed list, and mode 1 skips it only for states with a committed
    // process.
    const int mode = getReductionMode();
    if (mode == 0 || (mode == 1 && system_->countCommitted(step.getState()) == 0))
        return false;
    return system_->isTransient(step.getTransitions(), step.getState()) && !explored_.record(step.getState());
}

bool BackFrontFilter::get(Step* out)
{
    for (;;) {
        // Backtracking: pop each front entry whose successors have all been taken from the waiting
        // stack.
        while (front_->top() && front_->top()->getMarker() == waiting_) {
            const void* entry = nullptr;
            Step done = front_->pop(&entry);
            // A null entry marks a state that went onto the front without the passed list.
            if (entry)
                passed_->leavePath(entry, done.getState());
            if (done.getState())
                done.getState()->release();
        }
        if (!waiting_)
            return false;
        WaitingNode* node = waiting_;
        waiting_ = node->below;
        *out = std::move(node->step);
        delete node;
        // States on the front prune nothing: a state they cover may still
        // lead into a loop that the front's own path does not close.
        const void* entry = nullptr;
        // widened starts false because a transient step skips putOnPath, which would otherwise set
        // it.
        bool explored, widened = false;
        try {
            explored = isTransient(*out) || passed_->putOnPath(out->getState(), &entry, &widened);
        } catch (...) {
            out->getState()->release();
            throw;
        }
        // A step the passed list reports as not to be explored is dropped, and the next waiting
        // step is tried.
        if (!explored) {
            out->getState()->release();
            continue;
        }
        try {
            // The detectors saw the state before the list widened it.
            if (widened)
                testWidened(*out);
            // The marker is the waiting top after this step was taken, so successors put later
            // stack above it and this entry pops once they are all gone.
            front_->push(*out, waiting_, entry);
        } catch (...) {
            // Undoing the path entry keeps the passed list from holding a state that never reached
            // the front.
            if (entry)
                passed_->leavePath(entry, out->getState());
            out->getState()->release();
            throw;
        }
        return true;
    }
}

void BackFrontFilter::testWidened(const Step& step)
{
    if (!loopTest_)
        return;
    Succ pair{step.getState(), step.getTransitions()};
    loopTest_->put(&pair);
}

void BackFrontFilter::clearPassed()
{
    if (!passed_)
        return;
    // A stopped search's front holds entries that clear would keep.
    discard(true);
    // Entries still on the front were taken off the path just above, so clear keeps none of them.
    passed_->clear();
    explored_.clear();
}

void BackFrontFilter::discardPending() { discard(true); }

void BackFrontFilter::discard(bool leavePath)
{
    while (waiting_) {
        WaitingNode* node = waiting_;
        waiting_ = node->below;
        node->step.getState()->release();
        delete node;
    }
    const void* entry = nullptr;
    // Popping stops at the first step without a state; leavePath is false from the destructor, as
    // the list may be gone.
    for (Step step = front_->pop(&entry); step.getState(); step = front_->pop(&entry)) {
        if (entry && leavePath)
            passed_->leavePath(entry, step.getState());
        step.getState()->release();
    }
}
