#include "search/liveness/BackFrontFilter.h"

#include "search/OptionKeys.h"
#include "search/successor/ReductionMode.h"

BackFrontFilter::BackFrontFilter(base::Handle<FrontStack> front) : front_(std::move(front)) {}

BackFrontFilter::~BackFrontFilter() { discardPending(); }

void BackFrontFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    else if (key == option::PASSEDLIST)
        passed_ = static_cast<PassedList*>(value);
}

bool BackFrontFilter::put(Succ* pair)
{
    waiting_ = new WaitingNode{waiting_, Step(pair->first, pair->second)};
    return true;
}

bool BackFrontFilter::isTransient(const Step& step)
{
    const int mode = getReductionMode();
    if (mode == 0 || (mode == 1 && system_->countCommitted(step.getState()) == 0))
        return false;
    return system_->isTransient(step.getTransitions(), step.getState());
}

bool BackFrontFilter::get(Step* out)
{
    for (;;) {
        while (front_->top() && front_->top()->getMarker() == waiting_) {
            Step done = front_->pop();
            if (done.getState())
                done.getState()->release();
        }
        if (!waiting_)
            return false;
        WaitingNode* node = waiting_;
        waiting_ = node->below;
        *out = node->step;
        delete node;
        if (!isTransient(*out) && !passed_->put(out->getState())) {
            out->getState()->release();
            continue;
        }
        front_->push(*out, waiting_);
        return true;
    }
}

void BackFrontFilter::clearPassed()
{
    if (passed_)
        passed_->clear();
}

void BackFrontFilter::discardPending()
{
    while (waiting_) {
        WaitingNode* node = waiting_;
        waiting_ = node->below;
        node->step.getState()->release();
        delete node;
    }
    for (Step step = front_->pop(); step.getState(); step = front_->pop())
        step.getState()->release();
}
