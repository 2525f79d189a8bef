#ifndef SEARCH_REACHABILITY_NEW_PROGRESS_H
#define SEARCH_REACHABILITY_NEW_PROGRESS_H

#include "search/pipeline/AbstractFilter.h"
#include "search/successor/Succ.h"

class PassedWaitingList;

// Counts the successor pairs passing through and writes the throughput and
// the waiting list's load to standard error about once a second:
// "Throughput: <rate> states/sec, Load: <size> states", 20 blanks and a
// carriage return. A report is due every sampleSize pairs (1000 at first,
// then the last rate); a rate of 0 stops the reports.
// Key: option::PWLIST (the list, not counted), needed before the first
// report.
class NewProgress : public pipeline::AbstractFilter<Succ, Succ> {
public:
    // Takes the first time reading.
    NewProgress();
    void setProperty(const char* key, void* value) override;
    // The downstream result. Must be connected.
    bool put(Succ* pair) override;

    int getTotal() const { return total_; }
    int getSampleSize() const { return sampleSize_; }

private:
    // The seconds since the last reading; takes a new one.
    float measure();

    PassedWaitingList* waitingList_ = nullptr;
    unsigned count_ = 0;
    int sampleSize_ = 1000;
    int total_ = 0;
    long lastSeconds_ = 0;
    long lastMicroseconds_ = 0;
};

// A new NewProgress without a list.
pipeline::Connectable* createNewProgress();

#endif
