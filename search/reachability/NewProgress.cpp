/*
 * Counts pairs per sample, and when a sample is complete turns the time since the last reading
 * into a rate: it is printed with the list's load, and it becomes the next sample size, so a
 * report falls due about once a second.
 */
#include "search/reachability/NewProgress.h"

#include "search/OptionKeys.h"
#include "search/storage/PassedWaitingList.h"

#include <cstdio>
#include <sys/time.h>

NewProgress::NewProgress()
{
    // Takes the baseline reading, so the first report's time covers the span since construction.
    measure();
}

void NewProgress::setProperty(const char* key, void* value)
{
    if (key == option::PWLIST)
        waitingList_ = static_cast<PassedWaitingList*>(value);
}

float NewProgress::measure()
{
    timeval now;
    gettimeofday(&now, nullptr);
    const float seconds =
        float(now.tv_usec - lastMicroseconds_) / 1000000.0f + float(now.tv_sec - lastSeconds_);
    lastSeconds_ = now.tv_sec;
    lastMicroseconds_ = now.tv_usec;
    return seconds;
}

bool NewProgress::put(Succ* pair)
{
    if (count_ == unsigned(sampleSize_)) {
        const float seconds = measure();
        if (seconds > 0) {
            // Example: 1000 pairs in 0.5 s give a rate of 2000, so the next report waits for 2000
            // pairs.
            const int rate = int(float(count_) / seconds);
            std::fprintf(stderr, "Throughput: %d states/sec, Load: %d states%20s\r", rate,
                         waitingList_ ? waitingList_->size() : 0, "");
            sampleSize_ = rate;
        }
        // The count restarts even when no time was measured, so a zero interval only delays the
        // report by one sample.
        count_ = 0;
    }
    ++total_;
    ++count_;
    return next->put(pair);
}

pipeline::Connectable* createNewProgress()
{
    return new NewProgress();
}
