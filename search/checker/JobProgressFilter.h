#ifndef SEARCH_CHECKER_JOB_PROGRESS_FILTER_H
#define SEARCH_CHECKER_JOB_PROGRESS_FILTER_H

#include "search/checker/AbstractJob.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/storage/PassedWaitingList.h"
#include "search/successor/Succ.h"

// Reports the progress of a reachability search to its job: per successor
// the count so far and the number of waiting states.
class JobProgressFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    // The count becomes 0.
    void start() override;
    // option::JOB keeps the job, option::PWLIST the passed-waiting list;
    // other keys are ignored.
    void setProperty(const char* key, void* value) override;
    // Counts, reports to the job (when set) and passes the pair on. Must be
    // connected.
    bool put(Succ* pair) override;

private:
    AbstractJob* job_ = nullptr;
    PassedWaitingList* passedWaiting_ = nullptr;
    int count_ = 0;
};

// A new JobProgressFilter, the checker's "progress-filter".
pipeline::Connectable* createJobProgressFilter();

#endif
