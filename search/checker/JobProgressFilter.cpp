/*
 * Counts each successor pair that reaches this stage. When a job is set, it reports the count and
 * the waiting size to the job, then forwards the pair.
 */
#include "search/checker/JobProgressFilter.h"

#include "search/OptionKeys.h"

void JobProgressFilter::start() { count_ = 0; }

void JobProgressFilter::setProperty(const char* key, void* value)
{
    if (key == option::JOB)
        job_ = static_cast<AbstractJob*>(value);
    else if (key == option::PWLIST)
        passedWaiting_ = static_cast<PassedWaitingList*>(value);
}

bool JobProgressFilter::put(Succ* pair)
{
    ++count_;
    if (job_) {
        job_->reportStates(count_);
        // With no passed-waiting list set, the job is told 0 waiting states.
        job_->reportWaiting(passedWaiting_ ? passedWaiting_->size() : 0);
    }
    return next->put(pair);
}

pipeline::Connectable* createJobProgressFilter() { return new JobProgressFilter; }
